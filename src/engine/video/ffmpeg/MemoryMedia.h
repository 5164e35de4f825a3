#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVIOContext;

namespace engine {

// A media file held in memory and opened by FFmpeg through its custom I/O, so a clip fetched from any
// address reads the same way as a file. Its streams are found on opening.
class MemoryMedia {
public:
    // Throws VideoError when the bytes are not a media file FFmpeg reads.
    explicit MemoryMedia(std::vector<std::uint8_t> bytes);
    ~MemoryMedia();
    MemoryMedia(const MemoryMedia&) = delete;
    MemoryMedia& operator=(const MemoryMedia&) = delete;

    AVFormatContext* Format() const { return format_; }

private:
    void Close();
    static int Read(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
};

// FFmpeg's text for an error code.
std::string AvError(int code);

}  // namespace engine
