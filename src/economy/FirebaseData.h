#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/docdb/DocValue.h"

namespace economy {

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
    // Fills the nine fields from a document, each on its own, ignoring every other field; a missing
    // field keeps its default. A field of another type (an operator's edit, an older build) is read
    // through ReadText or ReadInteger, and taken as its default when that gives nothing; each such field
    // is described in `problems`, so one bad field never costs the player the rest of the document.
    static FirebaseData FromDocument(const platform::docdb::DocMap& document,
                                     std::vector<std::string>* problems = nullptr);

    // A stored value read as a text field: text as it is, a number as its decimal text (a whole double
    // without a fraction); empty for anything else.
    static std::optional<std::string> ReadText(const platform::docdb::DocValue& value);
    // A stored value read as a 32-bit integer field: an integer, a whole double or a text of decimal
    // digits within range; empty for anything else.
    static std::optional<std::int32_t> ReadInteger(const platform::docdb::DocValue& value);
};

// The balance as the document keeps it: decimal digits, a leading minus sign at most, within the 32-bit
// signed range. Anything else is no balance.
std::optional<std::int32_t> ParseCoins(std::string_view text);

}  // namespace economy
