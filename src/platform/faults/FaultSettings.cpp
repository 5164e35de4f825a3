/*
 * Turns a JSON object into checked fault settings, or throws without returning a partial result.
 * Unknown keys are refused before any value is read; then each value present is checked for type
 * and range and replaces its default. Refusals about a key share one helper, so their messages
 * have the same form.
 */
#include "platform/faults/FaultSettings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "engine/core/Log.h"

namespace platform {

namespace {

// A key that FromJson reads has to be listed here as well, or it is refused before it is read.
constexpr std::string_view kKeys[] = {"latencyMs", "failureShare", "lostReplyShare", "seed"};
// The refusal message in FromJson spells this limit out as text, so the two have to change
// together.
constexpr std::uint64_t kMaxLatencyMs = 60000;

// The value as written, cut short so that a message stays one readable line.
std::string Shown(const nlohmann::json& value) {
    constexpr std::size_t kLongest = 40;
    std::string text = value.dump();
    return text.size() <= kLongest ? text : text.substr(0, kLongest) + "...";
}

// Never returns, which is what lets FromJson dereference an optional right after the check that
// leads here.
[[noreturn]] void Refuse(const std::string& context, const std::string& key, const std::string& rule) {
    throw std::runtime_error(context + ": '" + key + "' " + rule);
}

// A whole number from 0, over the full 64-bit range (a parsed JSON number from 0 is unsigned, a built
// one signed).
std::optional<std::uint64_t> WholeNumber(const nlohmann::json& value) {
    // Unsigned values are taken first because 18446744073709551615 read as a signed number would
    // come out as -1 and be rejected. A value such as 3.0 is a float and passes neither test.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return value.get<std::uint64_t>();
    return std::nullopt;
}

// A share of calls: a number from 0 to 1.
void ReadShare(const nlohmann::json& json, const char* key, double& into, const std::string& context) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (!it->is_number() || it->get<double>() < 0.0 || it->get<double>() > 1.0)
        Refuse(context, key, "must be a number from 0 to 1, is " + Shown(*it));
    into = it->get<double>();
}

}  // namespace

FaultSettings FaultSettings::FromJson(const nlohmann::json& json, const std::string& context) {
    if (!json.is_object()) throw std::runtime_error(context + ": fault settings must be a JSON object");
    for (const auto& [key, value] : json.items()) {
        if (!std::count(std::begin(kKeys), std::end(kKeys), key))
            Refuse(context, key, "is not a fault setting (latencyMs, failureShare, lostReplyShare, seed)");
    }
    FaultSettings settings;
    if (auto it = json.find("latencyMs"); it != json.end()) {
        const auto latency = WholeNumber(*it);
        if (!latency || *latency > kMaxLatencyMs)
            Refuse(context, "latencyMs", "must be a whole number from 0 to 60000, is " + Shown(*it));
        settings.latencyMs = static_cast<int>(*latency);
    }
    ReadShare(json, "failureShare", settings.failureShare, context);
    ReadShare(json, "lostReplyShare", settings.lostReplyShare, context);
    // Logged and not refused, since Next still gives every roll a fate: with 0.7 and 0.5, rolls
    // below 0.7 are unreachable and all others lose their reply, an effective share of 0.3.
    if (settings.failureShare + settings.lostReplyShare > 1.0) {
        engine::LogError(context +
                         ": failureShare and lostReplyShare add up to more than 1; the lost replies "
                         "get what the failures leave");
    }
    if (auto it = json.find("seed"); it != json.end()) {
        const auto seed = WholeNumber(*it);
        if (!seed) Refuse(context, "seed", "must be a whole number from 0, is " + Shown(*it));
        settings.seed = *seed;
    }
    return settings;
}

}  // namespace platform
