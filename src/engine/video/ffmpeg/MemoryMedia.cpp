/*
 * Lets FFmpeg demux a clip straight from a byte vector. The constructor wires Read and Seek into a
 * custom I/O context, opens the container on top of it and then probes the streams. FFmpeg pulls
 * the data by calling back with this object as the opaque pointer, and both callbacks share one
 * cursor, position_, which stays between 0 and the clip's size. Close releases everything, for the
 * destructor and for a constructor that fails halfway.
 */
#include "engine/video/ffmpeg/MemoryMedia.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>

#include "engine/video/VideoDecoder.h"

namespace engine {

namespace {

constexpr int kIoBufferSize = 32 * 1024;

}  // namespace

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

MemoryMedia::MemoryMedia(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    // The zero opens the context for reading only, so there is no write callback. FFmpeg keeps
    // `this`, so the object has to stay at its address while the context lives.
    io_ = avio_alloc_context(buffer, kIoBufferSize, 0, this, &MemoryMedia::Read, nullptr, &MemoryMedia::Seek);
    if (!io_) {
        av_free(buffer);
        throw VideoError("cannot set up reading the clip");
    }
    format_ = avformat_alloc_context();
    format_->pb = io_;
    // On failure avformat_open_input frees the context and clears the pointer.
    if (int code = avformat_open_input(&format_, nullptr, nullptr, nullptr); code < 0) {
        // The destructor does not run for an object whose constructor throws, so the I/O context
        // has to be released here.
        Close();
        throw VideoError("not a video clip: " + AvError(code));
    }
    if (int code = avformat_find_stream_info(format_, nullptr); code < 0) {
        Close();
        throw VideoError("cannot read the clip's streams: " + AvError(code));
    }
}

MemoryMedia::~MemoryMedia() { Close(); }

void MemoryMedia::Close() {
    avformat_close_input(&format_);
    // FFmpeg may have swapped the buffer for another while probing, so the current one is freed
    // through io_ and not through the constructor's pointer.
    if (io_) av_freep(&io_->buffer);
    avio_context_free(&io_);
}

int MemoryMedia::Read(void* opaque, std::uint8_t* buffer, int size) {
    auto& self = *static_cast<MemoryMedia*>(opaque);
    const std::size_t left = self.bytes_.size() - self.position_;
    const std::size_t count = std::min(left, static_cast<std::size_t>(size));
    // The end has to be reported as an error code: FFmpeg does not take a count of 0 as the end of
    // the data.
    if (count == 0) return AVERROR_EOF;
    std::memcpy(buffer, self.bytes_.data() + self.position_, count);
    self.position_ += count;
    return static_cast<int>(count);
}

std::int64_t MemoryMedia::Seek(void* opaque, std::int64_t offset, int whence) {
    auto& self = *static_cast<MemoryMedia*>(opaque);
    const auto size = static_cast<std::int64_t>(self.bytes_.size());
    // A size query, not a move: the cursor stays where it is.
    if (whence & AVSEEK_SIZE) return size;
    std::int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = static_cast<std::int64_t>(self.position_) + offset;
            break;
        case SEEK_END:
            target = size + offset;
            break;
        default:
            return -1;
    }
    // The end itself is a valid target, and the next Read there reports the end. For 100 bytes,
    // SEEK_END with -10 gives 90, while +1 gives 101 and is refused with the cursor unmoved.
    if (target < 0 || target > size) return -1;
    self.position_ = static_cast<std::size_t>(target);
    return target;
}

}  // namespace engine
