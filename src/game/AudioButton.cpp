#include "game/AudioButton.h"

#include "engine/ui/Image.h"
#include "game/AudioManager.h"

namespace game {

void AudioButton::Start() { SetButton(); }

void AudioButton::SetButton() {
    if (efx) {
        spriteButton->sprite = audio->IsEfxMute() ? efxOffSprite : efxOnSprite;
    } else {
        spriteButton->sprite = audio->IsMusicMute() ? musicOffSprite : musicOnSprite;
    }
}

// The click is played after the toggle: heard when effects were just switched on, not when switched off.
void AudioButton::MusicButtonClicked() {
    audio->MuteMusic();
    audio->PlayEffects(audio->buttonClick);
    SetButton();
}

void AudioButton::EfxButtonClicked() {
    audio->MuteEfx();
    audio->PlayEffects(audio->buttonClick);
    SetButton();
}

}  // namespace game
