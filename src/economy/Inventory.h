#pragma once

#include <memory>

#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace economy {

// One cell of the bottle store; its object's name is the bottle's item id. It shows the bottle locked
// with its price or owned, marks the selected bottle, and on a tap selects an owned bottle or offers a
// locked one for purchase (a balance equal to the price is not enough).
class Inventory : public engine::Cloneable<Inventory, engine::Behaviour> {
public:
    enum class State { LOCKED = 0, OPEN = 1 };

    bool Bottles = true;
    State states = State::LOCKED;
    engine::GameObject* LockedImage = nullptr;
    engine::GameObject* currentimage = nullptr;
    engine::GameObject* current_image = nullptr;
    engine::Image* BallImage = nullptr;
    engine::Text* costtext = nullptr;
    int price = 0;
    int thisno = 0;
    int cost = 0;

    Inventory() = default;
    Inventory(const Inventory& other);

    void Start() override;

    engine::Routine CheckForUpdates();
    void checkupdate();
    void setstate();
    void UnSelectAll_Bottle();
    void setitemstate();
    void Usethis();
    void setusage();

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace economy
