/*
 * Signs the device in to the game backend and drives the steps that follow: naming the account,
 * beginning the session and loading the avatar. Start picks the returning or the first sign-in
 * from the stored settings, and both share one success step, which resets the failure count and
 * sets the signed-in state that renames and statistic updates check. An account without a name
 * goes through a claim transaction and then a display name update before its session begins.
 * Failed sign-in and naming steps share one back-off path, shown on the overlay.
 */
#include "identity/PlayFabAuthentication.h"

#include <random>
#include <utility>

#include "economy/AssetsManager.h"
#include "economy/GlobalValues.h"
#include "economy/PrefKeys.h"
#include "economy/RetryPolicy.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/Downloader.h"
#include "engine/net/PictureDecoder.h"
#include "engine/storage/SettingsStore.h"
#include "identity/AccountNameClaim.h"
#include "identity/DisplayNameChange.h"
#include "panels/InfoDialog.h"
#include "panels/LoadingOverlay.h"
#include "platform/backend/GameBackend.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/social/SocialProvider.h"

namespace identity {

namespace {

using economy::GlobalValues;
using economy::PrefKeys;
using economy::RetryPolicy;
namespace backend = platform::backend;

constexpr const char* kSignInProblem = "Cannot reach the game service.";
constexpr const char* kNameProblem = "Cannot set up your guest profile.";

panels::LoadingOverlay* OverlayOf(engine::GameObject* screen) {
    return screen ? screen->GetComponent<panels::LoadingOverlay>() : nullptr;
}

}  // namespace

// The predicate holds a weak reference and not the component itself, so it can still be called
// after the component is gone, and a pending request does not keep alive_ in being.
std::function<bool()> PlayFabAuthentication::Alive() const {
    return [token = std::weak_ptr<bool>(alive_)] { return !token.expired(); };
}

void PlayFabAuthentication::Awake() { RegisterInstance(); }

void PlayFabAuthentication::OnDestroy() { ReleaseInstance(); }

void PlayFabAuthentication::Start() {
    // The title id travels in every sign-in request; the embedded backend checks it there.
    if (GlobalValues::Instance()->loggedIn) return;
    if (social->IsInitialized()) return;
    social->Init([this, alive = Alive()] {
        if (alive()) social->ActivateApp();
    });
    engine::SettingsStore& settings = engine().settings();
    // The wipe has to come before the keys are read: with inDev set, both flags below come out
    // false and the start takes the first sign-in path.
    if (inDev) settings.DeleteAll();
    // The two flags overlap but differ. With only kLoginWithDevice stored the device is returning
    // but not social; with only kLoginInfo it is social but not returning, and so goes through
    // LoginWithDeviceID.
    returningDevice_ = settings.HasKey(PrefKeys::kLoggedIn) || settings.HasKey(PrefKeys::kLoginWithDevice);
    socialPlayer_ = settings.HasKey(PrefKeys::kLoggedIn) || settings.HasKey(PrefKeys::kLoginInfo);
    if (returningDevice_) {
        ReturningSignIn();
    } else {
        LoginWithDeviceID();
    }
}

void PlayFabAuthentication::ShowLoading() {
    if (loadingScreen) loadingScreen->SetActive(true);
}

void PlayFabAuthentication::HideLoading() {
    if (loadingScreen) loadingScreen->SetActive(false);
}

void PlayFabAuthentication::TellPlayer(const std::string& message) {
    if (dialog) dialog->ShowAsInfo(kProgressLostTitle, message, nullptr);
}

void PlayFabAuthentication::ReturningSignIn() {
    ShowLoading();
    backend::LoginWithAndroidDeviceIDRequest request;
    request.TitleId = _playFabTitleId;
    request.AndroidDeviceId = deviceId;
    request.InfoRequestParameters.GetPlayerProfile = true;
    request.InfoRequestParameters.GetUserAccountInfo = true;
    // CreateAccount is not set on this request, unlike in LoginWithDeviceID: a lost account has to
    // come back as NotFound, so that SignInFailed can tell the player before a new one is made.
    backend->LoginWithAndroidDeviceID(
        request,
        [this, alive = Alive()](const backend::LoginResult& result) {
            if (!alive()) return;
            GlobalValues& globals = *GlobalValues::Instance();
            const auto& profile = result.InfoResultPayload.PlayerProfile;
            const std::string shownName = profile ? profile->DisplayName : "";
            // With a name known the session begins at once, as a returning one; without a name it
            // waits, and NameNewAccount further down leads to its start.
            if (!shownName.empty()) globals.session.Begin(result.PlayFabId, shownName, true);
            SignInSucceeded(result);
            backend->GetPlayerProfile(
                {},
                [alive](const backend::GetPlayerProfileResult& reply) {
                    // The session keeps the name it began with: the player's document is filed under it.
                    const auto& session = GlobalValues::Instance()->session;
                    if (alive() && session.Active() &&
                        reply.PlayerProfile.DisplayName != session.PlayerName())
                        engine::LogWarning("the profile's name differs from this session's; keeping '" +
                                           session.PlayerName() + "'");
                },
                [](const platform::ServiceError& error) {
                    engine::LogError("GetPlayerProfile failed: " + FormatPlayFabError(&error));
                });
            backend->GetAccountInfo(
                {},
                [this, alive](const backend::GetAccountInfoResult& reply) {
                    if (!alive()) return;
                    urlid = reply.AccountInfo.TitleInfo.AvatarUrl;
                    StartCoroutine(DownloadImage());
                },
                nullptr);
            // An account whose guest name never got stored (a start cut short) would leave the player
            // without a document id for good: give it one now.
            if (shownName.empty()) NameNewAccount(result.PlayFabId);
            // Set without waiting for the name: for an unnamed account the session begins in
            // SendGuestName's reply, so loggedIn alone does not mean that the session is active.
            globals.loggedIn = true;
        },
        [this, alive = Alive()](const platform::ServiceError& error) {
            if (alive()) SignInFailed(error, true);
        });
}

void PlayFabAuthentication::LoginWithDeviceID() {
    ShowLoading();
    backend::LoginWithAndroidDeviceIDRequest request;
    request.TitleId = _playFabTitleId;
    request.AndroidDeviceId = deviceId;
    request.CreateAccount = true;
    request.InfoRequestParameters.GetPlayerProfile = true;
    backend->LoginWithAndroidDeviceID(
        request,
        [this, alive = Alive()](const backend::LoginResult& result) {
            if (!alive()) return;
            // Stored on success only, so a first sign-in that fails leaves the device as new. Once
            // stored, the next Start takes ReturningSignIn, unless inDev wipes the settings first.
            engine().settings().SetString(PrefKeys::kLoginWithDevice, kDeviceMarker);
            SignInSucceeded(result);
            GlobalValues& globals = *GlobalValues::Instance();
            const auto& profile = result.InfoResultPayload.PlayerProfile;
            const std::string shownName = profile ? profile->DisplayName : "";
            // A new account and an old one without a name take the same route, so a start cut
            // short before the name was stored is completed by a later one.
            if (result.NewlyCreated || shownName.empty()) {
                NameNewAccount(result.PlayFabId);
            } else {
                // An account found for this device id returns only when the settings say the device
                // signed in before; a new install on an old account (wiped settings) starts as on any
                // first start.
                globals.session.Begin(result.PlayFabId, shownName, returningDevice_);
            }
            if (result.NewlyCreated) {
                backend->UpdateAvatarUrl(
                    {DefaultAvatarUrl},
                    [this, alive](const platform::EmptyResult&) {
                        if (!alive()) return;
                        urlid = DefaultAvatarUrl;
                        StartCoroutine(DownloadImage());
                    },
                    nullptr);
            }
            globals.loggedIn = true;
        },
        [this, alive = Alive()](const platform::ServiceError& error) {
            if (alive()) SignInFailed(error, false);
        });
}

void PlayFabAuthentication::SignInSucceeded(const backend::LoginResult& result) {
    // A success ends the run of failures, so the next failure starts its back-off from one again.
    // The loading screen itself is not hidden here; only the problem shown on it is cleared.
    failedAttempts_ = 0;
    signInErrors_.Flush();
    if (auto* overlay = OverlayOf(loadingScreen)) overlay->ClearProblem();
    if (loginPanel) loginPanel->SetActive(false);
    IsLoggedOnPlayFab = true;
    PlayFabUserId = result.PlayFabId;
}

void PlayFabAuthentication::NameNewAccount(const std::string& playFabId) {
    // Drawn once, outside the transaction body, so that a body run more than once would propose
    // the same name each time. It is only a proposal: the name sent on is read back from the
    // claim, which may hold an earlier one.
    const std::string proposed = MakeGuestName(std::random_device{}());
    db->RunTransaction(
        AccountNameClaim::kCollection, playFabId,
        [proposed](const platform::docdb::DocumentSnapshot& claim) {
            return AccountNameClaim::Decide(claim, proposed);
        },
        [this, playFabId, alive = Alive()](const platform::docdb::DocumentSnapshot& claim) {
            if (!alive()) return;
            // Claiming and sending share failedNameUpdates_. The reset gives the sending step its
            // own count, so three failed claims do not lengthen the delay after its first failure.
            failedNameUpdates_ = 0;
            SendGuestName(AccountNameClaim::ClaimedName(claim), playFabId);
        },
        [this, playFabId, alive = Alive()](const platform::ServiceError& error) {
            if (!alive()) return;
            // A claim whose reply was lost is found on the next try; the name stays the first one's.
            nameErrors_.Log("the guest name could not be claimed: " + error.ErrorMessage);
            TryAgainLater(kNameProblem, failedNameUpdates_, error,
                          [this, playFabId] { NameNewAccount(playFabId); });
        });
}

void PlayFabAuthentication::SendGuestName(const std::string& name, const std::string& playFabId) {
    backend->UpdateUserTitleDisplayName(
        {name},
        [this, playFabId, alive = Alive()](const backend::UpdateUserTitleDisplayNameResult& reply) {
            if (!alive()) return;
            failedNameUpdates_ = 0;
            nameErrors_.Flush();
            if (auto* overlay = OverlayOf(loadingScreen)) overlay->ClearProblem();
            GlobalValues::Instance()->session.Begin(playFabId, reply.DisplayName);
        },
        [this, name, playFabId, alive = Alive()](const platform::ServiceError& error) {
            if (!alive()) return;
            // Without a name the player has no document: try again rather than leave the overlay up.
            nameErrors_.Log("guest name update failed: " + FormatPlayFabError(&error));
            TryAgainLater(kNameProblem, failedNameUpdates_, error,
                          [this, name, playFabId] { SendGuestName(name, playFabId); });
        });
}

// `failures` is the caller's own counter, taken by reference and raised before it is used, so the
// first failure asks RetryPolicy for Delay(1) and the second for Delay(2). It goes back to zero in
// the success replies, not here. `again` calls the failed step, which comes back here if it fails
// once more; after giving up, nothing is scheduled and the message stays on the overlay.
void PlayFabAuthentication::TryAgainLater(const char* problem, int& failures,
                                          const platform::ServiceError& error, std::function<void()> again) {
    if (RetryPolicy::GiveUp(engine(), problem, ++failures, error)) {
        if (auto* overlay = OverlayOf(loadingScreen))
            overlay->ShowProblem(RetryPolicy::GaveUpMessage(problem));
        return;
    }
    const float delay = RetryPolicy::Delay(failures);
    if (auto* overlay = OverlayOf(loadingScreen)) overlay->ShowProblem(RetryPolicy::Message(problem, delay));
    StartCoroutine(AfterRealSeconds(delay, std::move(again)));
}

engine::Routine PlayFabAuthentication::AfterRealSeconds(float delay, std::function<void()> then) {
    co_await engine::WaitForSecondsRealtime{delay};
    then();
}

void PlayFabAuthentication::SignInFailed(const platform::ServiceError& error, bool returning) {
    signInErrors_.Log(FormatPlayFabError(&error));
    if (returning && error.code == platform::ErrorCode::NotFound) {
        // The device was signed in before but its account is gone (a lost device id, a wiped backend):
        // the player is told before starting again as a new guest, never left to find an empty account.
        engine::LogWarning("this device's account was not found; signing in as a new device");
        if (dialog) dialog->ShowAsInfo(kProgressLostTitle, kProgressLost, nullptr);
        // Goes straight on, with no delay and no failure counted. It cannot loop back to this
        // branch, since a failure of that sign-in is reported with `returning` false.
        LoginWithDeviceID();
        return;
    }
    // The retry repeats the same kind of sign-in. A returning device must not fall into
    // LoginWithDeviceID after a passing failure, because that request may create an account.
    TryAgainLater(kSignInProblem, failedAttempts_, error, [this, returning] {
        if (returning) {
            ReturningSignIn();
        } else {
            LoginWithDeviceID();
        }
    });
}

// Loads the picture at urlid, which callers set before starting it, into the shared userI. Each
// failure (no downloader, a failed download, data that does not decode) ends the coroutine early
// and leaves the picture that was there.
engine::Routine PlayFabAuthentication::DownloadImage() {
    if (!downloader) co_return;
    engine::Reply<engine::DownloadResult> reply;
    downloader->Get(urlid, [reply](const engine::DownloadResult& result) { reply.Resolve(result); });
    const engine::DownloadResult& result = co_await reply;
    if (!result.Ok()) {
        engine::LogError(result.error);
        co_return;
    }
    std::string problem;
    auto picture = engine::DecodePicture(engine().render(), result.data, "avatar", problem);
    if (!picture) {
        engine::LogError("avatar " + result.url + ": " + problem);
        co_return;
    }
    GlobalValues::Instance()->userI = std::move(picture);
}

void PlayFabAuthentication::UpdatePlayFabDisplayUserName(bool check) {
    if (!IsLoggedOnPlayFab) {
        engine::LogError("UpdatePlayFabDisplayUserName => Not logged on PlayFab!");
        return;
    }
    StartCoroutine(RenameToSocialName(check));
}

engine::Routine PlayFabAuthentication::RenameToSocialName(bool check) {
    // One change at a time: a second one started before the first's move would move the document from
    // where it no longer is.
    co_await engine::WaitUntil{[this] { return !renaming_; }};
    // Nothing suspends between the wait and this line, so two waiting coroutines cannot both pass:
    // the first to resume sets the flag and the other goes on waiting. Both callbacks below must
    // clear it, or later renames would wait for good. FacebookUserName is read after the wait, so
    // a name that arrived meanwhile is the one used.
    renaming_ = true;
    DisplayNameChange::Run(
        *backend, *db, GlobalValues::Instance()->session, FacebookUserName, Alive(),
        [this, check] {
            renaming_ = false;
            if (check) StartCoroutine(LinkSucceeded());
        },
        [this, check](bool nameRefused) {
            renaming_ = false;
            const char* message = nameRefused ? kNameRefused : kLinkFailed;
            if (check) {
                LinkFailed(message);
                return;
            }
            HideLoading();
            TellPlayer(message);
        });
}

// The caller hears only of success: when the player is not logged on, or the backend reports an
// error, successCallback is not called and the log line is the only trace.
void PlayFabAuthentication::UpdateStat(const std::string& statisticName, int value,
                                       std::function<void(const platform::EmptyResult&)> successCallback) {
    if (!IsLoggedOnPlayFab) {
        engine::LogError("UpdateStat => Not logged on PlayFab!");
        return;
    }
    backend::UpdatePlayerStatisticsRequest request;
    request.Statistics.push_back({statisticName, value});
    backend->UpdatePlayerStatistics(
        request,
        [statisticName, value,
         successCallback = std::move(successCallback)](const platform::EmptyResult& reply) {
            if (successCallback) successCallback(reply);
            engine::LogInfo("UpdateStat => Success! (Statistic '" + statisticName + "', value " +
                            std::to_string(value) + ")");
        },
        PlayFabErrorCallback);
}

void PlayFabAuthentication::GetLeaderboard(
    const std::string& statisticName, bool friendsOnly, int maxResultsCount,
    std::function<void(const backend::GetLeaderboardResult&)> successCallback, int startPosition) {
    const backend::PlayerProfileViewConstraints profile{true, true};
    auto onSuccess = [statisticName, friendsOnly, successCallback = std::move(successCallback)](
                         const backend::GetLeaderboardResult& reply) {
        if (successCallback) successCallback(reply);
        engine::LogInfo("GetLeaderboard => Success! (Statistic '" + statisticName + "', " +
                        (friendsOnly ? "Friends" : "Global") + ", " +
                        std::to_string(reply.Leaderboard.size()) + " items found)");
    };
    if (!friendsOnly) {
        backend->GetLeaderboard({statisticName, startPosition, maxResultsCount, profile}, onSuccess,
                                PlayFabErrorCallback);
        return;
    }
    backend->GetFriendLeaderboard({statisticName, startPosition, maxResultsCount, true, profile}, onSuccess,
                                  PlayFabErrorCallback);
    // Sent beside the friends board and independent of it: the reply is only counted in the log,
    // and a failure here does not affect the board's callback.
    backend->GetFriendsList(
        {true},
        [](const backend::GetFriendsListResult& reply) {
            engine::LogInfo("friends: " + std::to_string(reply.Friends.size()));
        },
        [](const platform::ServiceError& error) {
            engine::LogInfo("friends list failed: " + std::string(platform::ErrorCodeName(error.code)));
        });
}

std::string PlayFabAuthentication::FormatPlayFabError(const platform::ServiceError* error) {
    if (!error || error->ErrorMessage.empty())
        return "PlayFabErrorCallback => [No error message from PlayFab]";
    // For example, the message "Invalid input" with a detail Name holding "too short" and "bad
    // character" gives a first line ending in "Invalid input" and a second line "Name => too short
    // | bad character". Each line ends in a carriage return and a line feed.
    std::string text = "PlayFabErrorCallback => " + error->ErrorMessage + "\r\n";
    for (const auto& [key, messages] : error->ErrorDetails) {
        std::string joined;
        for (const auto& message : messages) {
            if (!joined.empty()) joined += " | ";
            joined += message;
        }
        text.append(key).append(" => ").append(joined).append("\r\n");
    }
    return text;
}

void PlayFabAuthentication::PlayFabErrorCallback(const platform::ServiceError& error) {
    engine::LogError(FormatPlayFabError(&error));
}

std::string PlayFabAuthentication::MakeGuestName(unsigned randomBits) {
    constexpr unsigned kLowest = 10000;
    constexpr unsigned kSpan = 99999 - kLowest;
    // kSpan is 99999 - 10000 = 89999, so the remainder runs from 0 to 89998 and the number from
    // 10000 to 99998, five digits in each case. For example, 0 gives Guest10000, 89998 gives
    // Guest99998, and 89999 wraps round to Guest10000.
    return kGuestPrefix + std::to_string(kLowest + randomBits % kSpan);
}

}  // namespace identity
