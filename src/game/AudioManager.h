#pragma once

#include <memory>

#include "engine/core/Behaviour.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace game {

// Plays the music and the overlapping sound effects, and keeps the two persistent switches (music off,
// effects off) in the settings store.
class AudioManager : public engine::Cloneable<AudioManager, engine::Behaviour> {
public:
    using Clip = std::shared_ptr<engine::AudioClip>;

    static AudioManager* Instance() { return instance_; }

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

private:
    static inline AudioManager* instance_ = nullptr;
};

// The click every screen switch and button plays, when the scene has a sound player.
void PlayButtonClick();

}  // namespace game
