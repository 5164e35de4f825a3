#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/video/ClipCodec.h"

namespace engine {

// Decodes the video track of a clip held in memory (any container and codec FFmpeg reads) into RGBA
// frames, one at a time, starting over at the end when looping.
class FfmpegVideoCodec : public VideoCodec {
public:
    // Throws VideoError when the bytes hold no decodable video track.
    FfmpegVideoCodec(std::vector<std::uint8_t> clip, bool loop);
    ~FfmpegVideoCodec() override;

    int Width() const override;
    int Height() const override;
    Step Next(VideoFrame& frame, std::string& error) override;

private:
    struct State;
    // The next picture into `out`; false at the end of a clip that does not loop. Throws VideoError.
    static bool NextFrame(State& s, VideoFrame& out);

    std::unique_ptr<State> state_;
};

}  // namespace engine
