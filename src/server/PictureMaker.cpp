/*
 * Draws a one-colour PNG with a lighter border, without an image library. Png derives the colour
 * from a hash of the account id, fills raw scanlines, packs them with zlib and wraps the result in
 * PNG chunks through Chunk and PutUint32.
 */
#include "server/PictureMaker.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "server/Crypto.h"

namespace server {
namespace {

// PNG integers are big-endian: 512 is written as 00 00 02 00.
void PutUint32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
    // The length counts the data alone, while the checksum below covers the type and the data.
    PutUint32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutUint32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                    static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string PictureMaker::Png(const std::string& accountId, int width, int height) {
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);
    const auto digest = crypto::Sha256(accountId);
    // Each row: filter byte 0, then RGB pixels; a lighter border ring shows the picture's edge.
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            // The border is a sixteenth of each side, 4 pixels for 64; a side under 16 gets none.
            const bool edge =
                x < width / 16 || y < height / 16 || x >= width - width / 16 || y >= height - height / 16;
            for (int channel = 0; channel < 3; ++channel) {
                // The base stays within 64 to 223: a digest byte of 200 gives 64 + 40 = 104. The
                // border adds 60, capped at 255 so that it cannot wrap round to a dark shade.
                const int base = 64 + digest[static_cast<std::size_t>(channel)] % 160;
                raw += static_cast<char>(edge ? std::min(255, base + 60) : base);
            }
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<Bytef> packed(packedSize);
    // packedSize goes in as the buffer's capacity and comes back as the length used, which is what
    // IDAT takes.
    if (compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size())) != Z_OK) {
        throw std::runtime_error("cannot compress a picture");
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutUint32(header, static_cast<std::uint32_t>(width));
    PutUint32(header, static_cast<std::uint32_t>(height));
    // Eight bits per channel and RGB colour, then three zero method bytes. The explicit length
    // keeps those zeros, which would otherwise end the string.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace server
