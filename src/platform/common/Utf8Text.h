#pragma once

#include <string>

namespace platform {

// The characters (code points) of a UTF-8 text, or -1 when it is not one (a stray or cut-off byte), as the
// services count the length of a name.
int Utf8CharacterCount(const std::string& text);

}  // namespace platform
