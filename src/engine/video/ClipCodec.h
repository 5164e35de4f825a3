#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/video/ClipSound.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

// The decoding behind VideoDecoder and ClipSound. It lives in a module of its own (the FFmpeg one),
// loaded when the first clip is opened, so a game that shows no clip never loads the codec libraries and
// the many they bring. Errors come back as values: nothing thrown crosses the module's edge.
class VideoCodec {
public:
    enum class Step { Frame, End, Failed };

    virtual ~VideoCodec() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Frame: `frame` holds the next picture. End: a clip that does not loop is over. Failed: `error` says
    // why the stream broke.
    virtual Step Next(VideoFrame& frame, std::string& error) = 0;
};

// The functions the codec module exports, by these names. Open: the codec of a clip's picture, or null
// with `error` set. Sound: the clip's sound track into `sound` (rate and channels already set), or false
// with `error` set.
using OpenVideoCodecFunction = VideoCodec* (*)(std::vector<std::uint8_t>& clip, bool loop,
                                               std::string& error);
using DecodeClipSoundFunction = bool (*)(std::vector<std::uint8_t>& clip, ClipSound& sound,
                                         std::string& error);
inline constexpr const char* kOpenVideoCodecSymbol = "PillarHopOpenVideoCodec";
inline constexpr const char* kDecodeClipSoundSymbol = "PillarHopDecodeClipSound";

// The exported function `name` of the codec module, loading the module the first time; throws VideoError
// when the module cannot be loaded or lacks it.
void* ClipCodecFunction(const char* name);

}  // namespace engine
