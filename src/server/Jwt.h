#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

using EVP_PKEY = struct evp_pkey_st;

namespace server {

// RS256 JSON Web Tokens over OpenSSL: the account service's ID tokens. The key pair is made once per
// database (SigningKeys) and never built into the program. Verify checks the header, the key id and the
// signature only; what the claims must say (expiry, audience) is the caller's rule.
class Jwt {
public:
    // Throws std::runtime_error for a key that does not read as an RSA private key in PEM.
    Jwt(std::string keyId, const std::string& privateKeyPem);
    ~Jwt();
    Jwt(const Jwt&) = delete;
    Jwt& operator=(const Jwt&) = delete;

    // A fresh 2048-bit RSA private key in PEM.
    static std::string NewPrivateKeyPem();

    std::string Sign(const nlohmann::json& claims) const;
    // The claims of a token this key signed; nothing for anything else (another key or algorithm, a
    // changed byte, not a JWT at all).
    std::optional<nlohmann::json> Verify(const std::string& token) const;

    const std::string& KeyId() const { return keyId_; }

private:
    std::string keyId_;
    EVP_PKEY* key_ = nullptr;
};

}  // namespace server
