#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/docdb/DocValue.h"

namespace economy {

// A player document whose fixed fields do not have the stored types (a "TotalCoin" that is not text, a
// "Trophies" that is not an integer, ...). The load that met it stops and keeps what it had.
class FirebaseDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The nine fixed fields of the player document, each named exactly as its document field. Text fields
// may hold no value, which the document stores as null (a guest has no social-network name). Fields of
// the document that are not listed here (the "Purchase" map) are read separately and never written
// through this record.
struct FirebaseData {
    std::optional<std::string> playerName;
    std::optional<std::string> UserId;
    std::optional<std::string> ImageUrl;
    std::optional<std::string> TotalCoin;
    std::int32_t Trophies = 0;
    std::int32_t LevelCompleted_easy = 0;
    std::int32_t LevelCompleted_normal = 0;
    std::int32_t LevelCompleted_hard = 0;
    std::optional<std::string> Time;

    bool operator==(const FirebaseData&) const = default;

    // The record of a new player: no coins, no trophies, levels at 0.
    static FirebaseData NewPlayer(std::optional<std::string> socialName, std::string backendId);

    // Writes all nine fields.
    platform::docdb::DocMap ToDocument() const;
    // Fills the nine fields from a document, ignoring every other field; a missing field keeps its
    // default. Throws FirebaseDataError naming the first field of the wrong type or out of range.
    static FirebaseData FromDocument(const platform::docdb::DocMap& document);
};

// The balance as the document keeps it: decimal digits, a leading minus sign at most, within the 32-bit
// signed range. Anything else is no balance.
std::optional<std::int32_t> ParseCoins(std::string_view text);

}  // namespace economy
