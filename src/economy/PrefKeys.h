/*
 * Keeps the settings keys in one place, so that the code writing a value and the code reading it
 * use the same string. Changing a string here leaves values already saved under the old one
 * unread.
 */
#pragma once

#include "panels/PromptKeys.h"

namespace economy {

// Every key the game keeps in the device's settings store.
struct PrefKeys {
    // These three are taken from PromptKeys, so the panels and this code share the same entries.
    static constexpr const char* kConsentActive = panels::PromptKeys::kConsentActive;
    static constexpr const char* kOpening = panels::PromptKeys::kOpening;
    static constexpr const char* kRated = panels::PromptKeys::kRated;
    static constexpr const char* kHighScore = "HighScore";
    static constexpr const char* kMuteMusic = "MuteMusic";
    static constexpr const char* kMuteEfx = "MuteEfx";
    static constexpr const char* kCurrentBalls = "CurrentBalls";
    static constexpr const char* kOurGameCount = "OurGameCount";
    static constexpr const char* kRewarded = "Rewarded";
    static constexpr const char* kLoggedIn = "LoggedIn";
    static constexpr const char* kLoginWithDevice = "LoginWithDevice";
    static constexpr const char* kLoginInfo = "LoginInfo";
    static constexpr const char* kRestartApp = "RestartApp";
};

}  // namespace economy
