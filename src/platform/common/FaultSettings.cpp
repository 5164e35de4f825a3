/*
 * Reads fault settings from JSON field by field. A missing field silently keeps its default, and a
 * bad one is logged and keeps it too, so one wrong value does not discard the others.
 */
#include "platform/common/FaultSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace platform {

FaultSettings FaultSettings::FromJson(const nlohmann::json& json, const std::string& context) {
    FaultSettings settings;
    if (!json.is_object()) {
        engine::LogError(context + ": fault settings must be an object; none applied");
        return settings;
    }
    if (auto it = json.find("latencyMs"); it != json.end()) {
        // The range is tested in 64 bits before narrowing to int, so 4294967297 is refused instead
        // of possibly wrapping to 1.
        if (it->is_number_integer() && it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() <= 60000) {
            settings.latencyMs = it->get<int>();
        } else {
            engine::LogError(context + ": latencyMs must be an integer from 0 to 60000; using 0");
        }
    }
    if (auto it = json.find("failureShare"); it != json.end()) {
        // Integers pass as well, so a plain 1 is read as 1.0; both ends of the range are allowed.
        if (it->is_number() && it->get<double>() >= 0.0 && it->get<double>() <= 1.0) {
            settings.failureShare = it->get<double>();
        } else {
            engine::LogError(context + ": failureShare must be a number from 0 to 1; using 0");
        }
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
