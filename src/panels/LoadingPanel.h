#pragma once

#include "panels/ShowHidable.h"

namespace panels {

// The shared loading overlay. Speed reads and writes the playback speed of its animator, which must be
// set.
class LoadingPanel : public engine::Cloneable<LoadingPanel, ShowHidable> {
public:
    float Speed() const;
    void SetSpeed(float speed);
};

}  // namespace panels
