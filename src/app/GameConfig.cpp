#include "app/GameConfig.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace app {

namespace {

template <class T>
void Read(const nlohmann::json& json, const char* key, T& into, const std::string& path) {
    if (!json.contains(key)) return;
    try {
        into = json.at(key).get<T>();
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error("config " + path + ": '" + key + "' has the wrong type");
    }
}

void ReadFaults(const nlohmann::json& json, const char* key, platform::FaultSettings& into,
                const std::string& path) {
    if (!json.contains(key)) return;
    if (!json.at(key).is_object())
        throw std::runtime_error("config " + path + ": '" + key + "' must hold a JSON object");
    into = platform::FaultSettings::FromJson(json.at(key), "config " + path + " " + key);
}

}  // namespace

GameConfig GameConfig::Load(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read config file " + path);
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(file);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error("config " + path + " is not valid JSON: " + e.what());
    }
    if (!json.is_object()) throw std::runtime_error("config " + path + " must hold a JSON object");
    GameConfig config;
    Read(json, "storePageUrl", config.storePageUrl, path);
    Read(json, "privacyPolicyUrl", config.privacyPolicyUrl, path);
    Read(json, "storeAppPagePrefix", config.storeAppPagePrefix, path);
    Read(json, "packageId", config.packageId, path);
    Read(json, "playerrealive", config.playerrealive, path);
    Read(json, "adsreward", config.adsreward, path);
    Read(json, "titleId", config.titleId, path);
    Read(json, "defaultAvatarUrl", config.defaultAvatarUrl, path);
    Read(json, "inDev", config.inDev, path);
    ReadFaults(json, "backendFaults", config.backendFaults, path);
    ReadFaults(json, "documentFaults", config.documentFaults, path);
    return config;
}

}  // namespace app
