#pragma once

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"

namespace engine {
class Behaviour;
class Engine;
class GameObject;
class SettingsStore;
}  // namespace engine
namespace panels {
class LoadingOverlay;
}
namespace platform {
struct ServiceError;
}

namespace economy {

class PromotionLoader;

// The start of a run around the player's data: waits for the signed-in session and then loads the data,
// asks the consent question once (holding the game clock), advances the start counter "Opening",
// retries a failed read of the data with a line on the loading overlay, and once the data is in closes
// the overlay after at least `loadingtime` of game time and the promotion video, then offers the rating
// prompt a second later when it is due.
//
// A plain object owned by AssetsManager, not a behaviour of its own: its waits are routines of the
// owner, so they stop with it. What "load the data" means (the store or the player document alone) is
// handed to Begin by the owner, so this class knows neither the store nor the player document, and both
// can call into it (retries, the overlay, the close) without a cycle.
class StartUpSequence {
public:
    // Seconds of real time the overlay waits for the promotion video once everything else is ready;
    // without a clip to play (no promotion entries, an unreachable file) it would otherwise never close.
    static constexpr float kVideoWaitLimit = 10.0f;

    // What a failed read was loading, as the overlay names it.
    enum class Step { Store, PlayerData };

    static bool HaveSetupConsent(const engine::SettingsStore& store);
    static bool ConsentActive(const engine::SettingsStore& store);
    static void SetConsentActive(engine::SettingsStore& store, bool consent);

    // `host` runs the waits; `loadingScreen` is the sign-in's overlay (it may be absent).
    StartUpSequence(engine::Behaviour& host, engine::GameObject* loadingScreen,
                    const PromotionLoader& promotion);

    // The first frame: the wait for the session (then `loadData`), the consent check, the start counter.
    void Begin(std::function<void()> loadData);

    void ShowOverlay(bool shown);
    bool OverlayShown() const;

    // A read of the data failed: it is logged (a repeat only counted), the overlay says what is being
    // tried again, and `again` runs after the retry policy's delay; unless the policy gives up on it (a
    // store that cannot open, a headless run's bound), which the overlay says instead.
    void RetryRead(Step step, const platform::ServiceError& error, std::function<void()> again);
    // A read of the data went through: the overlay's problem line goes.
    void ReadSucceeded();
    // The player's data is in (or cannot be used): the overlay closes when it may.
    void DataLoaded();

    engine::Routine Waituntill(std::function<void()> loadData);
    engine::Routine checkgdpr();
    engine::Routine LoadingDeactivate();

private:
    engine::Routine RetryAfter(float delay, std::function<void()> again);
    panels::LoadingOverlay* Overlay() const;
    engine::Engine& engine() const;

    engine::Behaviour& host_;
    engine::GameObject* loadingScreen_;
    const PromotionLoader& promotion_;
    int failedReads_ = 0;
    engine::RepeatedError readErrors_;
};

}  // namespace economy
