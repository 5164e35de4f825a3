// FFmpeg behind the VideoCodec interface, built into the codec module that VideoDecoder loads when the
// first clip is opened.
#include "engine/video/ffmpeg/FfmpegVideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/video/ffmpeg/MemoryMedia.h"

namespace engine {

namespace {

constexpr int kLargestSide = 4096;
// Row alignment of the conversion buffer: the widest vector block swscale writes at once.
constexpr int kRowAlignment = 64;

}  // namespace

struct FfmpegVideoCodec::State {
    explicit State(std::vector<std::uint8_t> clip) : media(std::move(clip)), format(media.Format()) {}

    // Declared first, so it closes after the decoder that reads from it.
    MemoryMedia media;
    AVFormatContext* format;
    bool loop = false;

    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double timeBase = 0.0;
    double frameDuration = 0.04;
    double loopOffset = 0.0;  // playback time at which the current pass through the clip began
    double lastTime = 0.0;    // time of the last frame of this pass, from its start
    // The conversion writes whole vector blocks per row: it gets rows of an aligned length, with a spare
    // row, and the picture is copied out tightly packed.
    std::vector<std::uint8_t> converted;
    bool draining = false;
    int framesThisPass = 0;

    ~State() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }

    void Open() {
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder) throw VideoError("the clip has no video track that can be decoded");
        AVStream* video = format->streams[stream];
        timeBase = av_q2d(video->time_base);
        if (video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0)
            frameDuration = 1.0 / av_q2d(video->avg_frame_rate);
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, video->codecpar) < 0)
            throw VideoError("cannot set up the video decoder");
        if (int code = avcodec_open2(codec, decoder, nullptr); code < 0)
            throw VideoError("cannot open the video decoder: " + AvError(code));
        if (codec->width <= 0 || codec->height <= 0) throw VideoError("the clip has no picture size");
        // A clip is a small tile's picture; a huge size is a broken or hostile file, not something to
        // allocate.
        if (codec->width > kLargestSide || codec->height > kLargestSide)
            throw VideoError("the clip's picture is too large");
        scaler = sws_getContext(codec->width, codec->height, codec->pix_fmt, codec->width, codec->height,
                                AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!scaler || !packet || !frame) throw VideoError("cannot set up the picture conversion");
    }

    void Convert(VideoFrame& out) {
        const int width = codec->width;
        const int height = codec->height;
        // The picture must keep the size and format the conversion was set up for.
        if (frame->width != width || frame->height != height || frame->format != codec->pix_fmt)
            throw VideoError("the clip changes its picture size or format");
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        const int stride = FFALIGN(width * 4, kRowAlignment);
        converted.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height + 1));
        std::uint8_t* planes[4] = {converted.data(), nullptr, nullptr, nullptr};
        int strides[4] = {stride, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
        out.rgba.resize(row * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(out.rgba.data() + row * static_cast<std::size_t>(y),
                        converted.data() + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y),
                        row);
        const std::int64_t stamp = frame->best_effort_timestamp;
        const double fromStart = stamp == AV_NOPTS_VALUE ? lastTime + frameDuration : stamp * timeBase;
        lastTime = std::max(fromStart, 0.0);
        out.time = loopOffset + lastTime;
    }

    bool Rewind() {
        if (av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
        avcodec_flush_buffers(codec);
        loopOffset += lastTime + frameDuration;
        lastTime = 0.0;
        draining = false;
        framesThisPass = 0;
        return true;
    }
};

bool FfmpegVideoCodec::NextFrame(State& s, VideoFrame& out) {
    for (;;) {
        const int received = avcodec_receive_frame(s.codec, s.frame);
        if (received == 0) {
            s.Convert(out);
            av_frame_unref(s.frame);
            ++s.framesThisPass;
            return true;
        }
        const bool passOver = received == AVERROR_EOF || (received == AVERROR(EAGAIN) && s.draining);
        if (passOver) {
            // A pass that gave no picture would loop forever.
            if (!s.loop || s.framesThisPass == 0 || !s.Rewind()) return false;
            continue;
        }
        if (received != AVERROR(EAGAIN)) throw VideoError("cannot decode the clip: " + AvError(received));
        const int read = av_read_frame(s.format, s.packet);
        if (read == AVERROR_EOF) {
            s.draining = true;
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        if (read < 0) throw VideoError("cannot read the clip: " + AvError(read));
        const int sent = s.packet->stream_index == s.stream ? avcodec_send_packet(s.codec, s.packet) : 0;
        av_packet_unref(s.packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) throw VideoError("cannot decode the clip: " + AvError(sent));
    }
}

FfmpegVideoCodec::FfmpegVideoCodec(std::vector<std::uint8_t> clip, bool loop)
    : state_(std::make_unique<State>(std::move(clip))) {
    state_->loop = loop;
    state_->Open();
}

FfmpegVideoCodec::~FfmpegVideoCodec() = default;

int FfmpegVideoCodec::Width() const { return state_->codec->width; }
int FfmpegVideoCodec::Height() const { return state_->codec->height; }

VideoCodec::Step FfmpegVideoCodec::Next(VideoFrame& frame, std::string& error) {
    try {
        return NextFrame(*state_, frame) ? Step::Frame : Step::End;
    } catch (const VideoError& failure) {
        error = failure.what();
        return Step::Failed;
    }
}

}  // namespace engine
