/*
 * Forwards each call to a codec object made inside the codec module and turns the error values
 * that cross the module's edge back into VideoError.
 */
#include "engine/video/VideoDecoder.h"

#include <string>

#include "engine/video/ClipCodec.h"

namespace engine {

VideoDecoder::VideoDecoder(std::vector<std::uint8_t> clip, bool loop) {
    const auto open = reinterpret_cast<OpenVideoCodecFunction>(ClipCodecFunction(kOpenVideoCodecSymbol));
    std::string error;
    codec_.reset(open(clip, loop, error));
    if (!codec_) throw VideoError(error);
}

// Defined here, where VideoCodec is a complete type, because the unique_ptr member must be able to
// delete it.
VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::Width() const { return codec_->Width(); }
int VideoDecoder::Height() const { return codec_->Height(); }

bool VideoDecoder::Next(VideoFrame& frame) {
    std::string error;
    switch (codec_->Next(frame, error)) {
        case VideoCodec::Step::Frame:
            return true;
        case VideoCodec::Step::End:
            return false;
        case VideoCodec::Step::Failed:
            break;
    }
    throw VideoError(error);
}

}  // namespace engine
