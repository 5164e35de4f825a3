// A clip's sound track decoded by FFmpeg for the mixer, in the codec module.
#include "engine/video/ffmpeg/FfmpegClipSound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "engine/video/VideoDecoder.h"
#include "engine/video/ffmpeg/MemoryMedia.h"

namespace engine {

namespace {

// Owns the FFmpeg objects of one decode, so a throw at any step frees whatever was made so far;
// the free functions accept pointers that are still null.
struct Decoding {
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    ~Decoding() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
    }
};

}  // namespace

// Pulls frames from the decoder, feeding it packets when it runs dry, and appends each one
// converted to `sound`, until the track ends or the length cap is reached.
void DecodeClipSound(std::vector<std::uint8_t> clip, ClipSound& sound) {
    const int rate = sound.rate;
    const int channels = sound.channels;
    sound.samples.clear();
    // Declared before the decoder objects, so it is destroyed after them and `format` stays valid
    // while they exist.
    const MemoryMedia media(std::move(clip));
    AVFormatContext* format = media.Format();
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream == AVERROR_STREAM_NOT_FOUND) return;
    if (stream < 0 || !decoder) throw VideoError("the clip's sound track cannot be decoded");

    Decoding d;
    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec || avcodec_parameters_to_context(d.codec, format->streams[stream]->codecpar) < 0)
        throw VideoError("cannot set up the sound decoder");
    if (int code = avcodec_open2(d.codec, decoder, nullptr); code < 0)
        throw VideoError("cannot open the sound decoder: " + AvError(code));
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    if (swr_alloc_set_opts2(&d.resampler, &layout, AV_SAMPLE_FMT_S16, rate, &d.codec->ch_layout,
                            d.codec->sample_fmt, d.codec->sample_rate, 0, nullptr) < 0 ||
        swr_init(d.resampler) < 0)
        throw VideoError("cannot set up the sound conversion");
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.packet || !d.frame) throw VideoError("cannot set up the sound decoder");

    // Counted in interleaved values: at 48000 Hz on 2 channels, 60 seconds give 2880000 * 2 =
    // 5760000.
    const auto longest =
        static_cast<std::size_t>(ClipSound::kLongestSeconds * rate) * static_cast<std::size_t>(channels);
    // Converts `count` samples of `input` (none: what the resampler still holds) onto the end.
    const auto take = [&](const std::uint8_t** input, int count) {
        // An upper bound per channel, so the vector grows to it and is then cut back to what was
        // made. On 2 channels, a room of 1100 with 1024 made grows it by 2200 values and leaves
        // 2048 of them.
        const int room = swr_get_out_samples(d.resampler, count);
        if (room <= 0) return;
        const std::size_t at = sound.samples.size();
        sound.samples.resize(at + static_cast<std::size_t>(room) * static_cast<std::size_t>(channels));
        auto* out = reinterpret_cast<std::uint8_t*>(sound.samples.data() + at);
        const int made = swr_convert(d.resampler, &out, room, input, count);
        if (made < 0) throw VideoError("cannot convert the clip's sound");
        sound.samples.resize(at + static_cast<std::size_t>(made) * static_cast<std::size_t>(channels));
    };
    bool draining = false;
    while (sound.samples.size() < longest) {
        // Frames are asked for before another packet is sent, which empties the decoder's output
        // and lets it accept more input.
        const int received = avcodec_receive_frame(d.codec, d.frame);
        if (received == 0) {
            take(const_cast<const std::uint8_t**>(d.frame->extended_data), d.frame->nb_samples);
            av_frame_unref(d.frame);
            continue;
        }
        if (received == AVERROR_EOF) break;
        if (received != AVERROR(EAGAIN))
            throw VideoError("cannot decode the clip's sound: " + AvError(received));
        // EAGAIN asks for more input, and while draining there is none left to give, so going on
        // would loop forever.
        if (draining) break;
        const int read = av_read_frame(format, d.packet);
        if (read == AVERROR_EOF) {
            draining = true;
            // A null packet makes the decoder hand out the frames it still holds; later rounds
            // collect them until AVERROR_EOF.
            avcodec_send_packet(d.codec, nullptr);
            continue;
        }
        if (read < 0) throw VideoError("cannot read the clip: " + AvError(read));
        // Packets of other streams, such as the picture, count as sent and are just released.
        const int sent = d.packet->stream_index == stream ? avcodec_send_packet(d.codec, d.packet) : 0;
        av_packet_unref(d.packet);
        if (sent < 0 && sent != AVERROR(EAGAIN))
            throw VideoError("cannot decode the clip's sound: " + AvError(sent));
    }
    // Rate conversion can leave a tail inside the resampler, and null input draws it out. This
    // tail or the last frame may run past the cap, so the cut comes afterwards.
    take(nullptr, 0);
    if (sound.samples.size() > longest) sound.samples.resize(longest);
}

}  // namespace engine
