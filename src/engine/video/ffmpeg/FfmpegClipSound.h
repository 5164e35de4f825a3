#pragma once

#include <cstdint>
#include <vector>

#include "engine/video/ClipSound.h"

namespace engine {

// Decodes the sound track of `clip` into `sound`, whose rate and channels say the mixer's format; no
// samples for a clip without sound. Throws VideoError when the bytes are not a clip or the track cannot
// be decoded.
void DecodeClipSound(std::vector<std::uint8_t> clip, ClipSound& sound);

}  // namespace engine
