#pragma once

#include <vector>

namespace engine {
class Engine;
class GameObject;
class Text;
}  // namespace engine
namespace game {
class UIManager;
}
namespace economy {
class AssetsManager;
}

namespace app {

class UiKit;

// The parts of the bottle store the rest of the economy's assembly wires up.
struct StoreScreen {
    engine::GameObject* root = nullptr;  // hidden until the menu's store button opens it
    engine::Text* coinLabel = nullptr;
    std::vector<engine::GameObject*> cells;  // in store order, each named after its bottle
    engine::GameObject* lowBalance = nullptr;
    engine::GameObject* firework = nullptr;  // template of the purchase celebration
};

// The store on its own canvas above the screens: a coins tab (rewarded videos) and a bottles tab with
// one cell per bottle, the low-balance notice and the celebration. `adsreward` is what a video pays.
StoreScreen BuildStoreScreen(engine::Engine& engine, UiKit& ui, game::UIManager& screens,
                             economy::AssetsManager& assets, int adsreward);

}  // namespace app
