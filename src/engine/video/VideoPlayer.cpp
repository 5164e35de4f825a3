/*
 * Takes one clip from download to texture: Prepare starts a fetch, its callback makes the
 * VideoStream, and Update polls that stream for an error, then its size, then the frame that is
 * due. Prepare, Stop and OnDestroy each raise request_, so the answer to an older fetch is
 * dropped. Prepare also clears the playing flag, so Play has to come after it.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Downloader.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/video/VideoStream.h"

namespace engine {

// A copy takes the settings only: it begins with no stream or texture and with its own alive_
// token.
VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : Cloneable(other),
      url(other.url),
      playOnAwake(other.playOnAwake),
      isLooping(other.isLooping),
      downloader(other.downloader),
      errorReceived(other.errorReceived) {}

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Start() {
    if (playOnAwake) {
        Prepare();
        Play();
    }
}

void VideoPlayer::Reset() {
    stream_.reset();
    prepared_ = false;
    playing_ = false;
    clock_ = 0.0;
    framesShown_ = 0;
}

void VideoPlayer::Prepare() {
    Reset();
    const std::uint64_t request = ++request_;
    if (!downloader) {
        Fail("no downloader to fetch " + url);
        return;
    }
    downloader->Get(url, [this, request, alive = std::weak_ptr<bool>(alive_)](const DownloadResult& result) {
        // `alive` is tested first, since reading request_ after the player is gone would touch
        // freed memory.
        if (alive.expired() || request != request_) return;
        if (!result.Ok()) {
            Fail(result.error);
            return;
        }
        stream_ = std::make_shared<VideoStream>(result.data, isLooping, &engine().mainThread);
    });
}

void VideoPlayer::Play() {
    playing_ = true;
    clock_ = 0.0;
}

void VideoPlayer::Stop() {
    ++request_;
    Reset();
}

void VideoPlayer::Fail(const std::string& message) {
    Reset();
    if (errorReceived) {
        errorReceived(*this, message);
    } else {
        LogError("video " + url + ": " + message);
    }
}

void VideoPlayer::Update() {
    if (!stream_) return;
    if (auto error = stream_->Error()) {
        Fail(*error);
        return;
    }
    if (!prepared_) {
        const auto size = stream_->Size();
        if (!size) return;
        // Reset leaves texture_ in place, so a clip of the same size reuses it.
        if (!texture_ || texture_->rect.width != size->first || texture_->rect.height != size->second)
            texture_ = engine().render().CreateStreamingSprite("video", size->first, size->second);
        if (!texture_) {
            Fail("cannot make a texture for the video");
            return;
        }
        prepared_ = true;
    }
    if (!playing_) return;
    // Reached only once prepared, so the time spent fetching and opening skips no pictures.
    clock_ += engine().time.unscaledDeltaTime;
    if (auto frame = stream_->TakeDue(clock_)) {
        if (engine().render().UpdateStreamingSprite(*texture_, frame->rgba.data(), texture_->rect.width * 4))
            ++framesShown_;
    }
}

void VideoPlayer::OnDestroy() {
    ++request_;
    stream_.reset();
}

}  // namespace engine
