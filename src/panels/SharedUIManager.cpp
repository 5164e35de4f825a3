/*
 * Static accessors that read panel pointers from the one registry instance, so callers need no
 * reference to it.
 */
#include "panels/SharedUIManager.h"

#include <cassert>

namespace panels {

namespace {

SharedUIManager& Registry() {
    SharedUIManager* registry = SharedUIManager::Instance();
    assert(registry && "the shared panels are used before the scene's SharedUIManager exists");
    return *registry;
}

}  // namespace

// Dereferences the stored pointer, so the scene must have set it before the call.
ConfirmBuyPopUp& SharedUIManager::BuyPanel() { return *Registry()._confirmbuypanel; }

ConsentPanel& SharedUIManager::ConsentPanel() { return *Registry()._consentPanel; }

PopUpPanel& SharedUIManager::PopUpPanel() { return *Registry()._popUpPanel; }

// Null also when the registry exists but the pointer was not set.
LoadingPanel* SharedUIManager::LoadingPanel() { return Instance() ? Instance()->_loadingPanel : nullptr; }

RatingPopUp* SharedUIManager::RatingPopUp() { return Instance() ? Instance()->_ratingPopUp : nullptr; }

}  // namespace panels
