/*
 * Runs the settings store against real SQLite files in temporary folders and checks what lasts,
 * what is refused and what happens when the file cannot be used. Helpers prepare or inspect the
 * file behind the store's back, through raw bytes or a plain SQLite connection. An unusable file
 * must be renamed aside and replaced, while a locked file or an impossible folder must lead to a
 * store in memory that leaves the disk as it was. Tests that count log lines start the capture
 * before they build the store, since the messages come from its constructor.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/LogCapture.h"
#include "engine/storage/SettingsStore.h"
#include "platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact, which the comparison of a spoiled file with its set-aside
// copy relies on.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the bytes are
// there for whoever opens the file next.
void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Returns void because the ASSERT macros need it; a failure leaves this helper only, and the
// calling test goes on.
void RunSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Matches on the start of the name alone, so whatever follows the dash may vary from one copy to
// the next.
std::vector<fs::path> SetAsideCopies(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("settings.sqlite.corrupt-"))
            found.push_back(entry.path());
    return found;
}

TEST(SettingsStoreTest, ValuesSurviveClosingAndReopening) {
    platform::testing::TempDir dir;
    {
        // The inner scope closes this store before the next one opens, so the values below can
        // only come from the file.
        SettingsStore store(dir.Path());
        ASSERT_FALSE(store.InMemory());
        store.SetInt("Opening", 3);
        // Both ends of the int range, to catch a value narrowed or wrapped on its way through the
        // database.
        store.SetInt("Low", INT_MIN);
        store.SetInt("High", INT_MAX);
        store.SetString("CurrentBalls", "Cube07");
        store.SetString("Empty", "");
        store.SetString("Unicode", "Fläschchen \xF0\x9F\x8D\xBE");
        store.SetInt("Gone", 1);
        store.DeleteKey("Gone");
    }
    SettingsStore store(dir.Path());
    EXPECT_EQ(store.File(), dir.Path() / "settings.sqlite");
    EXPECT_EQ(store.GetInt("Opening", 0), 3);
    EXPECT_EQ(store.GetInt("Low", 0), INT_MIN);
    EXPECT_EQ(store.GetInt("High", 0), INT_MAX);
    EXPECT_EQ(store.GetString("CurrentBalls", ""), "Cube07");
    EXPECT_TRUE(store.HasKey("Empty"));
    EXPECT_EQ(store.GetString("Empty", "default"), "");
    EXPECT_EQ(store.GetString("Unicode", ""), "Fläschchen \xF0\x9F\x8D\xBE");
    EXPECT_FALSE(store.HasKey("Gone"));
    EXPECT_EQ(store.GetInt("Gone", -4), -4);

    store.DeleteAll();
    // Opened while the first store is still alive: the deletion has to be in the file already, not
    // waiting for a destructor.
    SettingsStore reopened(dir.Path());
    EXPECT_FALSE(reopened.HasKey("Opening"));
    EXPECT_FALSE(reopened.HasKey("CurrentBalls"));
}

TEST(SettingsStoreTest, ReadingTheOtherKindAnswersTheDefault) {
    platform::testing::TempDir dir;
    SettingsStore store(dir.Path());
    store.SetString("LoggedIn", "DeviceID");
    store.SetInt("Rated", 1);
    // The stored kind decides, with no conversion: text read as a number gives the caller's 7, and
    // the number 1 read as text gives "none" rather than "1". HasKey ignores the kind.
    EXPECT_EQ(store.GetInt("LoggedIn", 7), 7);
    EXPECT_EQ(store.GetString("Rated", "none"), "none");
    EXPECT_TRUE(store.HasKey("LoggedIn"));

    // A write of the other kind replaces the value and its kind.
    store.SetInt("LoggedIn", 5);
    EXPECT_EQ(store.GetInt("LoggedIn", 0), 5);
    EXPECT_EQ(store.GetString("LoggedIn", "none"), "none");
}

TEST(SettingsStoreTest, AWriteIsVisibleToAnotherHandleWhenTheCallReturns) {
    platform::testing::TempDir dir;
    SettingsStore writer(dir.Path());
    // Both handles open before the first write, so neither can pass by having loaded the values at
    // opening; every read has to see the other's latest change.
    SettingsStore reader(dir.Path());
    writer.SetInt("OurGameCount", 2);
    EXPECT_EQ(reader.GetInt("OurGameCount", 0), 2);
    reader.SetString("LoginWithDevice", "Device");
    EXPECT_EQ(writer.GetString("LoginWithDevice", ""), "Device");
    writer.DeleteKey("OurGameCount");
    EXPECT_FALSE(reader.HasKey("OurGameCount"));

    // Not through our own code either: a plain connection reads the committed row.
    writer.SetInt("Rewarded", 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir.Path() / "settings.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT kind, int_value FROM settings WHERE key = 'Rewarded'", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "int");
    EXPECT_EQ(sqlite3_column_int(statement, 1), 1);
    // The text from column 0 belongs to the statement, so it is compared before this call. The
    // statement goes before the connection, because sqlite3_close refuses to close while one is
    // open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// One way to ruin the settings file before a store opens it. The name becomes the test's suffix,
// so it must be unique and made of letters, digits or underscores; PrintTo shows it in failures in
// place of the object's raw bytes.
struct Spoiling {
    const char* name;
    std::function<void(const fs::path& file)> spoil;
    friend void PrintTo(const Spoiling& s, std::ostream* os) { *os << s.name; }
};

class SettingsStoreCorruptTest : public ::testing::TestWithParam<Spoiling> {};

TEST_P(SettingsStoreCorruptTest, AnUnusableFileIsSetAsideAndAFreshStoreStarts) {
    platform::testing::TempDir dir;
    const fs::path file = dir.Path() / "settings.sqlite";
    GetParam().spoil(file);
    // Read before the store is built, as the constructor moves this file away and puts a new one
    // in its place.
    const std::string spoiled = ReadAll(file);

    testing::LogCapture log;
    SettingsStore store(dir.Path());

    EXPECT_GE(log.CountContaining(file.string()), 1) << "the log names the file";
    const std::vector<fs::path> copies = SetAsideCopies(dir.Path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadAll(copies[0]), spoiled) << "the set-aside copy keeps the old bytes";
    EXPECT_FALSE(store.InMemory());
    EXPECT_FALSE(store.HasKey("Opening"));
    EXPECT_EQ(store.GetInt("Opening", 9), 9);
    store.SetInt("Opening", 1);

    // A second opening must find the new file valid: the value written above is there and the
    // count of copies stays at one.
    SettingsStore reopened(dir.Path());
    EXPECT_EQ(reopened.GetInt("Opening", 0), 1);
    EXPECT_EQ(SetAsideCopies(dir.Path()).size(), 1u) << "the fresh file is accepted";
}

INSTANTIATE_TEST_SUITE_P(
    Spoilings, SettingsStoreCorruptTest,
    ::testing::Values(
        Spoiling{"GarbageBytes",
                 [](const fs::path& file) { WriteAll(file, std::string(3000, '\x5a') + "not a database"); }},
        Spoiling{"SettingsTableOfAnotherShape",
                 [](const fs::path& file) { RunSql(file, "CREATE TABLE settings (name TEXT, value BLOB)"); }},
        Spoiling{"SomeoneElsesDatabase",
                 [](const fs::path& file) { RunSql(file, "CREATE TABLE players (id INTEGER PRIMARY KEY)"); }},
        Spoiling{"DamagedPage",
                 [](const fs::path& file) {
                     {
                         // Fills the table with 300 rows of 40-character values so that it spreads
                         // over several pages. The scope closes the store before its file is read
                         // and changed.
                         SettingsStore store(file.parent_path());
                         for (int i = 0; i < 300; ++i)
                             store.SetString("key" + std::to_string(i), std::string(40, 'v'));
                     }
                     // A leftover write-ahead log could restore the good page at the next opening
                     // and undo the damage. Removing a file that does not exist is no error here.
                     fs::remove(file.string() + "-wal");
                     fs::remove(file.string() + "-shm");
                     std::string bytes = ReadAll(file);
                     // Guards the writes below, which reach byte 4159.
                     ASSERT_GT(bytes.size(), 3u * 4096u);
                     // The second page holds part of the table's b-tree; the file header stays intact.
                     for (std::size_t i = 4096; i < 4096 + 64; ++i) bytes[i] = '\xff';
                     WriteAll(file, bytes);
                 }}),
    [](const ::testing::TestParamInfo<Spoiling>& info) { return std::string(info.param.name); });

TEST(SettingsStoreTest, FallsBackToMemoryWhenTheDataFolderCannotBeMade) {
    platform::testing::TempDir dir;
    const fs::path blocker = dir.Path() / "data";
    WriteAll(blocker, "a file where the folder should be");

    testing::LogCapture log;
    // The parent of "nested" is a regular file, so the folder cannot be created.
    SettingsStore store(blocker / "nested");
    EXPECT_TRUE(store.InMemory());
    EXPECT_EQ(log.CountContaining("memory"), 1);
    store.SetInt("MuteMusic", 1);
    EXPECT_EQ(store.GetInt("MuteMusic", 0), 1);
    EXPECT_EQ(ReadAll(blocker), "a file where the folder should be");
}

TEST(SettingsStoreTest, AFileLockedByAnotherProgramIsLeftAlone) {
    platform::testing::TempDir dir;
    const fs::path file = dir.Path() / "settings.sqlite";
    RunSql(file,
           "CREATE TABLE settings (key TEXT PRIMARY KEY, kind TEXT NOT NULL, int_value INTEGER, text_value "
           "TEXT);"
           "INSERT INTO settings VALUES ('Rated', 'int', 1, NULL)");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    // An exclusive transaction keeps other connections from even reading the file. It stays open
    // until the store under test is gone.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    testing::LogCapture log;
    {
        SettingsStore store(dir.Path());
        EXPECT_TRUE(store.InMemory());
        EXPECT_EQ(log.CountContaining("locked by another program"), 1);
    }
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // Locked is not corrupt: no copy may appear, and once the lock is released a new store reads
    // the row that was there before.
    EXPECT_TRUE(SetAsideCopies(dir.Path()).empty());
    EXPECT_EQ(SettingsStore(dir.Path()).GetInt("Rated", 0), 1);
}

// With no folder to write to, the store still has to answer reads, writes and DeleteAll within its
// own lifetime.
TEST(SettingsStoreTest, AnEmptyDataFolderKeepsSettingsInMemory) {
    SettingsStore store("");
    EXPECT_TRUE(store.InMemory());
    store.SetString("LoginInfo", "LoginWithFB");
    EXPECT_EQ(store.GetString("LoginInfo", ""), "LoginWithFB");
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("LoginInfo"));
}

}  // namespace
}  // namespace engine
