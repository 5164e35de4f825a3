/*
 * Decodes the sound track of bundled clips to 16-bit samples and checks format, length and
 * loudness for several output formats. It also separates a valid clip without sound, which gives
 * no samples, from bytes that are no clip, which throw.
 */
#include "engine/video/ClipSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/video/VideoDecoder.h"

namespace engine {
namespace {

// A file that cannot be opened gives an empty vector, which Decode refuses with a VideoError, so a
// missing asset fails the test.
std::vector<std::uint8_t> Asset(const std::string& name) {
    std::ifstream file(std::string(PILLARHOP_ASSETS_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Root mean square, summed in double because a few squared 16-bit samples would overflow an int.
// Samples 3 and -4 give the root of 25 / 2, about 3.5. No samples count as silence, which avoids
// dividing by zero.
double Rms(const std::vector<std::int16_t>& samples) {
    double sum = 0.0;
    for (const std::int16_t s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

struct Format {
    int rate;
    int channels;
};

class ClipSoundFormats : public ::testing::TestWithParam<Format> {};

TEST_P(ClipSoundFormats, AnAdvertsTrackComesOutWholeInTheMixersFormat) {
    const ClipSound sound =
        ClipSound::Decode(Asset("ads/sky_stack.mp4"), GetParam().rate, GetParam().channels);
    EXPECT_EQ(sound.rate, GetParam().rate);
    EXPECT_EQ(sound.channels, GetParam().channels);
    // A stereo track must end on a complete left and right pair; for mono this holds trivially.
    EXPECT_EQ(sound.samples.size() % static_cast<std::size_t>(GetParam().channels), 0u);
    EXPECT_NEAR(sound.Seconds(), 8.0, 0.1);
    EXPECT_GT(Rms(sound.samples), 1000.0) << "the jingle is heard";
}

INSTANTIATE_TEST_SUITE_P(Mixers, ClipSoundFormats,
                         ::testing::Values(Format{44100, 2}, Format{48000, 2}, Format{22050, 1}));

TEST(ClipSoundTest, AClipWithoutSoundHasNoSamples) {
    EXPECT_TRUE(ClipSound::Decode(Asset("clips/promo_1.mp4"), 44100, 2).samples.empty());
}

TEST(ClipSoundTest, BytesThatAreNoClipAreRefused) {
    EXPECT_THROW(ClipSound::Decode(std::vector<std::uint8_t>(4096, 0x5a), 44100, 2), VideoError);
    EXPECT_THROW(ClipSound::Decode({}, 44100, 2), VideoError);
}

}  // namespace
}  // namespace engine
