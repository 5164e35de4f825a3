/*
 * Checks a player document against a table that pairs a field name with a predicate and the words
 * describing its type. The check walks the table rather than the document, and the first misfit
 * ends the walk with the message.
 */
#include "admin/PlayerFieldTypes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

namespace admin {

namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

// Tests that text is there, not what it holds, so an empty string fits too.
bool TextOrNull(const DocValue& value) { return value.IsNull() || value.AsText(); }

// The range is tested before any narrowing: 2147483647 fits, 2147483648 does not.
bool Int32(const DocValue& value) {
    const auto integer = value.AsInteger();
    return integer && *integer >= std::numeric_limits<std::int32_t>::min() &&
           *integer <= std::numeric_limits<std::int32_t>::max();
}

// The balance as the game keeps it: decimal digits, a leading minus sign at most, within 32 bits.
bool CoinText(const DocValue& value) {
    const std::string* text = value.AsText();
    if (!text || text->empty()) return false;
    std::int32_t parsed = 0;
    const char* end = text->data() + text->size();
    const auto result = std::from_chars(text->data(), end, parsed);
    // The number must reach the end of the text: "250 " stops at the blank, "+5" fails at its sign
    // and "2147483648" is reported out of range.
    return result.ec == std::errc() && result.ptr == end;
}

// {"Cube": {"Cube01": {...}, ...}}: each owned bottle is a map of how it was obtained.
bool Bottles(const DocValue& value) {
    const DocMap* modes = value.AsMap();
    if (!modes) return false;
    for (const auto& [mode, items] : *modes) {
        if (!items.AsMap()) return false;
        for (const auto& [item, how] : *items.AsMap())
            if (!how.AsMap()) return false;
    }
    // An empty map, or a mode with no items, reaches this point and fits.
    return true;
}

// The advert showings already paid: a list of their ids.
bool TextList(const DocValue& value) {
    // An empty list fits, since all_of holds when there is nothing to test.
    const auto* items = value.AsArray();
    return items &&
           std::all_of(items->begin(), items->end(), [](const DocValue& item) { return item.AsText(); });
}

struct Rule {
    const char* field;
    std::function<bool(const DocValue&)> fits;
    const char* type;
};

// When several fields are wrong, the earliest row here is the one reported.
const Rule kRules[] = {
    {"playerName", TextOrNull, "text or null"},
    {"UserId", TextOrNull, "text or null"},
    {"ImageUrl", TextOrNull, "text or null"},
    {"TotalCoin", CoinText, "text holding a whole number (\"250\")"},
    {"Trophies", Int32, "an integer"},
    {"LevelCompleted_easy", Int32, "an integer"},
    {"LevelCompleted_normal", Int32, "an integer"},
    {"LevelCompleted_hard", Int32, "an integer"},
    {"Time", TextOrNull, "text or null"},
    {"AdRewards", TextList, "a list of texts (showing ids)"},
    {"Purchase", Bottles, "a map of bottles ({\"Cube\": {\"Cube01\": {...}}})"},
};

}  // namespace

std::string PlayerFieldTypes::Check(const DocMap& data) {
    for (const Rule& rule : kRules) {
        auto it = data.find(rule.field);
        // An absent field is no fault, which lets a merge carry just the fields it changes.
        if (it == data.end() || rule.fits(it->second)) continue;
        return std::string("\"") + rule.field + "\" must be " + rule.type + ", not " +
               it->second.ToJson().dump();
    }
    return {};
}

}  // namespace admin
