#include "platform/faults/FaultSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace platform {

namespace {

// A share of calls: a number from 0 to 1, or the default with a logged reason.
void ReadShare(const nlohmann::json& json, const char* key, double& into, const std::string& context) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (it->is_number() && it->get<double>() >= 0.0 && it->get<double>() <= 1.0) {
        into = it->get<double>();
    } else {
        engine::LogError(context + ": " + key + " must be a number from 0 to 1; using 0");
    }
}

}  // namespace

FaultSettings FaultSettings::FromJson(const nlohmann::json& json, const std::string& context) {
    FaultSettings settings;
    if (!json.is_object()) {
        engine::LogError(context + ": fault settings must be an object; none applied");
        return settings;
    }
    for (const auto& [key, value] : json.items()) {
        if (key != "latencyMs" && key != "failureShare" && key != "lostReplyShare" && key != "seed")
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): one message, built in place
            engine::LogWarning(context + ": unknown setting '" + key + "' is ignored");
    }
    if (auto it = json.find("latencyMs"); it != json.end()) {
        if (it->is_number_integer() && it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() <= 60000) {
            settings.latencyMs = it->get<int>();
        } else {
            engine::LogError(context + ": latencyMs must be an integer from 0 to 60000; using 0");
        }
    }
    ReadShare(json, "failureShare", settings.failureShare, context);
    ReadShare(json, "lostReplyShare", settings.lostReplyShare, context);
    if (settings.failureShare + settings.lostReplyShare > 1.0) {
        engine::LogError(context +
                         ": failureShare and lostReplyShare add up to more than 1; the lost replies "
                         "get what the failures leave");
    }
    if (auto it = json.find("seed"); it != json.end()) {
        if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
            settings.seed = it->get<std::uint64_t>();
        } else {
            engine::LogError(context + ": seed must be a non-negative integer; using 0");
        }
    }
    return settings;
}

}  // namespace platform
