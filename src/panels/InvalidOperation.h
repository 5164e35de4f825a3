#pragma once

#include <stdexcept>

namespace panels {

// Showing a visible panel or hiding a hidden one. The error carries no text: the operation and the
// panel's state say everything.
class InvalidOperation : public std::logic_error {
public:
    InvalidOperation() : std::logic_error("") {}
};

}  // namespace panels
