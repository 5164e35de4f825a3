#pragma once

#include <string>

namespace server {

// The operator's key, held as its SHA-256 only, and compared in constant time, so neither the key nor
// where a guess first differs can leak from this process.
class OperatorKey {
public:
    explicit OperatorKey(const std::string& key);
    bool Matches(const std::string& candidate) const;

private:
    std::string digest_;
};

}  // namespace server
