#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace admin {

// Fills a data folder with made-up players for a full leaderboard: backend accounts with a name, a
// picture (a PNG in the data folder's picture folder, its file:// address as the avatar) and the
// "Trophies" and "FastShot" statistics, and each player's document with coins and a time. The same
// seed makes the same names, pictures, statistics and documents (the backend picks the ids). Seeding
// again with the same seed adds no accounts: each seeded player is found again by its device id and
// its document and picture are written afresh.
class PlayerSeeder {
public:
    static constexpr int kPictureSide = 320;

    struct Player {
        std::string displayName;
        std::string deviceId;
        std::int32_t trophies = 0;
        std::int32_t fastShot = 0;
        std::int32_t coins = 0;
        std::string time;
        std::uint32_t pictureColour = 0;  // 0xRRGGBB
    };
    struct Summary {
        int players = 0;
        int created = 0;
    };

    PlayerSeeder(std::filesystem::path dataDir, std::uint64_t seed);

    // The `index`th player of this seed.
    Player Make(int index) const;
    // Throws std::runtime_error (or SqliteError) when a store or a picture cannot be written.
    Summary Seed(int count) const;

    // A fastest shot in milliseconds as the board shows it: "m:ss.cc".
    static std::string TimeText(std::int32_t milliseconds);

private:
    void WritePicture(const Player& player, const std::filesystem::path& file) const;

    std::filesystem::path dataDir_;
    std::uint64_t seed_;
};

}  // namespace admin
