/*
 * Signs JSON claims into three-part RS256 tokens and checks such tokens against the same RSA key.
 * The constructor loads the private key once, and that one key serves both directions, since it
 * also holds the public half. Sign throws when OpenSSL fails, while Verify answers every rejected
 * token with nullopt and gives no reason.
 */
#include "server/Jwt.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <stdexcept>

#include "server/Crypto.h"

namespace server {
namespace {

// Checked before any decoding, so the work spent on an oversized token stays small.
constexpr std::size_t kMaxTokenLength = 8192;

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Bio = std::unique_ptr<BIO, BioDeleter>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

}  // namespace

Jwt::Jwt(std::string keyId, const std::string& privateKeyPem) : keyId_(std::move(keyId)) {
    Bio bio(BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())));
    if (bio) key_ = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
    if (!key_ || EVP_PKEY_get_base_id(key_) != EVP_PKEY_RSA) {
        // A throwing constructor never reaches the destructor, so a key of another type is
        // released here; freeing null does nothing.
        EVP_PKEY_free(key_);
        throw std::runtime_error("the ID token signing key is not an RSA private key");
    }
}

Jwt::~Jwt() { EVP_PKEY_free(key_); }

std::string Jwt::NewPrivateKeyPem() {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key) throw std::runtime_error("cannot make an RSA key");
    Bio bio(BIO_new(BIO_s_mem()));
    const bool written =
        bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    // Freed before the check, so the key is released whether or not the write worked.
    EVP_PKEY_free(key);
    if (!written) throw std::runtime_error("cannot write the RSA key");
    char* data = nullptr;
    // The pointer leads into the BIO's own memory, so the text is copied out before the BIO goes.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string Jwt::Sign(const nlohmann::json& claims) const {
    const nlohmann::json header = {{"alg", "RS256"}, {"kid", keyId_}, {"typ", "JWT"}};
    const std::string signingInput =
        crypto::Base64Url(header.dump()) + "." + crypto::Base64Url(claims.dump());
    Context context(EVP_MD_CTX_new());
    std::size_t size = 0;
    // The first EVP_DigestSign has no output buffer and only reports the size needed, 256 bytes
    // for a 2048-bit key; the second call writes the signature.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key_) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &size,
                       reinterpret_cast<const unsigned char*>(signingInput.data()),
                       signingInput.size()) != 1) {
        throw std::runtime_error("cannot sign an ID token");
    }
    std::string signature(size, '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(signingInput.data()),
                       signingInput.size()) != 1) {
        throw std::runtime_error("cannot sign an ID token");
    }
    signature.resize(size);
    return signingInput + "." + crypto::Base64Url(signature);
}

std::optional<nlohmann::json> Jwt::Verify(const std::string& token) const {
    if (token.size() > kMaxTokenLength) return std::nullopt;
    const std::size_t first = token.find('.');
    const std::size_t second = first == std::string::npos ? first : token.find('.', first + 1);
    // Exactly two dots are required. In "aa.bb.cc" first is 2 and second is 5, which gives the
    // parts "aa", "bb" and "cc".
    if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) return std::nullopt;
    std::string headerText, claimsText, signature;
    if (!crypto::DecodeBase64(std::string_view(token).substr(0, first), headerText) ||
        !crypto::DecodeBase64(std::string_view(token).substr(first + 1, second - first - 1), claimsText) ||
        !crypto::DecodeBase64(std::string_view(token).substr(second + 1), signature)) {
        return std::nullopt;
    }
    const nlohmann::json header = nlohmann::json::parse(headerText, nullptr, false);
    const auto text = [&header](const char* name) {
        const auto it = header.find(name);
        return it != header.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // The algorithm is fixed here and not taken from the token, so a header naming "none" or HS256
    // is refused before the signature is looked at.
    if (!header.is_object() || text("alg") != "RS256" || text("kid") != keyId_) {
        return std::nullopt;
    }
    Context context(EVP_MD_CTX_new());
    // The signature covers the first `second` bytes of the token as received, "aa.bb" in
    // "aa.bb.cc". Encoding the parsed parts again could give other bytes and fail a good token.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key_) != 1 ||
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), reinterpret_cast<const unsigned char*>(token.data()),
                         second) != 1) {
        return std::nullopt;
    }
    nlohmann::json claims = nlohmann::json::parse(claimsText, nullptr, false);
    if (!claims.is_object()) return std::nullopt;
    return claims;
}

}  // namespace server
