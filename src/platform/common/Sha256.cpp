#include "platform/common/Sha256.h"

#include <openssl/evp.h>

#include <cstddef>
#include <stdexcept>

#include "engine/platform/LoadedModule.h"

namespace platform {

namespace {

// libcrypto loads with the first digest, by the name of its ABI: few runs ask for one (a sign-in to the
// embedded social provider), and every start would otherwise pay for loading and relocating it.
engine::LoadedModule cryptoLibrary(PILLARHOP_CRYPTO_LIBRARY);

template <typename Function>
Function CryptoFunction(const char* name) {
    std::string error;
    void* function = cryptoLibrary.Function(name, error);
    if (!function) throw std::runtime_error("SHA-256 digest failed: " + error);
    return reinterpret_cast<Function>(function);
}

}  // namespace

std::string Sha256Hex(std::string_view text) {
    const auto digestOf = CryptoFunction<decltype(&::EVP_Digest)>("EVP_Digest");
    const auto sha256 = CryptoFunction<decltype(&::EVP_sha256)>("EVP_sha256");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (digestOf(text.data(), text.size(), digest, &length, sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 digest failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(std::size_t{length} * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xf];
    }
    return hex;
}

}  // namespace platform
