#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
}

namespace economy {

class AssetsManager;

// Offers the store's free bottle for an advert only while there is a bottle to give: the control is
// hidden once the player owns every bottle, so nobody watches an advert that could pay nothing. It
// follows the store's tables whenever they are loaded; while they are being read again it leaves the
// control as it is.
class FreeBottleOffer : public engine::Cloneable<FreeBottleOffer, engine::Behaviour> {
public:
    // Set by the scene: the control, a child of this behaviour's object, and the store.
    engine::GameObject* button = nullptr;
    const AssetsManager* assets = nullptr;

    // On showing as well as each frame: the control must not flash up for a frame when the tab opens.
    void OnEnable() override { Offer(); }
    void Update() override { Offer(); }

private:
    void Offer();
};

}  // namespace economy
