#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// The sound track of a clip, decoded whole and converted for the mixer: interleaved signed 16-bit
// samples at `rate` a second on `channels` channels. Advert clips last seconds, so the whole track sits
// in memory; a track longer than kLongestSeconds is cut there. A clip without sound has no samples.
struct ClipSound {
    static constexpr double kLongestSeconds = 60.0;

    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    double Seconds() const;

    // Throws VideoError when the bytes are not a clip, its sound track cannot be decoded or the codec
    // module cannot load (it is loaded by the first clip the process opens).
    static ClipSound Decode(std::vector<std::uint8_t> clip, int rate, int channels);
};

}  // namespace engine
