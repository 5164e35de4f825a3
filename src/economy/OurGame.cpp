#include "economy/OurGame.h"

#include "economy/AssetsManager.h"
#include "economy/RetryPolicy.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/Downloader.h"
#include "engine/net/PictureDecoder.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"

namespace economy {

void OurGame::Start() {
    videoPlayer = &gameObject().AddComponent<engine::VideoPlayer>();
    videoPlayer->downloader = downloader;
    videoPlayer->errorReceived = [this](engine::VideoPlayer& source, const std::string& message) {
        Error(source, message);
    };
    StartCoroutine(changetext());
    RestartVideo();
    getimage();
    StartCoroutine(changebetweengame());
}

void OurGame::OnEnable() {
    if (!videoPlayer) return;
    RestartVideo();
    // A rotation made while the tile was out of view changed the game but could not load its icon.
    if (appimage_url != iconShown_) getimage();
}

void OurGame::RestartVideo() {
    // A play step still waiting for an earlier clip would otherwise resume alongside the new one.
    if (playRoutine_) StopCoroutine(playRoutine_);
    playRoutine_ = StartCoroutine(playVideo());
}

bool OurGame::VideoPlaying() const { return videoPlayer && videoPlayer->isPlaying(); }

engine::Routine OurGame::playVideo() {
    videoPlayer->playOnAwake = false;
    videoPlayer->url = imageurl;
    videoPlayer->isLooping = true;
    videoPlayer->Prepare();
    co_await engine::WaitUntil{[this] { return videoPlayer->isPrepared(); }};
    if (image) image->sprite = videoPlayer->texture();
    videoPlayer->Play();
    videoErrors_ = 0;
}

void OurGame::Error(engine::VideoPlayer& source, const std::string& message) {
    engine::LogError("promotion video " + source.url + ": " + message);
    // Start the clip again, a little later each time, so a clip that cannot play does not spin.
    const float delay = RetryPolicy::Delay(++videoErrors_);
    StartCoroutine([](OurGame& tile, float wait) -> engine::Routine {
        co_await engine::WaitForSecondsRealtime{wait};
        tile.RestartVideo();
    }(*this, delay));
}

void OurGame::getimage() { StartCoroutine(GetImage(appimage_url)); }

engine::Routine OurGame::GetImage(std::string address) {
    if (!downloader) co_return;
    engine::Reply<engine::DownloadResult> reply;
    downloader->Get(address, [reply](const engine::DownloadResult& result) { reply.Resolve(result); });
    const engine::DownloadResult& result = co_await reply;
    if (!result.Ok()) {
        engine::LogError(result.error);
        co_return;
    }
    std::string problem;
    auto picture = engine::DecodePicture(engine().render(), result.data, "promotion icon", problem);
    if (!picture) {
        engine::LogError("promotion icon " + address + ": " + problem);
        co_return;
    }
    if (appimage) appimage->sprite = std::move(picture);
    // Only a shown icon counts: a failed or cut-short download is tried again when the tile reappears.
    iconShown_ = address;
}

engine::Routine OurGame::changetext() {
    for (;;) {
        if (gamename) {
            if (gamename->text == kPlayNow) {
                gamename->text = gameName;
            } else if (gamename->text == gameName) {
                gamename->text = kPlayNow;
            }
        }
        co_await engine::WaitForSecondsRealtime{kNameSeconds};
    }
}

engine::Routine OurGame::changebetweengame() {
    co_await engine::WaitForSecondsRealtime{kRotationSeconds};
    if (AssetsManager* assets = AssetsManager::assetsManager()) assets->createourgame();
}

void OurGame::Download() {
    if (urlOpener) {
        urlOpener->OpenURL(url);
    } else {
        engine::LogWarning("no way to open " + url);
    }
}

}  // namespace economy
