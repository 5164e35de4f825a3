/*
 * Makes the server's random secrets and digests with OpenSSL and turns bytes into text as hex or
 * base64. The random functions build on RandomBytes, and both base64 encoders share one routine
 * that differs by alphabet and padding. The decoder is written to accept exactly one spelling of
 * the final character, so a value has no second form there. OpenSSL failures that are checked
 * surface as std::runtime_error.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace server::crypto {
namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// The round count is part of the result: changing it gives the same password and salt a different
// digest, so digests made before would no longer match.
constexpr int kPasswordRounds = 100000;

std::string Hex(const unsigned char* data, std::size_t size) {
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += kHex[data[i] >> 4];
        text += kHex[data[i] & 0xf];
    }
    return text;
}

// Three bytes become four characters of six bits each. The casts to unsigned char keep bytes above
// 0x7f from being sign-extended into their neighbours' bits.
std::string Encode(std::string_view data, const char* alphabet, bool pad) {
    std::string text;
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const auto n = (static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << 16) |
                       (static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8) |
                       static_cast<unsigned char>(data[i + 2]);
        text += alphabet[(n >> 18) & 63];
        text += alphabet[(n >> 12) & 63];
        text += alphabet[(n >> 6) & 63];
        text += alphabet[n & 63];
    }
    // One byte left over gives two characters and two give three, the missing low bits being zero:
    // "Ma" becomes "TWE", or "TWE=" with padding.
    const std::size_t rest = data.size() - i;
    if (rest > 0) {
        std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << 16;
        if (rest == 2) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8;
        text += alphabet[(n >> 18) & 63];
        text += alphabet[(n >> 12) & 63];
        if (rest == 2) text += alphabet[(n >> 6) & 63];
        if (pad) text += rest == 2 ? "=" : "==";
    }
    return text;
}

// Values of both alphabets are accepted, even mixed in one text; -1 marks a character outside
// them.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

}  // namespace

std::string RandomBytes(std::size_t bytes) {
    std::string data(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("the system's random source failed");
    }
    return data;
}

std::string RandomHex(std::size_t bytes) {
    const std::string data = RandomBytes(bytes);
    return Hex(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

std::string RandomToken() { return Base64Url(RandomBytes(32)); }

std::vector<std::uint8_t> Sha256(std::string_view data) {
    std::vector<std::uint8_t> digest(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
    return digest;
}

std::string Sha256Hex(std::string_view data) {
    const auto digest = Sha256(data);
    return Hex(digest.data(), digest.size());
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the sizes must agree first.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Base64(std::string_view data) { return Encode(data, kStandard, true); }

std::string Base64Url(std::string_view data) { return Encode(data, kUrlSafe, false); }

bool DecodeBase64(std::string_view text, std::string& out) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // A single character beyond a group of four carries six bits, too few for a byte.
    if (text.size() % 4 == 1) return false;
    // From here a failed decode can leave partial bytes in out, so use it only after true. It must
    // not be the string that text views, since it is cleared before text is read.
    out.clear();
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int value = Sextet(c);
        if (value < 0) return false;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        // At most seven bits wait between characters, so one more character completes at most one
        // byte. Older bits shifted off the top have already been written. "TWE" yields "Ma" and
        // leaves 00; "TWF" leaves 01 and is refused below.
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xff);
        }
    }
    // Leftover bits must be zero: otherwise several texts decode to one value, and a token with its last
    // character changed would still pass.
    return count == 0 || (bits & ((1u << count) - 1)) == 0;
}

std::string PasswordDigest(std::string_view password, std::string_view salt) {
    unsigned char digest[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          kPasswordRounds, EVP_sha256(), sizeof digest, digest) != 1) {
        throw std::runtime_error("password digest failed");
    }
    return Hex(digest, sizeof digest);
}

}  // namespace server::crypto
