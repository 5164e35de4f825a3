/*
 * Passes the playback speed through to the animator; anim must be set before either call, as
 * NDEBUG builds drop the assert.
 */
#include "panels/LoadingPanel.h"

#include <cassert>

#include "engine/anim/Animator.h"

namespace panels {

float LoadingPanel::Speed() const {
    assert(anim && "LoadingPanel.Speed needs the panel's animator set in the scene");
    return anim->speed;
}

void LoadingPanel::SetSpeed(float speed) {
    assert(anim && "LoadingPanel.Speed needs the panel's animator set in the scene");
    anim->speed = speed;
}

}  // namespace panels
