#pragma once

namespace panels {

// The settings keys the consent and rating prompts own. The economy's list of every stored key names
// them too, so one spelling serves both.
struct PromptKeys {
    static constexpr const char* kConsentActive = "ConsentActive";
    static constexpr const char* kOpening = "Opening";
    static constexpr const char* kRated = "Rated";
};

}  // namespace panels
