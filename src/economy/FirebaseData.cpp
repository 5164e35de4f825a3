/*
 * Converts the player's record to and from the document map, and reads single stored values for
 * other code such as the coin ledger. Writing is strict, with one fixed type for each field, while
 * reading accepts numbers stored as text and text stored as numbers. A value that cannot be used
 * becomes empty or 0 instead of failing the whole read, and a note goes to the caller's problem
 * list if one was given.
 */
#include "economy/FirebaseData.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace economy {

namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

// An absent text is written as null, so its field still exists in the document; ReadTextField
// turns null back into absent.
DocValue TextOrNull(const std::optional<std::string>& text) { return text ? DocValue(*text) : DocValue(); }

// Whether a double holds a whole number that a 64-bit integer can hold exactly.
std::optional<std::int64_t> WholeNumber(double value) {
    constexpr double kLimit = 9007199254740992.0;  // 2^53: every whole double up to here is exact
    // Tested before the cast, which is undefined for a double outside the integer's range. 12.0
    // gives 12, while 12.5, infinity and NaN give nothing.
    if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > kLimit) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::string TypeOf(const DocValue& value) {
    return std::string(platform::docdb::DocTypeName(value.GetType()));
}

void Note(std::vector<std::string>* problems, std::string problem) {
    if (problems) problems->push_back(std::move(problem));
}

void ReadTextField(const DocMap& document, const char* name, std::optional<std::string>& into,
                   std::vector<std::string>* problems) {
    auto it = document.find(name);
    // A missing field keeps the record's default and is not reported; nor is a null below.
    if (it == document.end()) return;
    const DocValue& stored = it->second;
    if (stored.IsNull()) {
        into.reset();
        return;
    }
    into = FirebaseData::ReadText(stored);
    // Only a value stored as text passes silently. The number 250 is read as "250" but still
    // noted, and NaN is noted and leaves the field empty.
    if (stored.AsText()) return;
    const std::string field = std::string("field '") + name + "' is " + TypeOf(stored);
    Note(problems,
         into ? field + ", read as the text \"" + *into + "\"" : field + ", not text; taken as empty");
}

void ReadIntegerField(const DocMap& document, const char* name, std::int32_t& into,
                      std::vector<std::string>* problems) {
    auto it = document.find(name);
    if (it == document.end()) return;
    const DocValue& stored = it->second;
    const auto value = FirebaseData::ReadInteger(stored);
    into = value.value_or(0);
    // Tells two failures apart: an integer without a result, such as 3000000000, was outside 32
    // bits, while anything else has the wrong type. Unlike in a text field, null is noted here and
    // gives 0.
    const bool integer = stored.AsInteger().has_value();
    if (integer && value) return;
    const std::string field =
        std::string("field '") + name + "' is " + (integer ? std::string("out of range") : TypeOf(stored));
    Note(problems,
         value ? field + ", read as " + std::to_string(*value) : field + ", not an integer; taken as 0");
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
    // Must be a number from the start: CoinLedger answers NotANumber for a null balance, and the
    // player could then neither earn nor spend.
    record.TotalCoin = "0";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    return record;
}

// The keys must match those in FromDocument. CoinLedger's list of paid showings is not part of the
// record, so a round trip through it does not carry that list.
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

FirebaseData FirebaseData::FromDocument(const DocMap& document, std::vector<std::string>* problems) {
    FirebaseData record;
    ReadTextField(document, "playerName", record.playerName, problems);
    ReadTextField(document, "UserId", record.UserId, problems);
    ReadTextField(document, "ImageUrl", record.ImageUrl, problems);
    ReadTextField(document, "TotalCoin", record.TotalCoin, problems);
    ReadIntegerField(document, "Trophies", record.Trophies, problems);
    ReadIntegerField(document, "LevelCompleted_easy", record.LevelCompleted_easy, problems);
    ReadIntegerField(document, "LevelCompleted_normal", record.LevelCompleted_normal, problems);
    ReadIntegerField(document, "LevelCompleted_hard", record.LevelCompleted_hard, problems);
    ReadTextField(document, "Time", record.Time, problems);
    return record;
}

std::optional<std::string> FirebaseData::ReadText(const DocValue& value) {
    if (const std::string* text = value.AsText()) return *text;
    if (const auto integer = value.AsInteger()) return std::to_string(*integer);
    if (const auto number = value.AsDouble()) {
        // Whole doubles are printed as integers, so 250.0 becomes "250", which ParseCoins accepts;
        // std::to_string on the double would give "250.000000", which it refuses. Fractions keep
        // their JSON form, and ParseCoins refuses them.
        if (const auto whole = WholeNumber(*number)) return std::to_string(*whole);
        if (std::isfinite(*number)) return value.ToJson().dump();
    }
    return std::nullopt;
}

std::optional<std::int32_t> FirebaseData::ReadInteger(const DocValue& value) {
    std::optional<std::int64_t> wide = value.AsInteger();
    if (const auto number = value.AsDouble()) wide = WholeNumber(*number);
    // Text skips the range check below because ParseCoins parses straight into 32 bits and refuses
    // what does not fit.
    if (const std::string* text = value.AsText()) return ParseCoins(*text);
    if (!wide || *wide < std::numeric_limits<std::int32_t>::min() ||
        *wide > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*wide);
}

std::optional<std::int32_t> ParseCoins(std::string_view text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, value);
    // The whole text has to be the number: "-5" and "007" are read, but "12a", "12 ", " 12", "+5"
    // and "2147483648" are not. from_chars ignores the locale, so the result is the same on every
    // device.
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
    return value;
}

}  // namespace economy
