#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {

class Downloader;
class VideoStream;
struct Sprite;

// Plays a clip from an address into a streaming sprite that an Image shows. The clip is fetched through
// the downloader (file://, http:// and https:// alike) and decoded on a worker thread a few frames
// ahead; each frame the player shows the newest decoded picture that is due, on real time, so neither
// decoding nor a stopped game clock holds it up. Errors (download, format) go to errorReceived.
class VideoPlayer : public Cloneable<VideoPlayer, Behaviour> {
public:
    using ErrorHandler = std::function<void(VideoPlayer& source, const std::string& message)>;

    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer& other);
    ~VideoPlayer() override;

    std::string url;
    bool playOnAwake = false;
    bool isLooping = true;
    Downloader* downloader = nullptr;
    ErrorHandler errorReceived;

    // Fetches and opens `url`; isPrepared() turns true once the first picture can be shown.
    void Prepare();
    bool isPrepared() const { return prepared_; }
    void Play();
    void Stop();
    // Playing, with at least one picture shown.
    bool isPlaying() const { return playing_ && framesShown_ > 0; }
    long long FramesShown() const { return framesShown_; }

    // The picture the frames are written to; null until prepared.
    const std::shared_ptr<Sprite>& texture() const { return texture_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Fail(const std::string& message);
    void Reset();

    std::shared_ptr<VideoStream> stream_;
    std::shared_ptr<Sprite> texture_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::uint64_t request_ = 0;
    bool prepared_ = false;
    bool playing_ = false;
    double clock_ = 0.0;
    long long framesShown_ = 0;
};

}  // namespace engine
