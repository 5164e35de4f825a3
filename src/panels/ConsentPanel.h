#pragma once

#include <functional>
#include <string>

#include "panels/Event.h"
#include "panels/ShowHidable.h"

namespace engine {
class Button;
class SettingsStore;
class UrlOpener;
}  // namespace engine

namespace panels {

// The data-use consent question, shown once per device while the game clock stands still. Either
// answer stores itself under "ConsentActive", restarts the clock (time scale 1), raises Answered and
// hides the panel. Whoever waits for consent (the start-up, the advert controller, which asks for an
// interstitial then) subscribes to Answered or tests Answered(store).
class ConsentPanel : public engine::Cloneable<ConsentPanel, ShowHidable> {
public:
    using AnswerHandler = std::function<void(bool consent)>;
    using AnswerToken = Event<bool>::Token;

    engine::Button* _privatePolicyBtn = nullptr;
    engine::UrlOpener* urlOpener = nullptr;  // set by the scene; the privacy address opens through it
    std::string privacyPolicyUrl;            // the global values' address, set by the scene

    // Whether the question has been answered on this device: only the key's presence counts.
    static bool Answered(const engine::SettingsStore& store);

    AnswerToken SubscribeAnswered(AnswerHandler handler) { return answered_.Subscribe(std::move(handler)); }
    void UnsubscribeAnswered(AnswerToken token) { answered_.Unsubscribe(token); }

    void OnClickYes();
    void OnClickNo();
    // Opens the privacy-policy address; the panel stays as it is.
    void OnClickPrivacy();

private:
    void Answer(bool consent);

    Event<bool> answered_;
};

}  // namespace panels
