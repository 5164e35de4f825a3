/*
 * Turns the social network's JSON replies into typed values and refuses a reply it cannot use by
 * throwing WireFormatError. The two decoders share one range-checked reader for lifetimes and poll
 * intervals. Neither looks for an error object, so a reply that may carry one has to go through
 * ErrorIn first.
 */
#include "platform/network/GraphWire.h"

#include "platform/network/WireJson.h"

namespace platform::network::graphwire {
namespace {

// When no number is read the result is zero, so the caller has to decide whether zero is
// acceptable.
std::chrono::seconds Seconds(const nlohmann::json& reply, const char* key, long long most) {
    const auto seconds = IntegerOrTextAt(reply, key).value_or(0);
    if (seconds < 0 || seconds > most) throw WireFormatError(std::string("'") + key + "' is out of range");
    return std::chrono::seconds(seconds);
}

}  // namespace

std::optional<GraphError> ErrorIn(const nlohmann::json& body) {
    if (!body.is_object() || !body.contains("error")) return std::nullopt;
    const nlohmann::json& error = body.at("error");
    // An error given as plain text has no numbers, so both codes stay 0.
    if (error.is_string()) return GraphError{error.get<std::string>(), 0, 0};
    if (!error.is_object()) throw WireFormatError("'error' is neither an object nor a text");
    GraphError read;
    read.message = TextOr(error, "message", "the social network refused the request");
    read.code = IntegerOrTextAt(error, "code").value_or(0);
    read.subcode = IntegerOrTextAt(error, "error_subcode").value_or(0);
    return read;
}

DeviceCode DecodeDeviceCode(const nlohmann::json& reply) {
    DeviceCode code;
    code.code = RequiredText(reply, "code");
    code.userCode = RequiredText(reply, "user_code");
    code.verificationUri = RequiredText(reply, "verification_uri");
    code.expiresIn = Seconds(reply, "expires_in", 24LL * 3600);
    code.interval = Seconds(reply, "interval", 600);
    if (code.code.empty() || code.userCode.empty()) throw WireFormatError("the device login gave no code");
    // Seconds reads an absent lifetime as zero too, so this refuses both. An interval of zero
    // passes.
    if (code.expiresIn.count() == 0) throw WireFormatError("the device login's code has no lifetime");
    return code;
}

Grant DecodeGrant(const nlohmann::json& reply) {
    Grant grant;
    grant.accessToken = RequiredText(reply, "access_token");
    if (grant.accessToken.empty()) throw WireFormatError("'access_token' is empty");
    // The cap is ten years of 366 days, 316,224,000 seconds.
    grant.expiresIn = Seconds(reply, "expires_in", 10LL * 366 * 24 * 3600);
    return grant;
}

}  // namespace platform::network::graphwire
