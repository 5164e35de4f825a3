/*
 * Turns reply text into JSON and reads single fields from it with strict type checks, reporting
 * each problem it detects as a WireFormatError. A body first passes a depth scan and then the
 * parser; the field readers work on the parsed value. They share one lookup that treats an absent
 * field and a null one alike, so each reader only decides what absence means and which type it
 * accepts.
 */
#include "platform/network/WireJson.h"

#include <charconv>

namespace platform::network {
namespace {

// Counts open brackets in one pass without recursion, so the check itself uses constant stack. It
// does not match bracket kinds or notice unclosed text; the parser that runs next refuses those.
void CheckDepth(std::string_view body) {
    int depth = 0;
    bool inText = false;
    bool escaped = false;
    for (const char c : body) {
        // Brackets inside a text are not nesting. The escape flag keeps the quote in "a\"[" from
        // ending the text early, which would make the '[' after it count as a level.
        if (inText) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inText = false;
            }
            continue;
        }
        if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxReplyDepth)
                throw WireFormatError("reply nests deeper than " + std::to_string(kMaxReplyDepth) +
                                      " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

// The pointer returned points into `object`, so it is valid only while that value lives unchanged.
// A holder that is not an object throws instead of counting as an absent field.
const nlohmann::json* Member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) throw WireFormatError("expected an object holding '" + std::string(key) + "'");
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Being marked noreturn lets the readers use the value after a failed type check has called this,
// and lets IntegerAt end without a return.
[[noreturn]] void WrongType(std::string_view key, const char* wanted) {
    throw WireFormatError("'" + std::string(key) + "' is not " + wanted);
}

}  // namespace

nlohmann::json ParseWireJson(std::string_view body) {
    CheckDepth(body);
    try {
        return nlohmann::json::parse(body);
    } catch (const nlohmann::json::exception& error) {
        // The library's exception is translated here so callers have a single error type to catch
        // for a bad reply.
        throw WireFormatError(std::string("reply is not valid JSON: ") + error.what());
    }
}

std::string TextOr(const nlohmann::json& object, std::string_view key, std::string fallback) {
    const auto* value = Member(object, key);
    if (!value) return fallback;
    if (!value->is_string()) WrongType(key, "a text");
    return value->get<std::string>();
}

bool BoolOr(const nlohmann::json& object, std::string_view key, bool fallback) {
    const auto* value = Member(object, key);
    if (!value) return fallback;
    if (!value->is_boolean()) WrongType(key, "a boolean");
    return value->get<bool>();
}

std::optional<std::int64_t> IntegerAt(const nlohmann::json& object, std::string_view key) {
    const auto* value = Member(object, key);
    if (!value) return std::nullopt;
    if (value->is_number_integer()) return value->get<std::int64_t>();
    if (value->is_number_unsigned()) {
        const auto unsignedValue = value->get<std::uint64_t>();
        if (unsignedValue <= static_cast<std::uint64_t>(INT64_MAX))
            return static_cast<std::int64_t>(unsignedValue);
    }
    WrongType(key, "a 64-bit integer");
}

std::optional<std::int64_t> IntegerOrTextAt(const nlohmann::json& object, std::string_view key) {
    const auto* value = Member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) return IntegerAt(object, key);
    const std::string& text = value->get_ref<const std::string&>();
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character it cannot use, so the end must be checked too:
    // "3600s" yields 3600 with `end` on the 's' and is refused, while "-5" passes. Leading spaces,
    // a plus sign and values beyond 64 bits are refused as well.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        WrongType(key, "a 64-bit integer");
    return number;
}

const nlohmann::json* ObjectAt(const nlohmann::json& object, std::string_view key) {
    const auto* value = Member(object, key);
    // An absent field passes through as nullptr; only a present value of another type is an error.
    if (value && !value->is_object()) WrongType(key, "an object");
    return value;
}

const nlohmann::json* ArrayAt(const nlohmann::json& object, std::string_view key) {
    const auto* value = Member(object, key);
    if (value && !value->is_array()) WrongType(key, "an array");
    return value;
}

std::string RequiredText(const nlohmann::json& object, std::string_view key) {
    const auto* value = Member(object, key);
    if (!value) throw WireFormatError("'" + std::string(key) + "' is missing");
    if (!value->is_string()) WrongType(key, "a text");
    return value->get<std::string>();
}

std::string WireText(const nlohmann::json& body) {
    try {
        return body.dump();
    } catch (const nlohmann::json::exception& error) {
        throw WireFormatError(std::string("request cannot be sent: ") + error.what());
    }
}

}  // namespace platform::network
