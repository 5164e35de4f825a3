#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore;

// The identifier of this install of the game: 128 random bits written as 32 hex digits, made on the
// first start and kept in the data folder. It is never taken from the hardware, so it says nothing
// about the phone and a reinstall (or a wiped data folder) makes a new one.
//
// It is the only credential of the player's account, so losing it orphans the player: the file is read
// leniently (spaces, line ends and upper case are forgiven), written durably and readable by its owner
// only, and a copy is kept in the settings store to restore it from when the file is lost or damaged.
// When the folder cannot be written the id still serves this run.
class DeviceIdentifier {
public:
    static constexpr const char* kFileName = "device_id";
    // The settings store's copy of the identifier.
    static constexpr const char* kSettingsKey = "DeviceId";

    // Where this run's identifier came from.
    enum class Origin {
        Stored,    // the file
        Restored,  // the settings copy, the file being lost or damaged (the file is written again)
        New,       // made now: there was neither a file nor a copy
        Replaced,  // made now: the file was damaged and there was no copy
    };

    DeviceIdentifier(const std::filesystem::path& dataDir, SettingsStore& settings);

    const std::string& Value() const { return value_; }
    Origin GetOrigin() const { return origin_; }
    // Whether an identifier this install had before may be gone: the player it named cannot be found.
    bool MayHaveLostOne() const { return origin_ == Origin::Replaced || origin_ == Origin::New; }

    static bool IsWellFormed(std::string_view id);
    // Trims blanks and line ends and folds to lower case: the forms a copy by hand or an editor leaves.
    static std::string Normalised(std::string_view text);
    static std::string Generate();

private:
    std::string value_;
    Origin origin_ = Origin::New;
};

}  // namespace engine
