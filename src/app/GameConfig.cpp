/*
 * Turns the config JSON into a GameConfig, or throws an error that names the file and the setting
 * at fault. Load reads the whole file and passes its text to Parse, which starts from a config
 * full of defaults and overwrites just the settings that are present. The Read helpers each add
 * the check their kind of value needs. Checks that span several settings come after those have
 * been read, so the order inside Parse matters. The first refused value ends the work by
 * exception, and the caller never sees a half-read config.
 */
#include "app/GameConfig.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "platform/ServiceFactory.h"
#include "platform/network/UrlText.h"

namespace app {

namespace {

// The top-level names that Parse accepts without a warning. A new setting has to be added both
// here and in Parse: if it is missing here, it is still read but reported as ignored. Names inside
// a faults object are not looked up in this table.
constexpr std::string_view kKeys[] = {"privacyPolicyUrl", "storeAppPagePrefix",
                                      "packageId",        "playerrealive",
                                      "adsreward",        "titleId",
                                      "defaultAvatarUrl", "inDev",
                                      "services",         "backendFaults",
                                      "documentFaults",   "accountFaults",
                                      "socialFaults",     "adFaults",
                                      "downloadFaults",   "adServerUrl",
                                      "position1",        "position2",
                                      "position3",        "position4to50",
                                      "localDate",        "backendUrl",
                                      "documentsUrl",     "accountsUrl",
                                      "socialUrl",        "projectId",
                                      "apiKey",           "socialAppToken"};

// A missing key keeps the default already in `into`. A null is not the same as missing: it has no
// conversion to a string or bool and is refused, as is 1 for a bool.
template <class T>
void Read(const nlohmann::json& json, const char* key, T& into, const std::string& path) {
    if (!json.contains(key)) return;
    try {
        into = json.at(key).get<T>();
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error("config " + path + ": '" + key + "' has the wrong type");
    }
}

// Scores and coin amounts: whole numbers, never negative.
void ReadCount(const nlohmann::json& json, const char* key, int& into, const std::string& path) {
    if (!json.contains(key)) return;
    const auto& value = json.at(key);
    // The type test comes first, so text or 5.0 is refused before any conversion. Comparing as
    // long long keeps 3000000000 from wrapping in an int, and an unsigned value beyond the long
    // long range turns negative and is refused too. What passes is at most 1000000 and fits an
    // int.
    if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 1000000)
        throw std::runtime_error("config " + path + ": '" + key +
                                 "' must be a whole number from 0 to 1000000");
    into = value.get<int>();
}

// The whole struct is replaced by what FromJson makes of the object. The text passed along names
// the file and the key, so that its messages can say where the fault stands.
void ReadFaults(const nlohmann::json& json, const char* key, platform::FaultSettings& into,
                const std::string& path) {
    if (!json.contains(key)) return;
    if (!json.at(key).is_object())
        throw std::runtime_error("config " + path + ": '" + key + "' must hold a JSON object");
    into = platform::FaultSettings::FromJson(json.at(key), "config " + path + " " + key);
}

// A service address: empty (not set) or an http:// or https:// address.
void ReadAddress(const nlohmann::json& json, const char* key, std::string& into, const std::string& path) {
    Read(json, key, into, path);
    // This test also runs when the key is missing, where an empty default passes. Whether an
    // address may stay empty is decided later, by CheckNetworkSettings.
    if (!into.empty() && !platform::network::IsWebAddress(into))
        throw std::runtime_error("config " + path + ": '" + key + "' is '" + into +
                                 "', which is not an http:// or https:// address");
}

// What the network services cannot go without.
void CheckNetworkSettings(const GameConfig& config, const std::string& path) {
    // Only emptiness is tested, since ReadAddress has already checked the form. The social address
    // is absent from the list because the game can run without social sign-in.
    const std::pair<const char*, const std::string*> needed[] = {{"backendUrl", &config.backendUrl},
                                                                 {"documentsUrl", &config.documentsUrl},
                                                                 {"accountsUrl", &config.accountsUrl}};
    for (const auto& [key, value] : needed) {
        if (value->empty())
            throw std::runtime_error("config " + path + ": 'services' is 'network' but '" + key +
                                     "' is not set");
    }
    const bool projectIdOk = !config.projectId.empty() && config.projectId.size() <= 64 &&
                             std::all_of(config.projectId.begin(), config.projectId.end(), [](char c) {
                                 // Plain ranges keep the test independent of the locale. "hop-1"
                                 // passes, while "Hop_1" fails at its first letter.
                                 return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
                             });
    if (!projectIdOk)
        throw std::runtime_error("config " + path + ": 'services' is 'network' but 'projectId' is '" +
                                 config.projectId +
                                 "' (it must be 1 to 64 lower-case letters, digits or '-')");
}

// Joins the keys with dots: "backendFaults" and "latencyMs" give "backendFaults.latencyMs".
std::string Joined(const std::vector<std::string>& keys) {
    std::string path;
    for (const std::string& key : keys) path += (path.empty() ? "" : ".") + key;
    return path;
}

// Built from the factory's own table, so the message follows any change to the kinds made there.
std::string KindList() {
    std::string list;
    for (std::string_view kind : platform::ServiceFactory::kKinds)
        list += (list.empty() ? "" : ", ") + std::string(kind);
    return list;
}

}  // namespace

// An empty file opens without error and gives an empty text, which Parse then refuses as invalid
// JSON.
GameConfig GameConfig::Load(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read config file " + path);
    std::stringstream text;
    text << file.rdbuf();
    return Parse(text.str(), path);
}

GameConfig GameConfig::Parse(const std::string& text, const std::string& path) {
    // The keys leading to the value being read, so that a number the parser cannot hold is reported
    // with where it stands.
    std::vector<std::string> keys;
    const auto track = [&keys](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key) {
            // The parser reports a top-level key at depth 1 and a nested one at depth 2. Cutting
            // the list to depth - 1 drops the finished siblings: after "backendFaults", the key
            // "latencyMs" arrives at depth 2, one entry is kept and the new one is added. The next
            // top-level key clears the list first.
            keys.resize(static_cast<std::size_t>(std::max(depth - 1, 0)));
            keys.push_back(parsed.get<std::string>());
        }
        // Answering false would make the parser discard the value.
        return true;
    };
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text, track);
    } catch (const nlohmann::json::out_of_range& e) {
        // This handler must stand before the general one, which would also catch the error and
        // call the text invalid JSON. A value of 1e999 ends up here. With no key read yet, as when
        // the file is a bare number, the place is left out.
        const std::string where = keys.empty() ? "" : " '" + Joined(keys) + "'";
        throw std::runtime_error("config " + path + ":" + where + " holds a number too large: " + e.what());
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("config " + path + " is not valid JSON: " + e.what());
    }
    // Without this, a file holding just [] would pass as a config made only of defaults, because
    // looking up a key in a list finds nothing.
    if (!json.is_object()) throw std::runtime_error("config " + path + " must hold a JSON object");
    // An unknown name is only a warning, so a file with extra settings still loads.
    for (const auto& [key, value] : json.items())
        if (!std::count(std::begin(kKeys), std::end(kKeys), key))
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): one message, built in place
            engine::LogWarning("config " + path + ": unknown setting '" + key + "' is ignored");
    GameConfig config;
    Read(json, "privacyPolicyUrl", config.privacyPolicyUrl, path);
    Read(json, "storeAppPagePrefix", config.storeAppPagePrefix, path);
    Read(json, "packageId", config.packageId, path);
    ReadCount(json, "playerrealive", config.playerrealive, path);
    ReadCount(json, "adsreward", config.adsreward, path);
    ReadCount(json, "position1", config.position1, path);
    ReadCount(json, "position2", config.position2, path);
    ReadCount(json, "position3", config.position3, path);
    ReadCount(json, "position4to50", config.position4to50, path);
    Read(json, "localDate", config.localDate, path);
    if (!config.localDate.empty()) {
        try {
            // Only the check matters here: the result is dropped and the config keeps the text.
            // The error is thrown again as a runtime_error, because that is the type Parse
            // promises, with the file and key in front.
            ParseDate(config.localDate);
        } catch (const std::invalid_argument& e) {
            throw std::runtime_error("config " + path + ": 'localDate' " + e.what());
        }
    }
    Read(json, "titleId", config.titleId, path);
    Read(json, "defaultAvatarUrl", config.defaultAvatarUrl, path);
    Read(json, "inDev", config.inDev, path);
    Read(json, "adServerUrl", config.adServerUrl, path);
    Read(json, "services", config.services, path);
    // Checked before the comparison with "network" below, so that a misspelt kind stops here and
    // does not skip the network checks.
    if (!platform::ServiceFactory::KnownKind(config.services))
        throw std::runtime_error("config " + path + ": 'services' is '" + config.services +
                                 "', which is not a kind of services this game knows (" + KindList() + ")");
    ReadAddress(json, "backendUrl", config.backendUrl, path);
    ReadAddress(json, "documentsUrl", config.documentsUrl, path);
    ReadAddress(json, "accountsUrl", config.accountsUrl, path);
    ReadAddress(json, "socialUrl", config.socialUrl, path);
    Read(json, "projectId", config.projectId, path);
    Read(json, "apiKey", config.apiKey, path);
    Read(json, "socialAppToken", config.socialAppToken, path);
    // Must follow the reads above, as it looks at their results. Embedded services may leave these
    // settings empty, though a malformed address is refused for either kind.
    if (config.services == "network") CheckNetworkSettings(config, path);
    ReadFaults(json, "backendFaults", config.backendFaults, path);
    ReadFaults(json, "documentFaults", config.documentFaults, path);
    ReadFaults(json, "accountFaults", config.accountFaults, path);
    ReadFaults(json, "socialFaults", config.socialFaults, path);
    ReadFaults(json, "adFaults", config.adFaults, path);
    ReadFaults(json, "downloadFaults", config.downloadFaults, path);
    return config;
}

std::tm GameConfig::ParseDate(const std::string& date) {
    int year = 0;
    int month = 0;
    int day = 0;
    char dash1 = 0;
    char dash2 = 0;
    std::istringstream in(date);
    std::string rest;
    // The length rules out short forms such as "2024-2-3", and the attempt to read `rest` catches
    // leftovers that still make ten characters, as in "2024-12-5x".
    if (date.size() != 10 || !(in >> year >> dash1 >> month >> dash2 >> day) || dash1 != '-' ||
        dash2 != '-' || (in >> rest))
        throw std::invalid_argument("must be a date written YYYY-MM-DD, not '" + date + "'");
    std::tm tm{};
    // A tm counts years from 1900 and months from 0, so 2024-03-05 is stored as 124, 2 and 5.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    // Noon stays clear of clock changes around midnight, which could move the time to another day.
    // The -1 below lets mktime work out whether summer time applies.
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    // mktime rewrites what it is given, so the result can be compared with the numbers read:
    // 2024-02-30 comes back as 1 March, and day 1 is not 30.
    std::tm normal = tm;
    // mktime moves a day past its month's end into the next month: such a date is no date.
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 || std::mktime(&normal) == -1 ||
        normal.tm_mday != day || normal.tm_mon != month - 1)
        throw std::invalid_argument("'" + date + "' is no day of the calendar");
    // The normalised copy also carries the weekday and the day of the year, which mktime has
    // filled in.
    return normal;
}

}  // namespace app
