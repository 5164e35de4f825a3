/*
 * Sends music and effects to two separate audio sources, each behind its own mute flag. Start
 * loads both flags before it asks for the menu music, so a stored mute already holds for the first
 * clip. After that the two toggles change flag and stored setting together.
 */
#include "game/AudioManager.h"

#include "economy/PrefKeys.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/storage/SettingsStore.h"

namespace game {

void PlayButtonClick() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayEffects(audio->buttonClick);
}

void AudioManager::Awake() { ClaimInstance(); }

void AudioManager::OnDestroy() { ReleaseInstance(); }

void AudioManager::Start() {
    engine::SettingsStore& settings = engine().settings();
    muteMusic = settings.GetInt(economy::PrefKeys::kMuteMusic, 0) == 1;
    muteEfx = settings.GetInt(economy::PrefKeys::kMuteEfx, 0) == 1;
    PlayMusic(menuMusic);
}

void AudioManager::PlayMusic(const Clip& clip) {
    // A request made while muted is dropped, not remembered: the source keeps its old clip.
    if (muteMusic) return;
    // A different clip replaces the one playing from its start; the same clip plays on.
    if (musicSource->clip != clip) {
        musicSource->Stop();
        musicSource->clip = clip;
    }
    if (!musicSource->IsPlaying()) musicSource->Play();
}

void AudioManager::StopMusic() { musicSource->Stop(); }

void AudioManager::PlayEffects(const Clip& clip) {
    if (muteEfx) return;
    efxSource->PlayOneShot(clip);
}

void AudioManager::MuteMusic() {
    engine::SettingsStore& settings = engine().settings();
    if (muteMusic) {
        // Cleared before the call, because PlayMusic returns at once while the flag is set.
        muteMusic = false;
        PlayMusic(menuMusic);
        settings.SetInt(economy::PrefKeys::kMuteMusic, 0);
    } else {
        muteMusic = true;
        musicSource->Stop();
        settings.SetInt(economy::PrefKeys::kMuteMusic, 1);
    }
}

void AudioManager::MuteEfx() {
    // The stored value is worked out before the flag flips: with muteEfx false, 1 is stored and
    // the flag then becomes true.
    engine().settings().SetInt(economy::PrefKeys::kMuteEfx, muteEfx ? 0 : 1);
    muteEfx = !muteEfx;
}

}  // namespace game
