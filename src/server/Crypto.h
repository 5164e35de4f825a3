#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The few primitives every credential of the server is made from, all over OpenSSL: random secrets,
// their SHA-256 digests (what the database keeps instead of the secret), base64 in both alphabets and
// salted password digests.
namespace server::crypto {

// `bytes` bytes from the system's random source, raw or as lower-case hex. Throws std::runtime_error when the
// source fails, so a weak secret is never handed out.
std::string RandomBytes(std::size_t bytes);
std::string RandomHex(std::size_t bytes);
// 256 random bits in the URL-safe base64 alphabet without padding: session tickets, refresh tokens.
std::string RandomToken();

std::string Sha256Hex(std::string_view data);
std::vector<std::uint8_t> Sha256(std::string_view data);

// Compares without leaking where the first difference is.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

std::string Base64(std::string_view data);
std::string Base64Url(std::string_view data);
// Either alphabet, padded or not; false for anything else.
bool DecodeBase64(std::string_view text, std::string& out);

// PBKDF2-HMAC-SHA256 of the password with the salt, as hex.
std::string PasswordDigest(std::string_view password, std::string_view salt);

}  // namespace server::crypto
