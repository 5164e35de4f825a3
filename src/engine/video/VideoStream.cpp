#include "engine/video/VideoStream.h"

#include <exception>

namespace engine {

VideoStream::VideoStream(std::vector<std::uint8_t> clip, bool loop, MainThreadQueue* queue)
    : queue_(queue), thread_() {
    if (queue_) queue_->Expect();
    thread_ = std::thread([this, clip = std::move(clip), loop]() mutable { Run(std::move(clip), loop); });
}

// Called once from the decoding thread: the first picture is in, or there will be none.
void VideoStream::FirstPictureSettled() {
    if (firstSettled_) return;
    firstSettled_ = true;
    if (queue_) queue_->PostExpected([] {});
}

VideoStream::~VideoStream() {
    Stop();
    thread_.join();
}

void VideoStream::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    room_.notify_all();
}

std::optional<std::pair<int, int>> VideoStream::Size() const {
    std::lock_guard lock(mutex_);
    return size_;
}

std::optional<std::string> VideoStream::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::optional<VideoFrame> VideoStream::TakeDue(double time) {
    std::optional<VideoFrame> due;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return due;
        while (!frames_.empty() && frames_.front().time <= time) {
            due = std::move(frames_.front());
            frames_.pop_front();
        }
    }
    if (due) room_.notify_all();
    return due;
}

void VideoStream::Run(std::vector<std::uint8_t> clip, bool loop) {
    try {
        VideoDecoder decoder(std::move(clip), loop);
        {
            std::lock_guard lock(mutex_);
            size_ = std::make_pair(decoder.Width(), decoder.Height());
        }
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [this] { return stopping_ || frames_.size() < kFramesAhead; });
                if (stopping_) {
                    // Freed here, on this thread, with the decoder when it goes out of scope.
                    std::deque<VideoFrame> dropped;
                    dropped.swap(frames_);
                    lock.unlock();
                    break;
                }
            }
            VideoFrame frame;
            if (!decoder.Next(frame)) break;
            {
                std::lock_guard lock(mutex_);
                frames_.push_back(std::move(frame));
            }
            FirstPictureSettled();
        }
    } catch (const std::exception& error) {
        // The decoding thread must not take the game down: the tile just stops showing the clip.
        std::lock_guard lock(mutex_);
        error_ = error.what();
    }
    FirstPictureSettled();
}

}  // namespace engine
