#include "economy/FirebaseData.h"

#include <charconv>
#include <limits>

namespace economy {

namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

DocValue TextOrNull(const std::optional<std::string>& text) { return text ? DocValue(*text) : DocValue(); }

void ReadText(const DocMap& document, const char* name, std::optional<std::string>& into) {
    auto it = document.find(name);
    if (it == document.end()) return;
    if (it->second.IsNull()) {
        into.reset();
        return;
    }
    const std::string* text = it->second.AsText();
    if (!text) {
        throw FirebaseDataError(std::string("player document field '") + name + "' is " +
                                std::string(platform::docdb::DocTypeName(it->second.GetType())) +
                                ", not text");
    }
    into = *text;
}

void ReadInt(const DocMap& document, const char* name, std::int32_t& into) {
    auto it = document.find(name);
    if (it == document.end()) return;
    const auto value = it->second.AsInteger();
    if (!value) {
        throw FirebaseDataError(std::string("player document field '") + name + "' is " +
                                std::string(platform::docdb::DocTypeName(it->second.GetType())) +
                                ", not an integer");
    }
    if (*value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        throw FirebaseDataError(std::string("player document field '") + name + "' is out of range");
    into = static_cast<std::int32_t>(*value);
}

}  // namespace

FirebaseData FirebaseData::NewPlayer(std::optional<std::string> socialName, std::string backendId) {
    FirebaseData record;
    record.playerName = std::move(socialName);
    record.UserId = std::move(backendId);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
    // GCC 12 at -O3 reports an overlapping memcpy inside libstdc++'s _M_replace for a one-character string
    // literal; source and destination are different buffers, clang and GCC at -O2 see none.
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    record.TotalCoin = "0";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    return record;
}

DocMap FirebaseData::ToDocument() const {
    return DocMap{
        {"playerName", TextOrNull(playerName)},
        {"UserId", TextOrNull(UserId)},
        {"ImageUrl", TextOrNull(ImageUrl)},
        {"TotalCoin", TextOrNull(TotalCoin)},
        {"Trophies", DocValue(Trophies)},
        {"LevelCompleted_easy", DocValue(LevelCompleted_easy)},
        {"LevelCompleted_normal", DocValue(LevelCompleted_normal)},
        {"LevelCompleted_hard", DocValue(LevelCompleted_hard)},
        {"Time", TextOrNull(Time)},
    };
}

FirebaseData FirebaseData::FromDocument(const DocMap& document) {
    FirebaseData record;
    ReadText(document, "playerName", record.playerName);
    ReadText(document, "UserId", record.UserId);
    ReadText(document, "ImageUrl", record.ImageUrl);
    ReadText(document, "TotalCoin", record.TotalCoin);
    ReadInt(document, "Trophies", record.Trophies);
    ReadInt(document, "LevelCompleted_easy", record.LevelCompleted_easy);
    ReadInt(document, "LevelCompleted_normal", record.LevelCompleted_normal);
    ReadInt(document, "LevelCompleted_hard", record.LevelCompleted_hard);
    ReadText(document, "Time", record.Time);
    return record;
}

std::optional<std::int32_t> ParseCoins(std::string_view text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, value);
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
    return value;
}

}  // namespace economy
