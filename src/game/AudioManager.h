#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/SingleInstance.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace game {

// Plays the music and the overlapping sound effects, and keeps the two persistent switches (music off,
// effects off) in the settings store.
class AudioManager : public engine::Cloneable<AudioManager, engine::Behaviour>,
                     public engine::SingleInstance<AudioManager> {
public:
    using Clip = std::shared_ptr<engine::AudioClip>;

    engine::AudioSource* efxSource = nullptr;
    engine::AudioSource* musicSource = nullptr;
    Clip menuMusic;
    Clip gameMusic;
    Clip buttonClick;
    Clip jump;
    Clip hit;
    Clip gameOver;
    Clip perfect;
    bool muteMusic = false;
    bool muteEfx = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void PlayMusic(const Clip& clip);
    void StopMusic();
    void PlayEffects(const Clip& clip);
    void MuteMusic();
    void MuteEfx();
    bool IsMusicMute() const { return muteMusic; }
    bool IsEfxMute() const { return muteEfx; }
};

// The click every screen switch and button plays, when the scene has a sound player.
void PlayButtonClick();

}  // namespace game
