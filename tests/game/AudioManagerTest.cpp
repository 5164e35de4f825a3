/*
 * Checks music and effects in the real play scene by pressing its buttons and reading the audio
 * sources and stored settings. The fixture has already run one frame, so tests begin at the menu
 * with its music on.
 */
#include "game/AudioManager.h"

#include "GameFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/storage/SettingsStore.h"

namespace game::testing {

using AudioManagerTest = GameFixture;

TEST_F(AudioManagerTest, MenuMusicPlaysFromTheStart) {
    const AudioManager& audio = *AudioManager::Instance();
    EXPECT_EQ(audio.musicSource->clip, audio.menuMusic);
    EXPECT_TRUE(audio.musicSource->IsPlaying());
}

TEST_F(AudioManagerTest, SwitchesAreStoredAndEffectsOffSilencesEverything) {
    Press("SfxButton");
    AudioManager& audio = *AudioManager::Instance();
    EXPECT_TRUE(audio.IsEfxMute());
    // The default of -1 tells a setting that was never stored from a stored 0 or 1.
    EXPECT_EQ(engine_.settings().GetInt("MuteEfx", -1), 1);
    // Counted after the switch was pressed, so a sound from that press cannot disturb the
    // comparison.
    const int before = audio.efxSource->OneShotCount();
    Press("PlayButton");
    EXPECT_EQ(audio.efxSource->OneShotCount(), before);

    // Play has left the menu, so it is shown again before its music button is pressed.
    Screens().ShowMainMenu();
    Press("MusicButton");
    EXPECT_FALSE(audio.musicSource->IsPlaying());
    EXPECT_EQ(engine_.settings().GetInt("MuteMusic", -1), 1);
    Manager().RestartGame();  // a restart asks for the game music: it stays silent
    EXPECT_FALSE(audio.musicSource->IsPlaying());
    audio.MuteMusic();  // back on: the menu music, whatever the screen
    EXPECT_EQ(audio.musicSource->clip, audio.menuMusic);
    EXPECT_TRUE(audio.musicSource->IsPlaying());
}

TEST_F(AudioManagerTest, EffectsOverlap) {
    AudioManager& audio = *AudioManager::Instance();
    const int before = audio.efxSource->OneShotCount();
    // No frame runs between the two calls, and both must count: the second adds to the first and
    // does not replace it.
    audio.PlayEffects(audio.jump);
    audio.PlayEffects(audio.hit);
    EXPECT_EQ(audio.efxSource->OneShotCount(), before + 2);
    EXPECT_EQ(audio.efxSource->LastOneShot(), audio.hit.get());
}

}  // namespace game::testing
