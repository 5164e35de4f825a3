#include "engine/audio/ChunkDecoder.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/audio/MixerChunks.h"

namespace engine {
namespace {

std::filesystem::path Sound(const std::string& name) {
    return std::filesystem::path(PILLARHOP_ASSETS_DIR) / "sounds" / (name + ".wav");
}

bool Ready(const std::future<DecodedChunk>& decoded) {
    return decoded.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The decoder is finished before the mixer closes, so nothing asked for may be dropped on the way out,
// and a file asked for afterwards still decodes. WAV files need no mixer.
TEST(ChunkDecoderTest, FinishingDecodesEverythingAskedForAndLaterFilesDecodeAtOnce) {
    ChunkDecoder decoder;
    std::vector<std::future<DecodedChunk>> decoding;
    for (const char* name : {"gameOver", "perfect", "hit", "jump", "click"})
        decoding.push_back(decoder.Decode(Sound(name)));
    decoding.push_back(decoder.Decode(Sound("missing")));
    decoder.Finish();
    for (auto& decoded : decoding) ASSERT_TRUE(Ready(decoded));
    const DecodedChunk missing = decoding.back().get();
    decoding.pop_back();
    EXPECT_EQ(missing.chunk, nullptr);
    EXPECT_FALSE(missing.error.empty());
    for (auto& decoded : decoding) {
        const DecodedChunk chunk = decoded.get();
        ASSERT_NE(chunk.chunk, nullptr) << chunk.error;
        EXPECT_GT(chunk.chunk->alen, 0u);
        FreeChunk(chunk.chunk);
    }

    std::future<DecodedChunk> late = decoder.Decode(Sound("click"));
    ASSERT_TRUE(Ready(late));
    const DecodedChunk chunk = late.get();
    ASSERT_NE(chunk.chunk, nullptr) << chunk.error;
    FreeChunk(chunk.chunk);
}

}  // namespace
}  // namespace engine
