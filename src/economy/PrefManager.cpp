/*
 * Passes each call on to the store it is given and keeps no state; only the bool pair converts,
 * using the store's int entries. No setter here calls Save.
 */
#include "economy/PrefManager.h"

#include "engine/storage/SettingsStore.h"

namespace economy {

void PrefManager::SetInt(engine::SettingsStore& store, const std::string& key, int val) {
    store.SetInt(key, val);
}

int PrefManager::GetInt(engine::SettingsStore& store, const std::string& key, int defVal) {
    return store.GetInt(key, defVal);
}

void PrefManager::SetString(engine::SettingsStore& store, const std::string& key, const std::string& val) {
    store.SetString(key, val);
}

std::string PrefManager::GetString(engine::SettingsStore& store, const std::string& key,
                                   const std::string& def) {
    return store.GetString(key, def);
}

void PrefManager::Clear(engine::SettingsStore& store) { store.DeleteAll(); }

bool PrefManager::HasKey(engine::SettingsStore& store, const std::string& key) { return store.HasKey(key); }

bool PrefManager::GetBool(engine::SettingsStore& store, const std::string& key, bool def) {
    // The default takes the same 1 or 0 form, so a missing key passes through the same comparison;
    // a stored 2 reads as false even when `def` is true.
    return store.GetInt(key, def ? 1 : 0) == 1;
}

void PrefManager::SetBool(engine::SettingsStore& store, const std::string& key, bool val) {
    store.SetInt(key, val ? 1 : 0);
}

}  // namespace economy
