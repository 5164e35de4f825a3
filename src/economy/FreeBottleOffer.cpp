/*
 * Shows or hides the advert control to match HasBottleToGive, touching it only when its state has
 * to change.
 */
#include "economy/FreeBottleOffer.h"

#include "economy/AssetsManager.h"
#include "engine/core/GameObject.h"

namespace economy {

void FreeBottleOffer::Offer() {
    if (!button || !assets || !assets->inventoryloaded) return;
    const bool offered = assets->HasBottleToGive();
    if (button->ActiveSelf() != offered) button->SetActive(offered);
}

}  // namespace economy
