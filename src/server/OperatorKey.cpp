/*
 * Hashes the key once at construction and each candidate on demand, refusing an empty candidate
 * outright.
 */
#include "server/OperatorKey.h"

#include "server/Crypto.h"

namespace server {

OperatorKey::OperatorKey(const std::string& key) : digest_(crypto::Sha256Hex(key)) {}

bool OperatorKey::Matches(const std::string& candidate) const {
    return !candidate.empty() && crypto::ConstantTimeEqual(crypto::Sha256Hex(candidate), digest_);
}

}  // namespace server
