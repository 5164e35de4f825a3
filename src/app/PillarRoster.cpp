/*
 * Clones copy the list pointer, so they add and erase themselves together.
 */
#include "app/PillarRoster.h"

#include "engine/core/GameObject.h"

namespace app {

void PillarRoster::Awake() { pillars_->push_back(&gameObject()); }

void PillarRoster::OnDestroy() { std::erase(*pillars_, &gameObject()); }

}  // namespace app
