/*
 * Shows one store tab and hides the other by toggling two groups of objects, skipping any that are
 * unset.
 */
#include "economy/store.h"

#include "engine/core/GameObject.h"

namespace economy {

void store::ShowTab(bool coins) {
    for (engine::GameObject* shown : {Coinsselected, cointext, coinsscrollview})
        if (shown) shown->SetActive(coins);
    for (engine::GameObject* shown : {ballsselected, ballsscrollview, balltext})
        if (shown) shown->SetActive(!coins);
}

}  // namespace economy
