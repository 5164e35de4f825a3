#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace engine {

// A clip that cannot be opened or decoded.
class VideoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One decoded picture: tightly packed RGBA rows from the top, and when to show it, in seconds from the
// start of playback (growing across loops).
struct VideoFrame {
    std::vector<std::uint8_t> rgba;
    double time = 0.0;
};

class VideoCodec;

// Decodes the video track of a clip held in memory (any container and codec FFmpeg reads) into RGBA
// frames, one at a time, starting over at the end when looping. Used from one thread at a time. The
// codec module (and with it FFmpeg) is loaded by the first decoder the process makes.
class VideoDecoder {
public:
    // Throws VideoError when the bytes hold no decodable video track or the codec module cannot load.
    VideoDecoder(std::vector<std::uint8_t> clip, bool loop);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int Width() const;
    int Height() const;

    // The next frame; false at the end of a clip that does not loop. Throws VideoError on a broken
    // stream.
    bool Next(VideoFrame& frame);

private:
    std::unique_ptr<VideoCodec> codec_;
};

}  // namespace engine
