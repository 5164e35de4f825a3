#pragma once

#include <memory>

#include "engine/core/Behaviour.h"

namespace engine {
class Image;
struct Sprite;
}  // namespace engine

namespace game {

class AudioManager;

// The toggle button of one sound switch; its picture shows whether the switch is on or off.
class AudioButton : public engine::Cloneable<AudioButton, engine::Behaviour> {
public:
    bool efx = false;
    std::shared_ptr<engine::Sprite> musicOnSprite;
    std::shared_ptr<engine::Sprite> musicOffSprite;
    std::shared_ptr<engine::Sprite> efxOnSprite;
    std::shared_ptr<engine::Sprite> efxOffSprite;
    engine::Image* spriteButton = nullptr;
    AudioManager* audio = nullptr;  // set by the scene

    void Start() override;
    void SetButton();
    void MusicButtonClicked();
    void EfxButtonClicked();
};

}  // namespace game
