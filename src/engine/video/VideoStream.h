#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

// Runs a VideoDecoder on its own thread, keeping a few frames decoded ahead of playback so the frame
// loop only copies a finished picture. Stops (and joins) when destroyed. With a main-thread queue, the
// first picture (or the failure) is work that queue expects, so a headless run sees the clip start on
// the same frame however long the decoding took.
//
// Stop() ends playback without waiting: the decoding thread lets go of its decoder and of the pictures
// decoded ahead itself, so the frame that stops a clip does not pay for returning that memory (about a
// millisecond for a few large pictures) nor wait for a picture being decoded. Destroying the stream
// some frames later then only joins a thread that has ended.
class VideoStream {
public:
    static constexpr std::size_t kFramesAhead = 6;

    VideoStream(std::vector<std::uint8_t> clip, bool loop, MainThreadQueue* queue = nullptr);
    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    // Size once the clip has been opened; empty while opening or after a failure.
    std::optional<std::pair<int, int>> Size() const;
    // The error that stopped decoding, if any.
    std::optional<std::string> Error() const;
    // The newest frame due at `time`, dropping older ones; empty when none is due yet.
    std::optional<VideoFrame> TakeDue(double time);
    // Asks the decoding thread to end and returns at once; no frame is due afterwards.
    void Stop();

private:
    void Run(std::vector<std::uint8_t> clip, bool loop);
    void FirstPictureSettled();

    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::deque<VideoFrame> frames_;
    std::optional<std::pair<int, int>> size_;
    std::optional<std::string> error_;
    bool stopping_ = false;
    MainThreadQueue* queue_;
    bool firstSettled_ = false;
    std::thread thread_;
};

}  // namespace engine
