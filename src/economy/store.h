#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
}

namespace economy {

// The two tabs of the store screen, coins and bottles. The store always opens on the coins tab.
class store : public engine::Cloneable<store, engine::Behaviour> {
public:
    engine::GameObject* Coinsselected = nullptr;
    engine::GameObject* coinsscrollview = nullptr;
    engine::GameObject* cointext = nullptr;
    engine::GameObject* ballsselected = nullptr;
    engine::GameObject* ballsscrollview = nullptr;
    engine::GameObject* balltext = nullptr;

    void OnEnable() override { ShowCoins(); }

    void ShowCoins() { ShowTab(true); }
    void ShowBalls() { ShowTab(false); }

private:
    void ShowTab(bool coins);
};

}  // namespace economy
