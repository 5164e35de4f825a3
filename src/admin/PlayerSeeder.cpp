/*
 * Derives made-up players from a seed and stores them in three places under one data folder:
 * picture files, the backend database and the document store. Seeding first makes the players and
 * their pictures, because the accounts need the picture addresses. It then imports the players
 * whose device id the backend does not know, and finally signs in as each player to learn the id
 * the backend gave, which the document's name depends on. The device id, built from seed and
 * index, is what ties a later run to the same accounts.
 */
#include "admin/PlayerSeeder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "economy/FirebaseData.h"
#include "economy/PlayerDocument.h"
#include "economy/PlayerSession.h"
#include "engine/net/FileAddress.h"
#include "platform/ServiceFactory.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/backend/BackendServer.h"
#include "platform/docdb/DocumentStore.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"

namespace admin {

namespace {

// The draw is taken modulo the size of these lists, so adding, removing or reordering a name
// changes the players an existing seed makes. The 24 first and 16 family names give 384 pairs, so
// names can repeat in a large run; the device id tells such players apart.
constexpr std::array<std::string_view, 24> kFirstNames = {
    "Ava", "Ben",  "Cleo", "Dan", "Eve",  "Finn", "Gia", "Hugo", "Ines", "Jon",  "Kira", "Leo",
    "Mia", "Nico", "Omar", "Pia", "Quin", "Rosa", "Sam", "Tara", "Ugo",  "Vera", "Wes",  "Zoe"};
constexpr std::array<std::string_view, 16> kFamilyNames = {
    "Stone", "Rivers", "Hale", "Marsh", "Brook", "Frost", "Vale", "Wood",
    "Lake",  "Ash",    "Reed", "Fox",   "Gray",  "Moss",  "Lund", "Park"};
// Every this-many players is a guest who never picked a name.
constexpr int kGuestEvery = 7;
// The base of the power that spreads the coins, and a bound the amounts stay below.
constexpr std::int32_t kMostCoins = 3'000'000;

// A number from the seed and the player's place alone, the same on every machine.
class Draw {
public:
    // The index is added to the scaled seed in unsigned arithmetic, where overflow wraps by
    // definition. A player therefore has its own engine and does not depend on how many others are
    // made or in what order.
    Draw(std::uint64_t seed, int index)
        : engine_(seed * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(index)) {}
    // Takes the remainder directly because the standard fixes the output of mt19937_64 but not
    // that of its distributions, which may differ between libraries. The result runs from 0 to
    // bound - 1, and `bound` must not be zero.
    std::uint64_t Below(std::uint64_t bound) { return engine_() % bound; }

private:
    std::mt19937_64 engine_;
};

// Serves as both the device id and the picture's file name. Changing its form would make existing
// seeded accounts look missing, and the next run would import them again.
std::string PlayerKey(std::uint64_t seed, int index) {
    return "seed-" + std::to_string(seed) + "-" + std::to_string(index);
}

}  // namespace

PlayerSeeder::PlayerSeeder(std::filesystem::path dataDir, std::uint64_t seed)
    : dataDir_(std::move(dataDir)), seed_(seed) {}

// Cuts to hundredths without rounding: 61239 ms is 6123 hundredths, 61 seconds and 1 minute,
// giving "1:01.23".
std::string PlayerSeeder::TimeText(std::int32_t milliseconds) {
    const int centis = milliseconds / 10;
    const int seconds = centis / 100;
    const int minutes = seconds / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", minutes, seconds % 60, centis % 100);
    return text;
}

// The order of the draws is part of the result: one added or removed in the middle changes the
// values after it for every seed.
PlayerSeeder::Player PlayerSeeder::Make(int index) const {
    Draw draw(seed_, index);
    Player player;
    const std::uint64_t first = draw.Below(kFirstNames.size());
    const std::uint64_t family = draw.Below(kFamilyNames.size());
    // Drawn for named players as well, so that being a guest does not shift the later draws. The
    // number lies between 10000 and 99998.
    const std::uint64_t guestNumber = 10000 + draw.Below(89999);
    // With a step of 7 the guests are the indexes 6, 13, 20 and so on.
    player.displayName = index % kGuestEvery == kGuestEvery - 1
                             ? "Guest" + std::to_string(guestNumber)
                             : std::string(kFirstNames[first]) + " " + std::string(kFamilyNames[family]);
    player.deviceId = PlayerKey(seed_, index);
    player.trophies = static_cast<std::int32_t>(1 + draw.Below(400));
    // From 900 to 60899 ms, so the value on the board runs from 99100 down to 39101.
    const auto milliseconds = static_cast<std::int32_t>(900 + draw.Below(60'000));
    player.time = TimeText(milliseconds);
    // Higher is better on every board: the quickest shot has the largest value.
    player.fastShot = 100'000 - milliseconds;
    // Spread over the orders of magnitude, so the board shows plain, K and M amounts.
    const double magnitude = static_cast<double>(draw.Below(1'000'000)) / 1'000'000.0;
    // A magnitude of 0 gives 1 - 1 = 0 coins, and 0.5 gives 1732 - 1 = 1731. The magnitude stays
    // below 1, so the amount fits its 32 bits easily.
    player.coins = static_cast<std::int32_t>(std::pow(static_cast<double>(kMostCoins), magnitude)) - 1;
    // The sum is at most 0xFFFFFE, so it stays within the three colour bytes.
    player.pictureColour = static_cast<std::uint32_t>(0x404040 + draw.Below(0xBFBFBF));
    return player;
}

// A head and shoulders on a coloured ground, one pixel of border in a darker shade.
void PlayerSeeder::WritePicture(const Player& player, const std::filesystem::path& file) const {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kPictureSide, kPictureSide, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) throw std::runtime_error(std::string("cannot make a picture: ") + SDL_GetError());
    // The casts keep the low eight bits, which picks one byte out of 0xRRGGBB after the shift.
    const auto r = static_cast<Uint8>(player.pictureColour >> 16);
    const auto g = static_cast<Uint8>(player.pictureColour >> 8);
    const auto b = static_cast<Uint8>(player.pictureColour);
    const Uint32 ground = SDL_MapRGBA(surface->format, r, g, b, 255);
    const Uint32 edge = SDL_MapRGBA(surface->format, r / 2, g / 2, b / 2, 255);
    // Moves each channel three quarters of the way to white: 64 becomes 255 - 191 / 4 = 208. The
    // figure thus keeps a tint of its ground.
    const Uint32 figure =
        SDL_MapRGBA(surface->format, static_cast<Uint8>(255 - (255 - r) / 4),
                    static_cast<Uint8>(255 - (255 - g) / 4), static_cast<Uint8>(255 - (255 - b) / 4), 255);
    SDL_LockSurface(surface);
    const float side = static_cast<float>(kPictureSide);
    for (int y = 0; y < kPictureSide; ++y) {
        // Rows are found by the pitch, which counts bytes and may exceed the width of the pixels,
        // so the step is taken on a byte pointer before the cast.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                              std::ptrdiff_t{y} * surface->pitch);
        for (int x = 0; x < kPictureSide; ++x) {
            const float fx = static_cast<float>(x) / side;
            const float fy = static_cast<float>(y) / side;
            // Shapes are laid out in fractions of the side, so they scale with kPictureSide. The
            // head is a circle of radius 0.18; the shoulders are an ellipse centred on the bottom
            // edge, widened by the 0.8 factor to a half-width of 0.45.
            const bool head = std::hypot(fx - 0.5f, fy - 0.38f) < 0.18f;
            const bool shoulders = fy > 0.62f && std::hypot((fx - 0.5f) * 0.8f, fy - 1.0f) < 0.36f;
            const bool border = x == 0 || y == 0 || x == kPictureSide - 1 || y == kPictureSide - 1;
            row[x] = border ? edge : (head || shoulders ? figure : ground);
        }
    }
    SDL_UnlockSurface(surface);
    const int written = IMG_SavePNG(surface, file.string().c_str());
    // Freed before the result is tested, so the throw below does not leak the surface.
    SDL_FreeSurface(surface);
    if (written != 0) throw std::runtime_error("cannot write " + file.string() + ": " + IMG_GetError());
}

PlayerSeeder::Summary PlayerSeeder::Seed(int count) const {
    const std::filesystem::path pictures = dataDir_ / platform::ServiceFactory::kPicturesFolder;
    std::filesystem::create_directories(pictures);
    std::vector<Player> players;
    std::vector<std::string> addresses;
    for (int index = 0; index < count; ++index) {
        players.push_back(Make(index));
        const std::filesystem::path file = pictures / (players.back().deviceId + ".png");
        WritePicture(players.back(), file);
        addresses.push_back(engine::AddressOfFile(file));
    }

    platform::backend::BackendDatabase backend(dataDir_ / platform::backend::BackendServer::kFileName);
    // Maps a position in the import to a player's index: if players 0 and 2 of four are known,
    // this holds {1, 3} and import position 1 stands for player 3.
    std::vector<int> missing;
    for (int index = 0; index < count; ++index)
        if (!backend.SignInByDevice(players[static_cast<std::size_t>(index)].deviceId, false))
            missing.push_back(index);
    backend.ImportPlayers(static_cast<std::int64_t>(missing.size()), [&](std::int64_t at) {
        const auto index = static_cast<std::size_t>(missing[static_cast<std::size_t>(at)]);
        const Player& player = players[index];
        return platform::backend::BackendDatabase::ImportedPlayer{
            player.displayName,
            addresses[index],
            player.deviceId,
            {{"Trophies", player.trophies}, {"FastShot", player.fastShot}}};
    });

    platform::docdb::DocumentStore documents(dataDir_ / platform::docdb::EmbeddedDocumentDatabase::kFileName);
    for (int index = 0; index < count; ++index) {
        const auto at = static_cast<std::size_t>(index);
        const Player& player = players[at];
        // Looks up every player again, since those just imported had no account in the first pass.
        const auto account = backend.SignInByDevice(player.deviceId, false);
        if (!account) throw std::runtime_error("seeded player " + player.deviceId + " was not stored");
        const std::string playFabId = account->player.playFabId;
        // Seeding again brings a renamed or edited player back to what the seed says.
        backend.SetDisplayName(account->player.key, player.displayName);
        backend.SetAvatarUrl(account->player.key, addresses[at]);
        backend.UpdateStatistics(account->player.key,
                                 {{"Trophies", player.trophies}, {"FastShot", player.fastShot}});
        economy::FirebaseData record = economy::FirebaseData::NewPlayer(std::nullopt, playFabId);
        // The balance is kept as text in the document, the form the operator's field check expects
        // of "TotalCoin".
        record.TotalCoin = std::to_string(player.coins);
        record.Trophies = player.trophies;
        record.Time = player.time;
        const auto written =
            documents.Set(economy::PlayerDocument::kCollection,
                          economy::PlayerSession::DocumentIdFor(player.displayName, playFabId),
                          record.ToDocument(), platform::docdb::SetOptions::Overwrite);
        if (!written.Ok())
            throw std::runtime_error("cannot write the document of " + player.deviceId + ": " +
                                     written.Error().ErrorMessage);
    }
    return {count, static_cast<int>(missing.size())};
}

}  // namespace admin
