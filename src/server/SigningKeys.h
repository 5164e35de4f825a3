#pragma once

#include <memory>

#include "server/Database.h"
#include "server/Jwt.h"

namespace server {

// The ID tokens' key pair, kept in the database so every server on it signs and checks the same way:
// the first server to start makes it, the others read it.
class SigningKeys {
public:
    static std::unique_ptr<Jwt> LoadOrMake(Database& database);
};

}  // namespace server
