// The codec module's exported functions: FFmpeg's decoding behind plain calls that answer errors as
// values, since an exception must not cross the edge of a library loaded at run time.
#include <exception>
#include <memory>

#include "engine/video/ClipCodec.h"
#include "engine/video/ffmpeg/FfmpegClipSound.h"
#include "engine/video/ffmpeg/FfmpegVideoCodec.h"

extern "C" __attribute__((visibility("default"))) engine::VideoCodec* PillarHopOpenVideoCodec(
    std::vector<std::uint8_t>& clip, bool loop, std::string& error) {
    try {
        return std::make_unique<engine::FfmpegVideoCodec>(std::move(clip), loop).release();
    } catch (const std::exception& failure) {
        error = failure.what();
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) bool PillarHopDecodeClipSound(
    std::vector<std::uint8_t>& clip, engine::ClipSound& sound, std::string& error) {
    try {
        engine::DecodeClipSound(std::move(clip), sound);
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}
