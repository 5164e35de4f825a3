// The social side of the sign-in component: the social sign-in, the link of a guest's account, the sign-in
// with the social token, and the sign-out.
#include <utility>

#include "economy/GlobalValues.h"
#include "economy/PrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/storage/SettingsStore.h"
#include "identity/FirebaseAuth.h"
#include "identity/PlayFabAuthentication.h"
#include "identity/SocialValues.h"
#include "platform/backend/GameBackend.h"
#include "platform/social/SocialProvider.h"

namespace identity {

namespace {

using economy::GlobalValues;
using economy::PrefKeys;
namespace backend = platform::backend;
namespace social = platform::social;

// Stored under kLoginInfo after a social sign-in and under kLoggedIn once a guest's link is
// complete.
constexpr const char* kLinkedMarker = "LoginWithFB";
constexpr const char* kRestartMarker = "Temp";
// Replaces the value under kLoggedIn when the device has been tied to a social player's account.
constexpr const char* kDeviceLinkedMarker = "DeviceID";

}  // namespace

// Needs the title id, and does nothing while a social sign-in is already in place. The rest of the
// work hangs on LogOnFacebook, whose success starts the two follow-ups.
void PlayFabAuthentication::LoginWithFacebook() {
    if (_playFabTitleId.empty()) {
        engine::LogError("PlayFabTitleId is null.");
        return;
    }
    if (IsLoggedOnFacebook) return;
    LogOnFacebook(
        [this](const social::LoginResult*) {
            // The login result is ignored, since it is null when LogOnFacebook signed out instead.
            // Both follow-ups poll the component's fields and give up by themselves after
            // kFollowUpWait.
            StartCoroutine(FollowUpName());
            StartCoroutine(FollowUpPicture());
        },
        nullptr);
}

// The same dialog without the follow-ups: for a guest, SetLoggedInfo takes the link path, and
// RenameAfterLink carries the name over.
void PlayFabAuthentication::LinkFacebookCall() { LogOnFacebook(nullptr, nullptr); }

// Works as a switch. With a social session open it signs out and reports success with a null
// result, so a success callback must accept null; otherwise it opens the permission dialog and
// passes on the reply.
void PlayFabAuthentication::LogOnFacebook(SocialLoginCallback successCallback,
                                          SocialLoginCallback errorCallback) {
    if (social->IsLoggedIn()) {
        social->LogOut();
        if (successCallback) successCallback(nullptr);
        return;
    }
    // If the dialog fails or is cancelled, ValidateResult takes this overlay down again.
    ShowLoading();
    social->LogInWithReadPermissions(
        {"public_profile", "email"},
        [this, alive = Alive(), successCallback = std::move(successCallback),
         errorCallback = std::move(errorCallback)](const social::LoginResult& result) {
            if (!alive()) return;
            if (!ValidateResult(result)) {
                if (errorCallback) errorCallback(&result);
                return;
            }
            FacebookUserId = SocialValues::Text(result.dictionary, "user_id");
            if (firebase) firebase->facebooklogin(FacebookUserName);
            // Runs before the success callback because it resets nameFailed_ and starts the
            // requests the follow-ups wait for. The other way round, a failure left from an
            // earlier attempt could end FollowUpName at once.
            SetLoggedInfo();
            if (successCallback) successCallback(&result);
        });
}

// Decides what the social sign-in means. A stored kLoginWithDevice key marks a guest, whose
// account is linked; without it the player signs in with the social token. The name is requested
// alongside, and the coroutines learn the outcome from FacebookUserName or nameFailed_.
void PlayFabAuthentication::SetLoggedInfo() {
    nameFailed_ = false;
    if (engine().settings().HasKey(PrefKeys::kLoginWithDevice)) {
        engine::LogInfo("Linking FB");
        LinkFBPlayfabAPI();
    } else {
        LogOnPlayFab();
    }
    // The session's name (and with it the player document's id) changes only with the document, in
    // DisplayNameChange; here the social name is only learnt.
    GetFacebookUserName(
        "me",
        [this, alive = Alive()](const social::GraphResult& result) {
            if (alive()) FacebookUserName = SocialValues::Text(result.dictionary, "name");
        },
        [this, alive = Alive()](const social::GraphResult&) {
            if (alive()) nameFailed_ = true;
        });
    IsLoggedOnFacebook = true;
}

// Ties the social account to the guest's account, then leaves the renaming to RenameAfterLink. A
// refusal at any stage ends in LinkFailed.
void PlayFabAuthentication::LinkFBPlayfabAPI() {
    const auto token = social->CurrentAccessToken();
    // Keeps FollowUpName from renaming the player while the link is under way. The refusal of an
    // earlier attempt is cleared with it, or FollowUpName would stop at once.
    linking_ = true;
    linkRefused_ = false;
    backend->LinkFacebookAccount(
        {token ? token->tokenString : "", false},
        [this, alive = Alive()](const platform::EmptyResult&) {
            if (!alive()) return;
            // The link ties the social account to the player already signed in: the backend id stays.
            engine::LogInfo("LogOnPlayFab => Success!");
            IsLoggedOnPlayFab = true;
            // Comes before the rename because it raises avatarPending_, which LinkSucceeded waits
            // on.
            RequestPictures();
            if (loginPanel) loginPanel->SetActive(false);
            StartCoroutine(RenameAfterLink());
        },
        [this, alive = Alive()](const platform::ServiceError& error) {
            PlayFabErrorCallback(error);
            // Only for AlreadyExists does the player read the backend's own text; other errors
            // show the general message.
            if (alive())
                LinkFailed(error.code == platform::ErrorCode::AlreadyExists ? error.ErrorMessage
                                                                            : kLinkFailed);
        });
}

// Waits until the social name is there, its request has failed, or kFollowUpWait has passed.
// Unscaled time keeps the limit the same when the game's time is slowed or paused.
engine::Routine PlayFabAuthentication::RenameAfterLink() {
    const double deadline = engine().time.unscaledTime + kFollowUpWait;
    co_await engine::WaitUntil{[this, deadline] {
        return !FacebookUserName.empty() || nameFailed_ || engine().time.unscaledTime > deadline;
    }};
    // Tests the name and not the reason the wait ended, so a name that arrives just at the
    // deadline still counts.
    if (FacebookUserName.empty()) {
        engine::LogError("the social name did not arrive; the link is left unfinished");
        LinkFailed(kLinkFailed);
        co_return;
    }
    // The link is not finished yet: linking_ is still set and the stored settings are those of a
    // guest until LinkSucceeded changes them.
    UpdatePlayFabDisplayUserName(true);
}

void PlayFabAuthentication::LinkFailed(const std::string& message) {
    // The player stays the guest they were and may try again: the next press opens the dialog anew.
    linking_ = false;
    linkRefused_ = true;
    IsLoggedOnFacebook = false;
    // LogOnFacebook answers an open social session by signing out, so without this the next press
    // would close the session and show no dialog.
    social->LogOut();
    HideLoading();
    TellPlayer(message);
}

// Ends a link by storing the new sign-in state and quitting. If the avatar update never answers,
// it goes on after kFollowUpWait all the same.
engine::Routine PlayFabAuthentication::LinkSucceeded() {
    // The avatar address is part of the link: the game ends once its update has answered.
    const double deadline = engine().time.unscaledTime + kFollowUpWait;
    co_await engine::WaitUntil{
        [this, deadline] { return !avatarPending_ || engine().time.unscaledTime > deadline; }};
    // Written only now that the name and the document have moved: a link cut short leaves a guest who
    // can sign in again, never a linked player whose document is under another name.
    engine::SettingsStore& settings = engine().settings();
    // With this key gone, SetLoggedInfo signs in with the social token from now on and does not
    // try to link again.
    settings.DeleteKey(PrefKeys::kLoginWithDevice);
    settings.SetString(PrefKeys::kLoggedIn, kLinkedMarker);
    settings.SetString(PrefKeys::kRestartApp, kRestartMarker);
    HideLoading();
    engine().Quit();
    engine::LogError("Quit App Done");
}

// Signs in to the backend with the social token. With no current token it sends empty text, so
// that a null token is not read.
void PlayFabAuthentication::LogOnPlayFab() {
    if (IsLoggedOnPlayFab) {
        // Nothing to sign in to: the dialog's overlay would otherwise stay up.
        HideLoading();
        return;
    }
    const auto token = social->CurrentAccessToken();
    backend::LoginWithFacebookRequest request;
    request.TitleId = _playFabTitleId;
    request.AccessToken = token ? token->tokenString : "";
    // A social account without a player gets a new one, which BeginSocialSession recognises by
    // NewlyCreated.
    request.CreateAccount = true;
    backend->LoginWithFacebook(
        request,
        [this, alive = Alive()](const backend::LoginResult& result) {
            if (alive()) PlayFabLoginSuccessCallback(result);
        },
        [this, alive = Alive()](const platform::ServiceError& error) {
            PlayFabErrorCallback(error);
            if (!alive()) return;
            // The flag and the social session are both taken back: LoginWithFacebook returns early
            // on the first, and LogOnFacebook would only sign out on the second.
            IsLoggedOnFacebook = false;
            social->LogOut();
            HideLoading();
            TellPlayer(kLinkFailed);
        });
}

// Records the sign-in and starts what follows from it. The player session does not begin here,
// because it needs a display name; BeginSocialSession sees to that.
void PlayFabAuthentication::PlayFabLoginSuccessCallback(const backend::LoginResult& result) {
    engine::LogInfo("LogOnPlayFab => Success!");
    IsLoggedOnPlayFab = true;
    PlayFabUserId = result.PlayFabId;
    RequestPictures();
    if (loginPanel) loginPanel->SetActive(false);
    engine::SettingsStore& settings = engine().settings();
    settings.SetString(PrefKeys::kLoginInfo, kLinkedMarker);
    socialPlayer_ = true;
    // Nothing waits for this link. If it fails, kLoggedIn keeps its value and the sign-in carries
    // on.
    backend->LinkAndroidDeviceID(
        {deviceId, true},
        [this, alive = Alive()](const platform::EmptyResult&) {
            if (!alive()) return;
            engine::LogInfo("Linked Device ID");
            engine().settings().SetString(PrefKeys::kLoggedIn, kDeviceLinkedMarker);
        },
        nullptr);
    // LeaderBoard::WaitForSignIn polls this flag and fills the board once it is set.
    GlobalValues::Instance()->loggedIn = true;
    StartCoroutine(BeginSocialSession(result));
}

// Begins the session under the name the account has, or else under the social name, or else under
// a guest name. The result is taken by value because the coroutine runs on after the caller's
// reference has ended.
engine::Routine PlayFabAuthentication::BeginSocialSession(backend::LoginResult result) {
    const double deadline = engine().time.unscaledTime + kFollowUpWait;
    co_await engine::WaitUntil{[this, deadline] {
        return !FacebookUserName.empty() || nameFailed_ || engine().time.unscaledTime > deadline;
    }};
    backend->GetPlayerProfile(
        {},
        [this, result, alive = Alive()](const backend::GetPlayerProfileResult& reply) {
            if (!alive()) return;
            const std::string& shownName = reply.PlayerProfile.DisplayName;
            if (!shownName.empty()) {
                // An account of before: its document is filed under the name it has.
                GlobalValues::Instance()->session.Begin(result.PlayFabId, shownName, !result.NewlyCreated);
                if (!FacebookUserName.empty()) UpdatePlayFabDisplayUserName(false);
                return;
            }
            if (FacebookUserName.empty()) {
                NameNewAccount(result.PlayFabId);
                return;
            }
            backend->UpdateUserTitleDisplayName(
                {FacebookUserName},
                [result, alive](const backend::UpdateUserTitleDisplayNameResult& named) {
                    // Uses the name from the backend's reply and not the one sent, so the session
                    // begins under the name the backend reports.
                    if (alive()) GlobalValues::Instance()->session.Begin(result.PlayFabId, named.DisplayName);
                },
                [this, result, alive](const platform::ServiceError& error) {
                    PlayFabErrorCallback(error);
                    // A name the backend will not take: the account gets a guest name instead.
                    if (alive()) NameNewAccount(result.PlayFabId);
                });
        },
        [this, result, alive = Alive()](const platform::ServiceError& error) {
            if (!alive()) return;
            // A retry runs the whole coroutine again; its wait ends at once if the social name has
            // arrived meanwhile.
            TryAgainLater("Cannot reach the game service.", failedAttempts_, error,
                          [this, result] { StartCoroutine(BeginSocialSession(result)); });
        });
}

// Brings the display name into line with the social name once the name, the backend sign-in and
// the session are all there and no link is running. A failed name request, a refused link or the
// deadline ends the wait early.
engine::Routine PlayFabAuthentication::FollowUpName() {
    const double deadline = engine().time.unscaledTime + kFollowUpWait;
    co_await engine::WaitUntil{[this, deadline] {
        const bool ready = !FacebookUserName.empty() && IsLoggedOnPlayFab && !linking_ &&
                           GlobalValues::Instance()->session.Active();
        return ready || nameFailed_ || linkRefused_ || engine().time.unscaledTime > deadline;
    }};
    const auto& session = GlobalValues::Instance()->session;
    // The wait can also end by failure or timeout, so the conditions for a rename are tested
    // again.
    if (FacebookUserName.empty() || linkRefused_ || !session.Active() || !IsLoggedOnPlayFab) co_return;
    // Nothing is sent when the names already match, as for a new account that BeginSocialSession
    // has just given the social name.
    if (session.PlayerName() != FacebookUserName) UpdatePlayFabDisplayUserName(false);
}

// No flag reports a failed picture, so that case runs to the deadline and leaves userI as it was.
// The leaderboard shows userI in the player's own row.
engine::Routine PlayFabAuthentication::FollowUpPicture() {
    const double deadline = engine().time.unscaledTime + kFollowUpWait;
    co_await engine::WaitUntil{[this, deadline] {
        return FacebookUserPictureSprite != nullptr || engine().time.unscaledTime > deadline;
    }};
    if (FacebookUserPictureSprite) GlobalValues::Instance()->userI = FacebookUserPictureSprite;
}

// Clears the local state first, then unties the device. The game quits on either answer, so a
// failed request is logged but does not keep the player in a signed-out game.
void PlayFabAuthentication::LogOutFacebook() {
    social->LogOut();
    IsLoggedOnFacebook = false;
    IsLoggedOnPlayFab = false;
    FacebookUserName.clear();
    FacebookUserPictureSprite = nullptr;
    // Downloads are not kept on this device, so forgetting the settings forgets everything it stored.
    engine().settings().DeleteAll();
    backend->UnlinkAndroidDeviceID(
        {deviceId},
        [this, alive = Alive()](const platform::EmptyResult&) {
            if (alive()) engine().Quit();
        },
        [this, alive = Alive()](const platform::ServiceError& error) {
            engine::LogError("the device could not be untied from the account: " + error.ErrorMessage);
            if (alive()) engine().Quit();
        });
}

}  // namespace identity
