/*
 * Checks audio sources and the audio device against a real mixer, using generated tones of known
 * length. The fixtures build a headless engine on a temporary assets folder, start clips through a
 * source or directly on the device, and compare what the engine reports with what the mixer says
 * about its channels. Parameterised tests run once with decoded music and once with streamed
 * music. Sound passes in real time while frames are run by hand, so a test sleeps to let a clip
 * end and runs a frame to let a volume change arrive. Some fixtures leave the mixer closed, to
 * follow sounds asked for before it opens.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/HeadlessEngine.h"
#include "engine/LogCapture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerLibrary.h"
#include "platform/TempDir.h"

namespace engine {
namespace {

// A mono 16-bit PCM tone of the given length, so the tests know each clip's duration.
void WriteTone(const std::filesystem::path& file, float seconds) {
    // The frame count is cut to a whole number: 0.05 s comes to 1102.5 and gives 1102 frames, or
    // 2204 bytes of samples; 3 s gives exactly 66150 frames.
    constexpr std::uint32_t kRate = 22050;
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    const std::uint32_t dataBytes = frames * 2;
    std::ofstream out(file, std::ios::binary);
    // Bytes go out in the host's own order, which matches the little-endian WAV format on a
    // little-endian host.
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes for the WAVE tag, 24 for the format
    // chunk and 8 for the data chunk's header make 36, plus the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Bytes per second, 44100 for one 2-byte sample per frame; the next two fields are the bytes
    // per frame and the bits per sample.
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // Each frame moves the sine on by 0.1 radians, about 351 Hz at this rate, and a peak of 8000
    // stays well inside the 16-bit range.
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000.0 * std::sin(i * 0.1))));
}

// Sounds of known lengths in a private assets folder, plus one broken file.
class SoundsFolder {
public:
    // The lengths serve the waits in the tests: blip would end several times over within a 200 ms
    // sleep and phrase within a 700 ms one, while the 2 and 3 s tones outlast checks made right
    // after a start.
    SoundsFolder() {
        std::filesystem::create_directories(Sounds());
        WriteTone(Sounds() / "long.wav", 3.0f);
        WriteTone(Sounds() / "music_a.wav", 2.0f);
        WriteTone(Sounds() / "music_b.wav", 2.0f);
        WriteTone(Sounds() / "blip.wav", 0.05f);
        WriteTone(Sounds() / "phrase.wav", 0.4f);
        // The file exists and begins with the right tag but holds no valid header, so it fails in
        // decoding, unlike a name that has no file at all.
        std::ofstream(Sounds() / "broken.wav", std::ios::binary) << "RIFF nonsense, not a wave at all";
    }
    std::string Path() const { return dir_.Path().string(); }

private:
    std::filesystem::path Sounds() const { return dir_.Path() / "sounds"; }
    // Built before the constructor's body runs, which is why that body can already write into it.
    platform::testing::TempDir dir_;
};

// What the mixer itself says, to check what the device told it.
const MixerLibrary& TheMixer() {
    std::string error;
    const MixerLibrary* mixer = Mixer(error);
    EXPECT_NE(mixer, nullptr) << error;
    return *mixer;
}

// An engine on those sounds whose mixer is not open yet, as before its second frame.
class AudioBeforeOpenTest : public testing::HeadlessEngine {
protected:
    // Passing sounds_ to the base works because it is static; a plain member would not be built
    // yet when the base constructor runs.
    AudioBeforeOpenTest() : HeadlessEngine(sounds_.Path()) {}

    AudioSource& MakeSource(const std::string& name) { return Create(name).AddComponent<AudioSource>(); }
    std::shared_ptr<AudioClip> Clip(const std::string& name) { return engine_.audio().LoadClip(name); }

    // Real time passes for the mixer, whatever the virtual clock says; waits until `done` or gives up.
    template <class F>
    static bool WaitFor(F done) {
        // Up to 200 sleeps of 10 ms, so it gives up after about 2 s; `done` is asked once more at
        // the end, so a condition that comes true during the last sleep still counts.
        for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }

    // Shared by all tests on these fixtures, so the tones are written once per process and not
    // once per test.
    static inline SoundsFolder sounds_;
};

// Opens the mixer before the test body, so a sound can play at once instead of waiting for the
// second frame.
class AudioSourceTest : public AudioBeforeOpenTest {
protected:
    AudioSourceTest() { engine_.audio().Open(); }
};

// One-shots are counted apart from the source's own clip: three calls give 3 asked for and 3
// sounding, with `jump` overlapping itself, while the single Play() keeps PlayCount at 1.
TEST_F(AudioSourceTest, OneShotsOverlapAndLeaveTheOwnClipPlaying) {
    AudioSource& efx = MakeSource("Effects");
    efx.clip = Clip("music_a");
    efx.loop = true;
    efx.Play();
    auto jump = Clip("long");
    auto hit = Clip("music_b");
    efx.PlayOneShot(jump);
    efx.PlayOneShot(hit);
    efx.PlayOneShot(jump);

    EXPECT_EQ(efx.OneShotCount(), 3);
    // `jump` was also the first one asked for, so this shows that the latest call counts, not the
    // latest new clip.
    EXPECT_EQ(efx.LastOneShot(), jump.get());
    EXPECT_EQ(efx.PlayingOneShots(), 3);
    EXPECT_TRUE(efx.IsPlaying());
    EXPECT_EQ(efx.PlayCount(), 1) << "one-shots are not plays of the own clip";
}

// The mixer's volume (0 to 128) on each channel sounding `clip`.
std::vector<int> VolumesOf(const AudioClip& clip) {
    // Source and one-shot channels are numbered together from 0, so one loop covers both. The -1
    // reads a volume without setting it. A clip sounding twice gives two entries and a clip not
    // sounding gives none, so comparing with a one-element vector also checks that it sounds
    // exactly once.
    std::vector<int> volumes;
    for (int channel = 0; channel < AudioDevice::kSourceChannels + AudioDevice::kOneShotChannels; ++channel)
        if (TheMixer().playing(channel) && TheMixer().getChunk(channel) == clip.chunk())
            volumes.push_back(TheMixer().volume(channel, -1));
    return volumes;
}

// A source's volume of 0 to 1 becomes the mixer's 0 to 128, so 0.5 reads as 64. The mixer is read
// after a frame has run, since that is when changes to the fields must have arrived.
TEST_F(AudioSourceTest, VolumeAndMuteReachThePlayingSoundsAtTheEndOfTheFrame) {
    AudioSource& efx = MakeSource("Effects");
    auto first = Clip("long");
    auto second = Clip("music_b");
    efx.volume = 0.5f;
    efx.PlayOneShot(first);
    RunFrames(1);
    EXPECT_EQ(VolumesOf(*first), std::vector<int>{64});

    // Started loud, then the volume goes back to where it was before the frame ends.
    efx.volume = 1.0f;
    // This sound starts at 1.0, yet the source has 0.5 both at the last frame's end and at this
    // one's. Comparing the source's volume from frame to frame would show no change and leave the
    // sound at 128; it has to come down to 64.
    efx.PlayOneShot(second);
    efx.volume = 0.5f;
    RunFrames(1);
    EXPECT_EQ(VolumesOf(*first), std::vector<int>{64});
    EXPECT_EQ(VolumesOf(*second), std::vector<int>{64});

    // Mute wins over the volume, still 0.5. The sounds stay on their channels at 0, or the vectors
    // would come back empty.
    efx.mute = true;
    RunFrames(1);
    EXPECT_EQ(VolumesOf(*first), std::vector<int>{0});
    EXPECT_EQ(VolumesOf(*second), std::vector<int>{0});
}

// Six more one-shots than the pool holds: all of them are counted as asked for, as many as the
// pool has channels are sounding, and the looping music keeps its own channel.
TEST_F(AudioSourceTest, AFullPoolGivesWayWithoutTakingASourcesOwnChannel) {
    AudioSource& music = MakeSource("Music");
    music.clip = Clip("music_a");
    music.loop = true;
    music.Play();
    AudioSource& efx = MakeSource("Effects");
    // At 3 s the clip is long enough that the first one-shots have not ended by themselves when
    // the last is asked for, so the pool is really full.
    for (int i = 0; i < AudioDevice::kOneShotChannels + 6; ++i) efx.PlayOneShot(Clip("long"));

    EXPECT_EQ(efx.OneShotCount(), AudioDevice::kOneShotChannels + 6);
    EXPECT_EQ(efx.PlayingOneShots(), AudioDevice::kOneShotChannels);
    EXPECT_TRUE(music.IsPlaying());
}

// Music may be decoded up front or streamed from its file; a source plays either the same way.
enum class Loading { Decoded, Streamed };

// Its tests run once for each way of loading. Music() is the one place where the runs differ;
// Clip() stays decoded in both.
class AudioMusicTest : public AudioSourceTest, public ::testing::WithParamInterface<Loading> {
protected:
    std::shared_ptr<AudioClip> Music(const std::string& name) {
        return GetParam() == Loading::Streamed ? engine_.audio().LoadStream(name) : Clip(name);
    }
};

// The lambda ends each test's name in Streamed or Decoded instead of an index, so a failure tells
// which run it came from.
INSTANTIATE_TEST_SUITE_P(Loadings, AudioMusicTest, ::testing::Values(Loading::Decoded, Loading::Streamed),
                         [](const auto& info) {
                             return info.param == Loading::Streamed ? std::string("Streamed")
                                                                    : std::string("Decoded");
                         });

TEST_P(AudioMusicTest, TheHeadlessMixerIsOpenAndClipsKnowTheirLength) {
    ASSERT_TRUE(engine_.audio().IsOpen());
    auto clip = Music("long");
    EXPECT_FALSE(clip->IsSilent());
    EXPECT_NEAR(clip->length(), 3.0f, 0.01f);
    // Compares the shared pointers: the second request must give the same clip object, in either
    // loading.
    EXPECT_EQ(Music("long"), clip) << "clips are cached by name";
}

TEST_P(AudioMusicTest, ALoopingClipPlaysUntilStoppedAndAShortOneEndsByItself) {
    AudioSource& music = MakeSource("Music");
    music.clip = Music("blip");
    music.loop = true;
    music.Play();
    // About four lengths of the 0.05 s clip, so a source still playing afterwards must have
    // looped.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(music.IsPlaying());
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());

    music.loop = false;
    music.Play();
    EXPECT_TRUE(WaitFor([&] { return !music.IsPlaying(); }));
    // One for each Play(); the loop's repeats and the Stop() in between add nothing.
    EXPECT_EQ(music.PlayCount(), 2);
}

TEST_P(AudioMusicTest, TheMusicSourceSwitchesClips) {
    AudioSource& music = MakeSource("Music");
    music.loop = true;
    auto menu = Music("music_a");
    auto game = Music("music_b");
    music.clip = menu;
    music.Play();
    ASSERT_TRUE(music.IsPlaying());

    music.clip = game;
    // No Stop() comes first: a Play() on a source that is already playing has to replace the old
    // clip by itself.
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(music.PlayCount(), 2);
    // The own channel now carries the new clip; the old one is no longer heard anywhere.
    EXPECT_FALSE(engine_.audio().IsSounding(*menu));
    EXPECT_TRUE(engine_.audio().IsSounding(*game));

    // No frame runs before the check, so the silence has to come from the SetActive() call itself.
    music.gameObject().SetActive(false);
    EXPECT_FALSE(music.IsPlaying()) << "a deactivated source falls silent";
}

// A paused clip is held where it was, however long the pause lasts, and goes on from there: it neither
// ends under the pause nor starts again.
TEST_P(AudioMusicTest, APausedClipHoldsItsPlaceAndGoesOnFromIt) {
    AudioSource& music = MakeSource("Music");
    music.clip = Music("phrase");
    music.Play();
    music.Pause();
    // Paused and playing are not opposites: until it is resumed or stopped, a paused source reads
    // as both.
    EXPECT_TRUE(music.IsPaused());
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_TRUE(music.IsPlaying()) << "the 0.4 s clip did not run out while paused";

    music.UnPause();
    EXPECT_FALSE(music.IsPaused());
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_TRUE(WaitFor([&] { return !music.IsPlaying(); })) << "and plays its rest to the end";
    // Going on after a pause is still the same play, so the count stays at 1.
    EXPECT_EQ(music.PlayCount(), 1);

    music.Play();
    music.Pause();
    music.Stop();
    EXPECT_FALSE(music.IsPaused()) << "a stop ends the pause";
}

// The mixer's own volume (0 to 128) for what `voice` plays.
int MixerVolumeOf(const AudioClip& clip, const AudioDevice::Voice& voice) {
    // Streams play on the mixer's single music track, which has a volume of its own and no channel
    // number; the voice's channel matters for decoded clips alone. Passing -1 reads the volume
    // without changing it.
    return clip.stream() ? TheMixer().volumeMusic(-1) : TheMixer().volume(voice.channel, -1);
}

// Drives the device without a source: AcquireChannel() picks the channel, Play() returns a voice,
// and the later calls name the sound by that voice. A start volume of 0.5 reads as 64 on the
// mixer.
TEST_P(AudioMusicTest, MusicPausedForAnAdvertHoldsItsPlaceAndGoesOnWhenResumed) {
    AudioDevice& device = engine_.audio();
    auto music = Music("long");
    const AudioDevice::Voice voice = device.Play(*music, device.AcquireChannel(), true, 0.5f);
    ASSERT_TRUE(device.IsPlaying(voice));
    EXPECT_EQ(MixerVolumeOf(*music, voice), 64);
    device.Pause(voice);
    EXPECT_TRUE(device.IsPaused(voice));
    EXPECT_TRUE(device.IsPlaying(voice)) << "a paused voice is still the one playing";
    // Volume changes on a voice reach the mixer at once, with no frame run, even under a pause:
    // 0.0 reads as 0, and the 1.0 set before the resume reads as 128 after it.
    device.SetVolume(voice, 0.0f);
    EXPECT_EQ(MixerVolumeOf(*music, voice), 0) << "muted while paused";
    device.SetVolume(voice, 1.0f);
    device.Resume(voice);
    EXPECT_FALSE(device.IsPaused(voice));
    EXPECT_TRUE(device.IsSounding(*music));
    EXPECT_EQ(MixerVolumeOf(*music, voice), 128);
    device.Halt(voice);
    EXPECT_FALSE(device.IsPlaying(voice));
    EXPECT_FALSE(device.IsPaused(voice));
}

// The effects are decoded in both runs, so they sound beside the music track in one and share the
// mixer's channels with the music in the other. The two frames run the engine's own update over
// the sounds, which must not end any of them.
TEST_P(AudioMusicTest, EffectsOverlapTheMusicAndKeepItPlaying) {
    AudioSource& music = MakeSource("Music");
    music.clip = Music("music_a");
    music.loop = true;
    music.Play();
    AudioSource& efx = MakeSource("Effects");
    efx.PlayOneShot(Clip("long"));
    efx.PlayOneShot(Clip("music_b"));
    RunFrames(2);
    EXPECT_EQ(efx.PlayingOneShots(), 2);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_TRUE(engine_.audio().IsSounding(*music.clip));
}

// The mixer has one music track, so starting the second stream takes it from the first, which must
// then read as stopped although nobody called its Stop(). Decoded clips have channels of their
// own, which is why this runs on streams alone.
TEST_F(AudioSourceTest, AStreamTakenOverByAnotherSourceStopsForTheFirst) {
    AudioSource& first = MakeSource("First");
    first.clip = engine_.audio().LoadStream("music_a");
    first.loop = true;
    first.Play();
    AudioSource& second = MakeSource("Second");
    second.clip = engine_.audio().LoadStream("music_b");
    second.loop = true;
    second.Play();
    EXPECT_FALSE(first.IsPlaying());
    EXPECT_FALSE(engine_.audio().IsSounding(*first.clip));
    EXPECT_TRUE(second.IsPlaying());
    first.Stop();
    EXPECT_TRUE(second.IsPlaying()) << "stopping a stream that was taken over leaves the new one alone";
}

TEST_P(AudioMusicTest, MissingAndBrokenFilesGiveSilentClipsAndOneLogLineEach) {
    // Has to exist before the first load, or the lines logged by the failures would be missed.
    testing::LogCapture log;
    auto missing = Music("no_such_sound");
    auto broken = Music("broken");
    // Asked for a second time: the counts of 1 below show that a failure is remembered and not
    // logged again.
    Music("no_such_sound");
    Music("broken");
    EXPECT_TRUE(missing->IsSilent());
    EXPECT_TRUE(broken->IsSilent());
    EXPECT_EQ(missing->name(), "no_such_sound");
    EXPECT_EQ(log.CountContaining("no_such_sound"), 1);
    EXPECT_EQ(log.CountContaining("broken.wav"), 1);

    // The game goes on: a silent clip is counted and plays nothing; a silent loop still reads as on.
    AudioSource& source = MakeSource("Source");
    source.PlayOneShot(missing);
    EXPECT_EQ(source.OneShotCount(), 1);
    EXPECT_EQ(source.PlayingOneShots(), 0);
    source.clip = broken;
    source.loop = true;
    source.Play();
    // The clip has no sound that could keep a channel busy, yet the loop reads as on until Stop().
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

// The check between the two frames matters: a mixer opened one frame too early would pass the last
// check as well.
TEST_F(AudioBeforeOpenTest, TheEngineOpensTheMixerAsItsSecondFrameBegins) {
    RunFrames(1);
    EXPECT_FALSE(engine_.audio().IsOpen());
    RunFrames(1);
    EXPECT_TRUE(engine_.audio().IsOpen());
}

// The lines are counted after both the request and Open(), so a failure reported at each of the
// two would give 2.
TEST_F(AudioBeforeOpenTest, MissingAndBrokenStreamsAskedForBeforeTheMixerOpensAreLoggedOnceEach) {
    testing::LogCapture log;
    auto missing = engine_.audio().LoadStream("no_such_sound");
    auto broken = engine_.audio().LoadStream("broken");
    engine_.audio().Open();
    EXPECT_TRUE(missing->IsSilent());
    EXPECT_TRUE(broken->IsSilent());
    EXPECT_EQ(log.CountContaining("no_such_sound"), 1);
    EXPECT_EQ(log.CountContaining("broken.wav"), 1);
}

// Unlike a Play() before the opening, a one-shot does not wait: PlayOneShot() opens the mixer
// itself, and the effect is sounding when the call returns.
TEST_F(AudioBeforeOpenTest, AOneShotOpensTheMixerAtOnce) {
    AudioSource& efx = MakeSource("Effects");
    efx.PlayOneShot(Clip("long"));
    EXPECT_TRUE(engine_.audio().IsOpen());
    EXPECT_EQ(efx.PlayingOneShots(), 1);
}

// The same two loadings as AudioMusicTest, on the fixture that leaves the mixer closed.
class MusicBeforeOpenTest : public AudioBeforeOpenTest, public ::testing::WithParamInterface<Loading> {
protected:
    std::shared_ptr<AudioClip> Music(const std::string& name) {
        return GetParam() == Loading::Streamed ? engine_.audio().LoadStream(name) : Clip(name);
    }
};

INSTANTIATE_TEST_SUITE_P(Loadings, MusicBeforeOpenTest,
                         ::testing::Values(Loading::Decoded, Loading::Streamed), [](const auto& info) {
                             return info.param == Loading::Streamed ? std::string("Streamed")
                                                                    : std::string("Decoded");
                         });

// The menu's music starts while the first frame is built: it waits for the mixer, reads as playing
// meanwhile, and sounds as it was left (paused, at its volume) once the mixer opens; a start stopped in
// the meantime never sounds.
TEST_P(MusicBeforeOpenTest, AStartBeforeTheMixerOpensSoundsAsItWasLeftOnceItOpens) {
    AudioDevice& device = engine_.audio();
    auto music = Music("long");
    // Handed out while the mixer is closed; until Open(), calls on this voice change a start that
    // is waiting, not a sound on the mixer.
    const AudioDevice::Voice voice = device.Play(*music, device.AcquireChannel(), true, 1.0f);
    // Replaces the 1.0 given to Play(), so the mixer must come up at 64 and not at 128.
    device.SetVolume(voice, 0.5f);
    device.Pause(voice);
    AudioSource& jingle = MakeSource("Jingle");
    jingle.clip = Clip("phrase");
    jingle.Play();
    jingle.Stop();
    // Guards the premise: had a call above opened the mixer, the checks below would say nothing
    // about waiting.
    ASSERT_FALSE(device.IsOpen());
    EXPECT_TRUE(device.IsPlaying(voice));
    EXPECT_TRUE(device.IsPaused(voice));
    // Waiting starts count as sounding too: true for the paused music, false for the jingle
    // stopped before the opening.
    EXPECT_TRUE(device.IsSounding(*music));
    EXPECT_FALSE(device.IsSounding(*jingle.clip));

    device.Open();
    ASSERT_TRUE(device.IsOpen());
    EXPECT_TRUE(device.IsPlaying(voice)) << "the voice handed out before is the one on the mixer";
    EXPECT_TRUE(device.IsPaused(voice));
    EXPECT_EQ(MixerVolumeOf(*music, voice), 64);
    EXPECT_FALSE(device.IsSounding(*jingle.clip));
    device.Resume(voice);
    EXPECT_FALSE(device.IsPaused(voice));
    EXPECT_TRUE(device.IsSounding(*music));
    EXPECT_NEAR(music->length(), 3.0f, 0.01f);
}

// No device to open: what waited for the mixer is dropped, the music goes silent, and one line says so.
TEST(AudioDeviceTest, WithoutADeviceWhatWaitedFallsSilent) {
    // SDL reads this variable when its audio starts, so it is set before Open(); the 1 overwrites
    // a value already there.
    SDL_setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    {
        // The block ends the device and the log capture before the driver is changed again for
        // later tests.
        testing::LogCapture log;
        EngineOptions options;
        options.headless = false;  // which keeps the driver asked for
        AudioDevice device(options);
        auto music = device.LoadStream("menu_music");
        const AudioDevice::Voice voice = device.Play(*music, device.AcquireChannel(), true, 1.0f);
        EXPECT_TRUE(device.IsPlaying(voice));

        device.Open();
        EXPECT_TRUE(device.IsSilent());
        EXPECT_FALSE(device.IsPlaying(voice));
        EXPECT_TRUE(music->IsSilent());
        // A start after the failed opening still returns a voice that can be asked about; it just
        // does not play.
        EXPECT_FALSE(device.IsPlaying(device.Play(*device.LoadClip("jump"), -1, false, 1.0f)));
        EXPECT_EQ(log.CountContaining("runs silent"), 1);
    }
    // The dummy driver needs no sound hardware. Left as it was, the unknown driver could reach
    // later tests in this process.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Sets no assets folder, so the names are looked up in the default one and not among the generated
// tones. Effects are loaded decoded and music as streams, and SCOPED_TRACE puts the name into a
// failure, which the loops would otherwise hide.
TEST(AudioDeviceTest, TheGamesOwnSoundsDecode) {
    EngineOptions options;
    options.headless = true;
    AudioDevice device(options);
    device.Open();
    ASSERT_TRUE(device.IsOpen());
    for (const char* name : {"jump", "hit", "perfect", "gameOver", "click"}) {
        SCOPED_TRACE(name);
        auto clip = device.LoadClip(name);
        EXPECT_FALSE(clip->IsSilent());
        EXPECT_GT(clip->length(), 0.0f);
    }
    for (const char* name : {"menu_music", "game_music"}) {
        SCOPED_TRACE(name);
        auto music = device.LoadStream(name);
        EXPECT_FALSE(music->IsSilent());
        EXPECT_GT(music->length(), 0.0f);
    }
}

}  // namespace
}  // namespace engine
