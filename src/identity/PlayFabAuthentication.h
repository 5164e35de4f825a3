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
struct GraphResult;
struct LoginResult;
struct ShareResult;
struct SocialResult;
}  // namespace platform::social

namespace identity {

class FirebaseAuth;

// Signs the player in to the game backend by this install's device identifier at every start (a new
// install gets a guest account with a generated name and the default avatar), holds the signed-in state
// the other online screens read, and carries the loading overlay they show and hide. Also the profile
// and statistic operations over single backend requests, and the social sign-in: a guest's social account
// is linked to the guest's game account (which then takes the social name and picture, and the game ends
// so the next start signs in as the linked player); a player with no device sign-in signs in with the
// social token; sign-out forgets the device and ends the game.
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
    static constexpr const char* kLinkFailed =
        "Signing in did not finish. Your progress stays as it was; please try again later.";
    static constexpr const char* kLinkClaimed = "This account already belongs to another player.";
    static constexpr const char* kNameRefused = "Your name could not be used for your profile.";
    // How long the steps after a social sign-in wait for the name and picture replies (real seconds).
    static constexpr float kFollowUpWait = 60.0f;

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
    FirebaseAuth* firebase = nullptr;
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

    // Sets the backend display name to FacebookUserName with the player document following it
    // (DisplayNameChange); with `check` (after a link) the game then ends, so that the next start signs
    // in under the new name. A change that fails leaves the name and the document as they were, says so
    // on the pop-up and the game goes on.
    void UpdatePlayFabDisplayUserName(bool check);
    void UpdateStat(const std::string& statisticName, int value,
                    std::function<void(const platform::EmptyResult&)> successCallback);
    void GetLeaderboard(const std::string& statisticName, bool friendsOnly, int maxResultsCount,
                        std::function<void(const platform::backend::GetLeaderboardResult&)> successCallback,
                        int startPosition);

    using SocialLoginCallback = std::function<void(const platform::social::LoginResult*)>;
    using GraphCallback = std::function<void(const platform::social::GraphResult&)>;
    using ShareCallback = std::function<void(const platform::social::ShareResult&)>;

    // Social sign-in, bound to the menu's controls.
    void LoginWithFacebook();
    void LinkFacebookCall();
    // The social sign-in itself; `successCallback` gets no result when a user was signed in already
    // (who is then signed out, without a dialog).
    void LogOnFacebook(SocialLoginCallback successCallback, SocialLoginCallback errorCallback);
    void SetLoggedInfo();
    void LinkFBPlayfabAPI();
    void LogOnPlayFab();
    void PlayFabLoginSuccessCallback(const platform::backend::LoginResult& result);
    void GetFacebookUserName(const std::string& id, GraphCallback successCallback,
                             GraphCallback errorCallback);
    void GetFacebookUserPicture(const std::string& id, int width, int height, GraphCallback successCallback,
                                GraphCallback errorCallback);
    void GetFacebookUserPictureFromUrl(const std::string& id, int width, int height,
                                       GraphCallback successCallback, GraphCallback errorCallback);
    void GetTextureFromGraphResult(const platform::social::GraphResult& result);
    void ShareOnFacebook(ShareCallback successCallback, ShareCallback errorCallback);
    void LogOutFacebook();
    // True for a result with no error that was not cancelled; otherwise logs it, hides the overlay and
    // answers false.
    bool ValidateResult(const platform::social::LoginResult& result);
    bool ValidateResult(const platform::social::GraphResult& result);
    bool ValidateResult(const platform::social::ShareResult& result);

    // "/{id}/picture?type=square&height={height}&width={width}", with "&redirect=false" for its address.
    static std::string PicturePath(const std::string& id, int width, int height, bool addressOnly);
    // The invalid-result log line; the dictionary is written without the access token.
    static std::string InvalidResultLine(const char* typeName, const platform::social::SocialResult& result);

    // A player signed in with a social account, linked or signed in with the social token, as the stored
    // keys say. Such a player is offered sign-out, a guest sign-in.
    bool IsSocialPlayer() const { return socialPlayer_; }
    // A link or a social sign-in is under way (from the dialog to the end of its name change).
    bool SignInBusy() const { return linking_ || renaming_; }

    // The one text every backend failure is logged as (null: no error record at all).
    static std::string FormatPlayFabError(const platform::ServiceError* error);
    static void PlayFabErrorCallback(const platform::ServiceError& error);

    // "Guest" and five digits, from 10000 up to but not including 99999.
    static std::string MakeGuestName(unsigned randomBits);

    // How many sign-in attempts have failed in a row (the overlay says so and the sign-in tries again,
    // within the retry policy's bounds).
    int FailedAttempts() const { return failedAttempts_; }

private:
    void ReturningSignIn();
    void ShowLoading();
    void HideLoading();
    void TellPlayer(const std::string& message);
    // Changes the display name to FacebookUserName once no other change is under way.
    engine::Routine RenameToSocialName(bool check);
    // The steps a sign-in from the menu adds: the backend name follows the social name, the avatar the
    // social picture.
    engine::Routine FollowUpName();
    engine::Routine FollowUpPicture();
    // The social-token sign-in names its player once the social name is known: the account's own
    // display name (its document is filed under it), or the social name for a new account.
    engine::Routine BeginSocialSession(platform::backend::LoginResult result);
    // After a link: the name and the document follow the social name, then the game ends.
    engine::Routine RenameAfterLink();
    engine::Routine LinkSucceeded();
    // The player stays the guest they were, is told `message` and may try again.
    void LinkFailed(const std::string& message);
    // The social picture (the sprite) and its address (the backend's avatar).
    void RequestPictures();
    void SetPictureFrom(const platform::social::GraphResult& result);
    template <class Result>
    bool Validate(const char* typeName, const Result& result);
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
    bool socialPlayer_ = false;
    bool linking_ = false;
    bool linkRefused_ = false;
    bool renaming_ = false;
    // The social name request failed: the steps waiting for the name stop waiting.
    bool nameFailed_ = false;
    // The avatar address is being set to the social picture's.
    bool avatarPending_ = false;
    engine::RepeatedError signInErrors_;
    engine::RepeatedError nameErrors_;
};

}  // namespace identity
