#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "platform/backend/BackendTypes.h"
#include "platform/common/Outcome.h"

namespace engine {
class Downloader;
class GameObject;
struct Sprite;
}  // namespace engine
namespace panels {
class InfoDialog;
}
namespace platform::backend {
class GameBackend;
}
namespace platform::docdb {
class DocumentDatabase;
}
namespace platform::social {
class SocialProvider;
}

namespace identity {

// Signs the player in to the game backend by this install's device identifier at every start (a new
// install gets a guest account with a generated name and the default avatar), holds the signed-in state
// the other online screens read, and carries the loading overlay they show and hide. Also the profile
// and statistic operations over single backend requests.
class PlayFabAuthentication : public engine::Cloneable<PlayFabAuthentication, engine::Behaviour>,
                              public engine::SingleInstance<PlayFabAuthentication> {
public:
    static PlayFabAuthentication* playfabauth() { return Instance(); }

    static constexpr int PictureWidth = 300;
    static constexpr int PictureHeight = 300;
    static constexpr const char* kGuestPrefix = "Guest";
    static constexpr const char* kDeviceMarker = "Device";
    static constexpr const char* kProgressLostTitle = "Sign-in";
    static constexpr const char* kProgressLost = "Your progress could not be found on this device";

    // Scene values.
    std::string _playFabTitleId;
    engine::GameObject* loginPanel = nullptr;
    engine::GameObject* loadingScreen = nullptr;
    bool inDev = false;
    std::string DefaultAvatarUrl;
    std::string _contentUrl;
    std::string _contentTitle;
    std::string _contentDescription;
    std::string _pictureUrl;

    // Services, set by the scene.
    platform::backend::GameBackend* backend = nullptr;
    platform::docdb::DocumentDatabase* db = nullptr;
    platform::social::SocialProvider* social = nullptr;
    engine::Downloader* downloader = nullptr;
    std::string deviceId;
    // Tells the player when their account cannot be found, before a new guest is made for them.
    panels::InfoDialog* dialog = nullptr;

    // Run-time state.
    std::string urlid;
    std::string PlayFabUserId;
    bool IsLoggedOnPlayFab = false;
    bool IsLoggedOnFacebook = false;
    std::string FacebookUserId;
    std::string FacebookUserName;
    std::shared_ptr<engine::Sprite> FacebookUserPictureSprite;

    const std::string& PlayFabTitleId() const { return _playFabTitleId; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void LoginWithDeviceID();
    engine::Routine DownloadImage();

    // Sets the backend display name to FacebookUserName; the player document follows it (FollowNewName)
    // and, with `check`, the game then ends so that the next start signs in under the new name.
    void UpdatePlayFabDisplayUserName(bool check);
    void UpdateStat(const std::string& statisticName, int value,
                    std::function<void(const platform::EmptyResult&)> successCallback);
    void GetLeaderboard(const std::string& statisticName, bool friendsOnly, int maxResultsCount,
                        std::function<void(const platform::backend::GetLeaderboardResult&)> successCallback,
                        int startPosition);

    // The one text every backend failure is logged as (null: no error record at all).
    static std::string FormatPlayFabError(const platform::ServiceError* error);
    static void PlayFabErrorCallback(const platform::ServiceError& error);

    // "Guest" and five digits, from 10000 up to but not including 99999.
    static std::string MakeGuestName(unsigned randomBits);

    // How many sign-in attempts have failed in a row (the overlay says so and the sign-in tries again,
    // within the retry policy's bounds).
    int FailedAttempts() const { return failedAttempts_; }

private:
    // Moves the player document to the id of `name` in one transaction, then renames the session, so no
    // write of this run goes to the old id after the move or to the new one before it.
    void FollowNewName(const std::string& name, std::function<void()> then);
    void ReturningSignIn();
    void ShowLoading();
    void SignInSucceeded(const platform::backend::LoginResult& result);
    // Names an account that has no name yet with the name claimed for it (AccountNameClaim), then sets
    // it on the backend and begins the session.
    void NameNewAccount(const std::string& playFabId);
    void SendGuestName(const std::string& name, const std::string& playFabId);
    void SignInFailed(const platform::ServiceError& error, bool returning);
    // Counts a failed start-up step and either gives up (a permanent error, or a headless run's bound)
    // or says so on the overlay and runs `again` after the back-off, on real time.
    void TryAgainLater(const char* problem, int& failures, const platform::ServiceError& error,
                       std::function<void()> again);
    engine::Routine AfterRealSeconds(float delay, std::function<void()> then);
    // Replies may arrive after this component is gone (a scene change, a test's end).
    std::function<bool()> Alive() const;

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The settings say this device signed in before.
    bool returningDevice_ = false;
    int failedAttempts_ = 0;
    int failedNameUpdates_ = 0;
    engine::RepeatedError signInErrors_;
    engine::RepeatedError nameErrors_;
};

}  // namespace identity
