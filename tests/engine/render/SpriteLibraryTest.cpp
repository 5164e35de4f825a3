#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/LogCapture.h"
#include "engine/core/Engine.h"
#include "engine/render/DrawnEngine.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"

namespace engine::testing {
namespace {

// An assets folder of its own: a manifest naming a file that is not there, a corrupt PNG, an entry with
// a bad pivot, and a good file with no entry.
class AssetsFolder {
public:
    AssetsFolder()
        : root_(std::filesystem::temp_directory_path() /
                ("pillarhop_sprites_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root_ / "sprites");
        std::ofstream(root_ / "sprites" / "manifest.json") << R"({
            "gone": {"file": "gone.png", "ppu": 100, "pivot": [0.5, 0.5], "border": [0, 0, 0, 0]},
            "corrupt": {"file": "corrupt.png"},
            "badpivot": {"file": "corrupt.png", "pivot": "middle"}
        })";
        std::ofstream(root_ / "sprites" / "corrupt.png") << "not a picture";
    }
    ~AssetsFolder() { std::filesystem::remove_all(root_); }
    std::string Path() const { return root_.string(); }
    std::filesystem::path Sprites() const { return root_ / "sprites"; }

private:
    std::filesystem::path root_;
};

// The folder is a base so that it exists before the engine is built on it.
struct WithAssetsFolder {
    AssetsFolder folder;
};

class SpriteLibraryTest : private WithAssetsFolder, public DrawnEngine {
protected:
    SpriteLibraryTest() : DrawnEngine(folder.Path()) {}
    AssetsFolder& Folder() { return folder; }
};

TEST_F(SpriteLibraryTest, EachBrokenSpriteIsLoggedOnceAndDrawnAsAChecker) {
    LogCapture log;
    for (const std::string name : {"gone", "corrupt", "badpivot", "nowhere"}) {
        auto sprite = Render().LoadSprite(name);
        ASSERT_TRUE(sprite) << name;
        EXPECT_TRUE(sprite->fallback) << name;
        EXPECT_EQ(sprite->name, name);
        EXPECT_FLOAT_EQ(sprite->WorldSize().x, 0.64f);
        EXPECT_EQ(Render().LoadSprite(name), sprite) << name;
    }
    EXPECT_EQ(log.CountContaining("gone.png"), 1);
    EXPECT_EQ(log.CountContaining("corrupt.png"), 1);
    EXPECT_EQ(log.CountContaining("\"badpivot\""), 1);
    EXPECT_EQ(log.CountContaining("nowhere.png"), 1);

    MakeCamera();
    GameObject& object = engine_.scene().CreateObject("Missing");
    object.AddComponent<SpriteRenderer>().sprite = Render().LoadSprite("gone");
    Draw();
    const auto magenta = [](Pixel p) { return p.r > 200 && p.g < 40 && p.b > 200; };
    // Roughly half of a 0.64-unit square (about 20 x 20 pixels) is magenta, all of it in the middle; how
    // many pixels stay pure magenta after scaling the 8-pixel cells down depends on the sampling.
    EXPECT_NEAR(Count(0, 0, kWidth, kHeight, magenta), 200, 90);
    EXPECT_EQ(Count(70, 140, 110, 180, magenta), Count(0, 0, kWidth, kHeight, magenta));
}

TEST_F(SpriteLibraryTest, GoodFileWithoutAnEntryLoadsWithDefaults) {
    const std::uint8_t rgba[4 * 4 * 4] = {};
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), 4, 4, 32, 16,
                                                              SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(surface);
    ASSERT_EQ(IMG_SavePNG(surface, (Folder().Sprites() / "plain.png").string().c_str()), 0);
    SDL_FreeSurface(surface);
    auto sprite = Render().LoadSprite("plain");
    EXPECT_FALSE(sprite->fallback);
    EXPECT_EQ(sprite->rect.width, 4);
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit, 100.0f);
}

// A PNG is decoded when first drawn: the size comes from its header at load, the pixels at the first draw,
// and a body that turns out broken then is logged once and drawn as a checker of the same size.
TEST_F(SpriteLibraryTest, APictureIsDecodedWhenFirstDrawn) {
    for (const bool bodyBroken : {false, true}) {
        SCOPED_TRACE(bodyBroken ? "body broken after loading" : "whole file");
        const std::string name = bodyBroken ? "spoilt" : "green";
        const std::filesystem::path file = Folder().Sprites() / (name + ".png");
        std::vector<std::uint8_t> rgba(std::size_t{32} * 32 * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i + 1] = 255;
            rgba[i + 3] = 255;
        }
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), 32, 32, 32, 32 * 4, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(surface);
        ASSERT_EQ(IMG_SavePNG(surface, file.string().c_str()), 0);
        SDL_FreeSurface(surface);

        LogCapture log;
        auto sprite = Render().LoadSprite(name);
        EXPECT_FALSE(sprite->fallback);
        EXPECT_EQ(sprite->rect.width, 32);
        EXPECT_EQ(sprite->rect.height, 32);
        // The header stays, the rest is lost before anything draws it.
        if (bodyBroken) std::filesystem::resize_file(file, 40);
        MakeCamera();
        GameObject& object = engine_.scene().CreateObject(name);
        object.AddComponent<SpriteRenderer>().sprite = sprite;
        Draw();
        const auto green = [](Pixel p) { return p.g > 200 && p.r < 40 && p.b < 40; };
        const auto magenta = [](Pixel p) { return p.r > 200 && p.g < 40 && p.b > 200; };
        // 0.32 units of a 10-unit-high view across 320 pixels: about 10 x 10 pixels in the middle.
        EXPECT_GT(Count(0, 0, kWidth, kHeight, bodyBroken ? magenta : green), 20);
        EXPECT_EQ(Count(0, 0, kWidth, kHeight, bodyBroken ? green : magenta), 0);
        Draw();
        EXPECT_EQ(log.CountContaining("cannot decode " + file.string()), bodyBroken ? 1 : 0);
        engine_.scene().Destroy(object);
        engine_.scene().Destroy(engine_.mainCamera->gameObject());
        RunFrames(1);
    }
}

TEST(SpriteLibraryManifest, UnreadableManifestStillLoadsFilesByName) {
    AssetsFolder folder;
    std::ofstream(folder.Sprites() / "manifest.json", std::ios::trunc) << "{ broken";
    LogCapture log;
    EngineOptions options;
    options.width = 90;
    options.height = 160;
    options.assetsDir = folder.Path();
    Engine engine(options);
    auto sprite = engine.render().LoadSprite("gone");
    EXPECT_TRUE(sprite->fallback);
    EXPECT_EQ(log.CountContaining("manifest.json"), 1);
}

}  // namespace
}  // namespace engine::testing
