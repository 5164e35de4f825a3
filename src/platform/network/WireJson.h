#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::network {

// A reply that is not what the service's format promises: not JSON, cut short, nested absurdly deep, a
// field of the wrong type or out of range. The message says what was wrong and where.
class WireFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Nothing a service sends us nests deeper than this; deeper text is refused before it is parsed, so a
// hostile reply cannot exhaust the stack.
inline constexpr int kMaxReplyDepth = 64;

// Parses a reply body. Throws WireFormatError for anything but complete JSON within kMaxReplyDepth.
nlohmann::json ParseWireJson(std::string_view body);

// Readers of one field of a JSON object. An absent or null field gives the fallback (or nothing); a
// present field of another type, or a non-object holder, throws WireFormatError naming the key.
std::string TextOr(const nlohmann::json& object, std::string_view key, std::string fallback = {});
bool BoolOr(const nlohmann::json& object, std::string_view key, bool fallback);
std::optional<std::int64_t> IntegerAt(const nlohmann::json& object, std::string_view key);
// An integer that may also come as a decimal text (the services send 64-bit values and counts of
// seconds that way).
std::optional<std::int64_t> IntegerOrTextAt(const nlohmann::json& object, std::string_view key);
// The object or array held at `key`, or nullptr when there is none.
const nlohmann::json* ObjectAt(const nlohmann::json& object, std::string_view key);
const nlohmann::json* ArrayAt(const nlohmann::json& object, std::string_view key);
// The text that must be there.
std::string RequiredText(const nlohmann::json& object, std::string_view key);

// Serialises a request body; throws WireFormatError when a text in it is not valid UTF-8.
std::string WireText(const nlohmann::json& body);

}  // namespace platform::network
