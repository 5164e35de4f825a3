#pragma once

#include <string>

namespace engine {
class SettingsStore;
}

namespace economy {

// Static forwarders to the device's settings store, for the screens bound to them. Booleans are stored
// as 1 and 0, and only exactly 1 reads as true.
class PrefManager {
public:
    static void SetInt(engine::SettingsStore& store, const std::string& key, int val);
    static int GetInt(engine::SettingsStore& store, const std::string& key, int defVal);
    static void SetString(engine::SettingsStore& store, const std::string& key, const std::string& val);
    static std::string GetString(engine::SettingsStore& store, const std::string& key,
                                 const std::string& def);
    static void Clear(engine::SettingsStore& store);
    static bool HasKey(engine::SettingsStore& store, const std::string& key);
    static bool GetBool(engine::SettingsStore& store, const std::string& key, bool def);
    static void SetBool(engine::SettingsStore& store, const std::string& key, bool val);
};

}  // namespace economy
