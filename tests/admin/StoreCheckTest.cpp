/*
 * Runs StoreCheck on a folder with one healthy store, two damaged ones and two that are missing.
 * The fixture writes the files through the game's own storage classes and then damages two of
 * them. Check has to report the stores and leave the folder alone, while Repair has to move the
 * damaged files aside so that a later Check passes. Both print a JSON list, which States turns
 * into a map that can be compared as a whole.
 */
#include "admin/StoreCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/storage/SettingsStore.h"
#include "platform/DamagedFiles.h"
#include "platform/TempDir.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/docdb/DocumentStore.h"

namespace admin {
namespace {

using platform::testing::Damage;

// A folder as a game leaves it, with one player, and then: documents cut short, settings overwritten at
// the start, no account service file.
class StoreCheckTest : public ::testing::Test {
protected:
    StoreCheckTest() {
        platform::backend::BackendDatabase(dir.Path() / "backend.sqlite").SignInByDevice("device-1", true);
        {
            // The block closes the store before its file is damaged below; an open store could
            // still write to it. The other two stores are temporaries and end with their own
            // statements.
            platform::docdb::DocumentStore documents(dir.Path() / "documents.sqlite");
            documents.Set("PlayerId", "Guest12345_AB", {}, platform::docdb::SetOptions::Merge);
        }
        engine::SettingsStore(dir.Path()).SetInt("Opening", 3);
        platform::testing::Inflict(Damage::Truncated, dir.Path() / "documents.sqlite");
        platform::testing::Inflict(Damage::GarbledHeader, dir.Path() / "settings.sqlite");
    }

    // The folder's entries with their sizes.
    std::map<std::string, std::uintmax_t> Listing() const {
        // Two listings differ as soon as a file is added, removed, renamed or resized, which
        // includes a journal file that opening a database might leave behind.
        std::map<std::string, std::uintmax_t> listing;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            listing[entry.path().filename().string()] = entry.file_size();
        return listing;
    }
    // file -> state, from a printed report.
    static std::map<std::string, std::string> States(const std::string& printed) {
        // Keyed by file name, so the order of the report's entries does not matter to the
        // comparisons.
        std::map<std::string, std::string> states;
        for (const auto& entry : nlohmann::json::parse(printed)) states[entry["file"]] = entry["state"];
        return states;
    }

    platform::testing::TempDir dir;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(StoreCheckTest, CheckReportsEveryStoreAndChangesNothing) {
    // Taken after the fixture has done its damage, so a difference found later comes from Check.
    const auto before = Listing();
    EXPECT_EQ(StoreCheck(dir.Path(), out, err).Check(), 1) << "a damaged store fails the check";
    EXPECT_EQ(States(out.str()), (std::map<std::string, std::string>{{"backend.sqlite", "ok"},
                                                                     {"documents.sqlite", "damaged"},
                                                                     {"accounts.sqlite", "missing"},
                                                                     {"social.sqlite", "missing"},
                                                                     {"settings.sqlite", "damaged"}}));
    for (const auto& entry : nlohmann::json::parse(out.str()))
        EXPECT_FALSE(entry["detail"].get<std::string>().empty()) << entry;
    EXPECT_EQ(Listing(), before);
}

TEST_F(StoreCheckTest, RepairSetsTheDamagedStoresAsideAndKeepsTheRest) {
    ASSERT_EQ(StoreCheck(dir.Path(), out, err).Repair(), 0) << err.str();
    const auto report = nlohmann::json::parse(out.str());
    for (const auto& entry : report) {
        const bool damaged = entry["state"] == "damaged";
        // Holds in both directions: a damaged entry must name the file it was moved to, and an ok
        // or missing one must not. Being an assertion, it also guards the lookup of setAsideAs
        // below.
        ASSERT_EQ(entry.contains("setAsideAs"), damaged) << entry;
        if (damaged) {
            EXPECT_TRUE(std::filesystem::exists(dir.Path() / entry["setAsideAs"].get<std::string>()));
        }
    }
    // A new stream, because out already holds the report of the repair and two JSON lists in one
    // text would not parse.
    std::ostringstream again;
    // Four stores are now missing and the result is still 0: a missing store does not fail the
    // check, a damaged one does. The repair's report gave the state it found, so documents.sqlite
    // was damaged there and is missing here.
    EXPECT_EQ(StoreCheck(dir.Path(), again, err).Check(), 0);
    EXPECT_EQ(States(again.str()), (std::map<std::string, std::string>{{"backend.sqlite", "ok"},
                                                                       {"documents.sqlite", "missing"},
                                                                       {"accounts.sqlite", "missing"},
                                                                       {"social.sqlite", "missing"},
                                                                       {"settings.sqlite", "missing"}}));
    EXPECT_TRUE(
        platform::backend::BackendDatabase(dir.Path() / "backend.sqlite").SignInByDevice("device-1", false))
        << "the healthy store keeps its player";
}

}  // namespace
}  // namespace admin
