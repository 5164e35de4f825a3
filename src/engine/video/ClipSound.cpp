/*
 * Turns a clip's bytes into mixer samples by calling the codec module's exported function and
 * rethrowing its error text as VideoError.
 */
#include "engine/video/ClipSound.h"

#include <string>

#include "engine/video/ClipCodec.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

double ClipSound::Seconds() const {
    if (rate <= 0 || channels <= 0) return 0.0;
    // `samples` counts the values of all channels together: 96000 values at 48000 Hz stereo last 1
    // second.
    return static_cast<double>(samples.size()) / (static_cast<double>(rate) * channels);
}

ClipSound ClipSound::Decode(std::vector<std::uint8_t> clip, int rate, int channels) {
    const auto decode = reinterpret_cast<DecodeClipSoundFunction>(ClipCodecFunction(kDecodeClipSoundSymbol));
    ClipSound sound;
    sound.rate = rate;
    sound.channels = channels;
    std::string error;
    if (!decode(clip, sound, error)) throw VideoError(error);
    return sound;
}

}  // namespace engine
