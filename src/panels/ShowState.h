#pragma once

#include <cstdint>

namespace panels {

// Where a panel is in its show/hide transition.
enum class ShowState : std::int32_t {
    ShowAnimation = 0,  // visible, show transition running
    Show = 1,           // fully shown
    HideAnimation = 2,  // still visible, hide transition running
    Hide = 3,           // hidden: the panel's object is inactive
};

}  // namespace panels
