#include "economy/PlayerSession.h"

#include <cstddef>

#include "engine/core/Log.h"

namespace economy {

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes there are not one (a stray
// continuation byte, a cut-off sequence, an overlong form, a surrogate, a code point past U+10FFFF).
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

void AppendEscaped(std::string& out, unsigned char byte) {
    constexpr const char* kHex = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

// A display name as the name part of a document id. The cloud database refuses ids with "/" (it would
// read as a path), with control characters or with bytes that are not UTF-8; those bytes are written as
// "%" and two hex digits. A "%" that would then read as such an escape is escaped too, so two names never
// share an id, while every name the database accepted before keeps the id its document is stored under.
std::string EscapeName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const char c = name[at];
        const auto byte = static_cast<unsigned char>(c);
        const bool readsAsEscape =
            c == '%' && at + 2 < name.size() && IsHexDigit(name[at + 1]) && IsHexDigit(name[at + 2]);
        if (c == '/' || byte < 0x20 || byte == 0x7F || readsAsEscape) {
            AppendEscaped(out, byte);
            ++at;
            continue;
        }
        const std::size_t length = Utf8SequenceAt(name, at);
        if (length == 0) {
            AppendEscaped(out, byte);
            ++at;
            continue;
        }
        out.append(name, at, length);
        at += length;
    }
    return out;
}

}  // namespace

std::string PlayerSession::DocumentIdFor(const std::string& playerName, const std::string& playFabId) {
    return EscapeName(playerName) + "_" + playFabId;
}

void PlayerSession::Begin(const std::string& playFabId, const std::string& playerName, bool returning) {
    if (playFabId.empty() || playerName.empty()) {
        engine::LogError("a session needs the player's backend id and display name; none begun");
        return;
    }
    playFabId_ = playFabId;
    playerName_ = playerName;
    documentId_ = DocumentIdFor(playerName, playFabId);
    returning_ = returning;
}

void PlayerSession::Renamed(const std::string& playerName) {
    if (!Active() || playerName.empty()) return;
    playerName_ = playerName;
    documentId_ = DocumentIdFor(playerName, playFabId_);
}

void PlayerSession::End() { *this = PlayerSession(); }

}  // namespace economy
