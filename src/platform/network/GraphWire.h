#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/net/HttpClient.h"

// The social network's Graph replies: its errors ({"error":{message, type, code, error_subcode}}), the
// device login's code and its status. Readers throw network::WireFormatError.
namespace platform::network::graphwire {

// Still waiting for the player to enter the code.
inline constexpr long long kLoginPending = 1349174;
// Polled too often: wait longer between polls.
inline constexpr long long kSlowDown = 1349172;
// The token expired or was revoked.
inline constexpr long long kTokenInvalid = 190;

struct GraphError {
    std::string message;
    long long code = 0;
    long long subcode = 0;
};

// The error a reply carries, if it carries one.
std::optional<GraphError> ErrorIn(const nlohmann::json& body);

struct DeviceCode {
    std::string code;
    std::string userCode;
    std::string verificationUri;
    std::chrono::seconds expiresIn{0};
    std::chrono::seconds interval{0};
};
DeviceCode DecodeDeviceCode(const nlohmann::json& reply);

struct Grant {
    std::string accessToken;
    // Zero when the reply does not say.
    std::chrono::seconds expiresIn{0};
};
Grant DecodeGrant(const nlohmann::json& reply);

}  // namespace platform::network::graphwire
