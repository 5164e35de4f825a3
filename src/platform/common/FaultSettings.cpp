#include "platform/common/FaultSettings.h"

#include <SDL_log.h>

#include <nlohmann/json.hpp>

namespace platform {

FaultSettings FaultSettings::FromJson(const nlohmann::json& json, const std::string& context) {
    FaultSettings settings;
    if (!json.is_object()) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s: fault settings must be an object; none applied",
                     context.c_str());
        return settings;
    }
    if (auto it = json.find("latencyMs"); it != json.end()) {
        if (it->is_number_integer() && it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() <= 60000) {
            settings.latencyMs = it->get<int>();
        } else {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                         "%s: latencyMs must be an integer from 0 to 60000; using 0", context.c_str());
        }
    }
    if (auto it = json.find("failureShare"); it != json.end()) {
        if (it->is_number() && it->get<double>() >= 0.0 && it->get<double>() <= 1.0) {
            settings.failureShare = it->get<double>();
        } else {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                         "%s: failureShare must be a number from 0 to 1; using 0", context.c_str());
        }
    }
    if (auto it = json.find("seed"); it != json.end()) {
        if (it->is_number_unsigned()) {
            settings.seed = it->get<std::uint64_t>();
        } else {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s: seed must be a non-negative integer; using 0",
                         context.c_str());
        }
    }
    return settings;
}

}  // namespace platform
