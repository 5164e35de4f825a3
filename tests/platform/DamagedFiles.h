#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

namespace platform::testing {

// The ways a store file is found damaged on a device: gone, cut short by a full disk, overwritten in part
// by a faulty card or another program, replaced by something else entirely, or made unreadable.
enum class Damage { Deleted, Empty, Truncated, GarbledHeader, GarbledPage, Junk, Folder, Unreadable };

inline std::string_view DamageName(Damage damage) {
    switch (damage) {
        case Damage::Deleted:
            return "Deleted";
        case Damage::Empty:
            return "Empty";
        case Damage::Truncated:
            return "Truncated";
        case Damage::GarbledHeader:
            return "GarbledHeader";
        case Damage::GarbledPage:
            return "GarbledPage";
        case Damage::Junk:
            return "Junk";
        case Damage::Folder:
            return "Folder";
        case Damage::Unreadable:
            return "Unreadable";
    }
    return "Unknown";
}

inline std::ostream& operator<<(std::ostream& out, Damage damage) { return out << DamageName(damage); }

// Bytes no file format begins with and no page checks out with.
inline std::string Garbage(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 131 + 7) % 251);
    return bytes;
}

// Does `damage` to `file` (an SQLite database or a small text file) as it is now. An SQLite file's page
// is taken as 4096 bytes, its default; a smaller file has its middle garbled instead.
inline void Inflict(Damage damage, const std::filesystem::path& file) {
    std::error_code ignored;
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto overwrite = [&](std::size_t at, std::size_t length) {
        at = std::min(at, bytes.size());
        length = std::min(length, bytes.size() - at);
        bytes.replace(at, length, Garbage(length));
    };
    switch (damage) {
        case Damage::Deleted:
            std::filesystem::remove(file, ignored);
            return;
        case Damage::Empty:
            bytes.clear();
            break;
        case Damage::Truncated:
            bytes.resize(bytes.size() / 2);
            break;
        case Damage::GarbledHeader:
            overwrite(0, 16);
            break;
        case Damage::GarbledPage:
            if (bytes.size() >= std::size_t{2} * 4096) {
                overwrite(4096, 4096);
            } else {
                overwrite(bytes.size() / 4, bytes.size() / 2);
            }
            break;
        case Damage::Junk:
            bytes = Garbage(std::max<std::size_t>(bytes.size(), 64));
            break;
        case Damage::Folder:
            std::filesystem::remove(file, ignored);
            std::filesystem::create_directories(file / "inside");
            return;
        case Damage::Unreadable:
            std::filesystem::permissions(file, std::filesystem::perms::none);
            return;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace platform::testing
