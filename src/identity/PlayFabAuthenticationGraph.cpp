// The social provider's Graph requests of the sign-in component (name, picture, picture address), the
// share dialog and the check every social reply goes through.
#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/PictureDecoder.h"
#include "engine/render/Sprite.h"
#include "identity/PlayFabAuthentication.h"
#include "identity/SocialValues.h"
#include "platform/backend/GameBackend.h"
#include "platform/social/SocialProvider.h"

namespace identity {

namespace social = platform::social;

// Builds the relative path that both picture requests share, so they ask for the same picture and
// differ only in the form of the reply. For id "me", width 100 and height 50 it gives
// "/me/picture?type=square&height=50&width=100".
std::string PlayFabAuthentication::PicturePath(const std::string& id, int width, int height,
                                               bool addressOnly) {
    std::string path = "/" + id + "/picture?type=square&height=" + std::to_string(height) +
                       "&width=" + std::to_string(width);
    // With redirect=false the Graph answers with JSON that holds the address under data.url, which
    // GetTextureFromGraphResult reads; without it the reply is the image itself.
    if (addressOnly) path += "&redirect=false";
    return path;
}

// Works on a copy of the dictionary, so taking a key out of the log text leaves the reply that the
// error callbacks receive as it was. The object test is needed because erasing by key throws on a
// JSON value of another type, such as the null of an empty reply.
std::string PlayFabAuthentication::InvalidResultLine(const char* typeName,
                                                     const social::SocialResult& result) {
    nlohmann::json shown = result.dictionary;
    // The token proves the player to every service: it never goes to the log.
    if (shown.is_object()) shown.erase("access_token");
    return std::string(typeName) + " is invalid (Cancelled=" + (result.cancelled ? "True" : "False") +
           ", Error=" + result.error + ", JSON=" + shown.dump() + ")";
}

// The common test behind the three ValidateResult overloads. A reply passes only with an empty
// error and no cancel, so a dialog the player closed (error "", cancelled true) takes the failure
// path too. On failure the loading overlay is already down when the caller's error callback runs.
template <class Result>
bool PlayFabAuthentication::Validate(const char* typeName, const Result& result) {
    if (result.error.empty() && !result.cancelled) return true;
    engine::LogError(InvalidResultLine(typeName, result));
    HideLoading();
    return false;
}

bool PlayFabAuthentication::ValidateResult(const social::LoginResult& result) {
    return Validate("LoginResult", result);
}
bool PlayFabAuthentication::ValidateResult(const social::GraphResult& result) {
    return Validate("GraphResult", result);
}
bool PlayFabAuthentication::ValidateResult(const social::ShareResult& result) {
    return Validate("ShareResult", result);
}

// Asks for the profile of `id` and hands the whole reply on; the caller picks the name out of it.
// Either callback may be empty. When this component is gone before the reply comes, neither one
// runs.
void PlayFabAuthentication::GetFacebookUserName(const std::string& id, GraphCallback successCallback,
                                                GraphCallback errorCallback) {
    social->GraphGet("/" + id, [this, alive = Alive(), successCallback = std::move(successCallback),
                                errorCallback = std::move(errorCallback)](const social::GraphResult& result) {
        // This test has to come first: ValidateResult works through `this`, which may no longer
        // exist when the reply arrives.
        if (!alive()) return;
        if (!ValidateResult(result)) {
            if (errorCallback) errorCallback(result);
            return;
        }
        engine::LogInfo(
            "GetFacebookUserName => Success! (name: " + SocialValues::Text(result.dictionary, "name") + ")");
        if (successCallback) successCallback(result);
    });
}

// Fetches the picture itself, its encoded bytes arriving in result.picture. Decoding is left to
// the success callback.
void PlayFabAuthentication::GetFacebookUserPicture(const std::string& id, int width, int height,
                                                   GraphCallback successCallback,
                                                   GraphCallback errorCallback) {
    social->GraphGet(PicturePath(id, width, height, false),
                     [this, alive = Alive(), successCallback = std::move(successCallback),
                      errorCallback = std::move(errorCallback)](const social::GraphResult& result) {
                         if (!alive()) return;
                         // A reply can pass validation and still carry no bytes. It goes to the
                         // error callback as well, so the success callback can count on having
                         // data to decode.
                         if (!ValidateResult(result) || result.picture.empty()) {
                             if (errorCallback) errorCallback(result);
                             return;
                         }
                         if (successCallback) successCallback(result);
                         engine::LogInfo("GetFacebookUserPicture => Success!");
                     });
}

// Fetches only the address of the picture. Validation covers the request alone: whether the JSON
// really holds an address is for the success callback to find out.
void PlayFabAuthentication::GetFacebookUserPictureFromUrl(const std::string& id, int width, int height,
                                                          GraphCallback successCallback,
                                                          GraphCallback errorCallback) {
    social->GraphGet(PicturePath(id, width, height, true),
                     [this, alive = Alive(), successCallback = std::move(successCallback),
                      errorCallback = std::move(errorCallback)](const social::GraphResult& result) {
                         if (!alive()) return;
                         if (!ValidateResult(result)) {
                             if (errorCallback) errorCallback(result);
                             return;
                         }
                         if (successCallback) successCallback(result);
                     });
}

// Starts two independent requests for the player's own picture: the bytes become the sprite shown
// in the game, the address becomes the avatar stored at the backend. The lambdas can use `this`
// without a test of their own because both request methods check that the component is alive
// before calling them.
void PlayFabAuthentication::RequestPictures() {
    GetFacebookUserPicture(
        "me", PictureWidth, PictureHeight,
        [this](const social::GraphResult& result) { SetPictureFrom(result); }, nullptr);
    // LinkSucceeded waits for this flag to fall. It is raised before the request goes out, so that
    // an answer of any speed finds it set and clears it; raised afterwards, it could stay up with
    // nothing left to lower it.
    avatarPending_ = true;
    GetFacebookUserPictureFromUrl(
        "me", PictureWidth, PictureHeight,
        [this](const social::GraphResult& result) { GetTextureFromGraphResult(result); },
        [this](const social::GraphResult&) { avatarPending_ = false; });
}

// Turns the downloaded bytes into the player's sprite. When decoding fails, the sprite held so far
// stays in place.
void PlayFabAuthentication::SetPictureFrom(const social::GraphResult& result) {
    std::string problem;
    auto picture = engine::DecodePicture(engine().render(), result.picture, "social picture", problem);
    if (!picture) {
        engine::LogError("the social picture could not be read: " + problem);
        return;
    }
    // The picture is cut at its corner to the size asked for; a smaller picture is used whole rather than
    // cut past its edge.
    picture->rect.width = std::min(PictureWidth, picture->rect.width);
    picture->rect.height = std::min(PictureHeight, picture->rect.height);
    picture->pivot = {0.0f, 0.0f};
    // Assigned last, once the cut and pivot are set, because FollowUpPicture takes the sprite as
    // soon as this field is not null.
    FacebookUserPictureSprite = std::move(picture);
}

// Takes the address out of the reply and sends it to the backend as the player's avatar.
// {"data":{"url":"a.jpg"}} yields "a.jpg"; a reply that is no object, has no data, or has a number
// as url yields empty text and ends in the error branch.
void PlayFabAuthentication::GetTextureFromGraphResult(const social::GraphResult& result) {
    const auto& reply = result.dictionary;
    const auto data = reply.is_object() ? reply.find("data") : reply.end();
    const std::string address = data != reply.end() ? SocialValues::String(*data, "url") : std::string();
    if (address.empty()) {
        engine::LogError("the picture address reply holds no data.url; the avatar stays as it was");
        // No update will be sent on this path, so the flag falls here; otherwise LinkSucceeded
        // would wait until its deadline.
        avatarPending_ = false;
        return;
    }
    urlid = address;
    // Success and failure both lower the flag: the link waits for an answer, not for a stored
    // avatar.
    backend->UpdateAvatarUrl(
        {address},
        [this, alive = Alive()](const platform::EmptyResult&) {
            engine::LogInfo("Avatar URL Updated");
            if (alive()) avatarPending_ = false;
        },
        [this, alive = Alive()](const platform::ServiceError&) {
            if (alive()) avatarPending_ = false;
        });
}

// Opens the share dialog with the link, title, description and picture held at the time of the
// call. Without a social sign-in it only logs, and neither callback runs, so a caller must not
// wait for one.
void PlayFabAuthentication::ShareOnFacebook(ShareCallback successCallback, ShareCallback errorCallback) {
    if (!IsLoggedOnFacebook) {
        engine::LogInfo("ShareOnFacebook => Not logged on Facebook!");
        return;
    }
    social->ShareLink({_contentUrl, _contentTitle, _contentDescription, _pictureUrl},
                      [this, alive = Alive(), successCallback = std::move(successCallback),
                       errorCallback = std::move(errorCallback)](const social::ShareResult& result) {
                          if (!alive()) return;
                          if (!ValidateResult(result)) {
                              if (errorCallback) errorCallback(result);
                              return;
                          }
                          if (successCallback) successCallback(result);
                      });
}

}  // namespace identity
