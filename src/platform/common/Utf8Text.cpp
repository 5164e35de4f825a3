/*
 * Counts code points by taking each sequence's length from its lead byte and checking the bytes
 * that follow.
 */
#include "platform/common/Utf8Text.h"

#include <cstddef>

namespace platform {

int Utf8CharacterCount(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte
        // such as 0xA9 matches no case and yields 0, which is rejected.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xe  ? 3
                                   : (lead >> 3) == 0x1e ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size()) return -1;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return -1;
        }
        i += length;
    }
    return count;
}

}  // namespace platform
