/*
 * Passes one open or close on to the listed stars, skipping null entries; their stagger comes from
 * ShowAnimation.
 */
#include "game/StarsCanvsAnimation.h"

#include "game/StarsAnimation.h"

namespace game {

void StarsCanvsAnimation::Open() {
    for (StarsAnimation* star : starAnimation)
        if (star) star->ShowAnimation();
}

void StarsCanvsAnimation::Close() {
    for (StarsAnimation* star : starAnimation)
        if (star) star->HideAnimation();
}

}  // namespace game
