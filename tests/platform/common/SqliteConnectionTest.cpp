#include "platform/common/SqliteConnection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/storage/SettingsStore.h"
#include "platform/DamagedFiles.h"
#include "platform/TempDir.h"
#include "platform/accounts/AccountDatabase.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/common/SqliteStatement.h"
#include "platform/docdb/DocumentStore.h"

namespace platform {
namespace {

using testing::Damage;

unsigned Mode(const std::filesystem::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 0777;
}

// A store's file opened by its own class, with one write made and the store still open, so its
// write-ahead log and shared-memory index exist too.
struct StoreFile {
    const char* name;
    std::function<std::shared_ptr<void>(const std::filesystem::path&)> openAndWrite;
};

std::ostream& operator<<(std::ostream& out, const StoreFile& store) { return out << store.name; }

class StoreFileTest : public ::testing::TestWithParam<StoreFile> {
protected:
    testing::TempDir dir;
};

// Every file of a store may hold credentials (session tickets, refresh tokens, the device ids accounts
// are found by and the settings' copy of this device's), whatever the process's umask would allow.
TEST_P(StoreFileTest, IsMadeReadableByItsOwnerOnly) {
    const auto file = dir.Path() / GetParam().name;
    const mode_t previous = ::umask(0);
    const auto open = GetParam().openAndWrite(file);
    ::umask(previous);
    for (const std::string& name : {file.string(), file.string() + "-wal", file.string() + "-shm"}) {
        ASSERT_TRUE(std::filesystem::exists(name)) << name;
        EXPECT_EQ(Mode(name), 0600u) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ServiceDatabases, StoreFileTest,
    ::testing::Values(StoreFile{"backend.sqlite",
                                [](const std::filesystem::path& file) {
                                    auto database = std::make_shared<backend::BackendDatabase>(file);
                                    database->SignInByDevice("device-1", true);
                                    return database;
                                }},
                      StoreFile{"documents.sqlite",
                                [](const std::filesystem::path& file) {
                                    auto store = std::make_shared<docdb::DocumentStore>(file);
                                    EXPECT_TRUE(
                                        store->Set("PlayerId", "p", {}, docdb::SetOptions::Merge).Ok());
                                    return store;
                                }},
                      StoreFile{"accounts.sqlite",
                                [](const std::filesystem::path& file) {
                                    auto database = std::make_shared<accounts::AccountDatabase>(file);
                                    database->CreateAnonymous("refresh-1", 1);
                                    return database;
                                }},
                      StoreFile{"settings.sqlite",
                                [](const std::filesystem::path& file) {
                                    auto settings =
                                        std::make_shared<engine::SettingsStore>(file.parent_path());
                                    settings->SetString("DeviceId", "0123456789abcdef0123456789abcdef");
                                    return settings;
                                }}),
    [](const auto& info) {
        return std::string(info.param.name).substr(0, std::string(info.param.name).find('.'));
    });

class SqliteConnectionTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir.Path() / "store.sqlite"; }
    // A database of several pages, closed.
    void Fill() {
        SqliteConnection connection(File(), std::chrono::milliseconds(1000));
        connection.Execute("CREATE TABLE rows (id INTEGER PRIMARY KEY, text TEXT)");
        connection.Execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
            "INSERT INTO rows SELECT i, printf('row %d of the table', i) FROM n");
    }

    testing::TempDir dir;
};

// A power cut must not take back a commit that returned: the player's coins live in these files.
TEST_F(SqliteConnectionTest, ACommitIsOnTheDiskWhenItReturns) {
    SqliteConnection connection(File(), std::chrono::milliseconds(1000));
    SqliteStatement mode(connection, "PRAGMA synchronous");
    ASSERT_TRUE(mode.Step());
    EXPECT_EQ(mode.Integer(0), 2) << "synchronous=FULL";
}

class DamagedSqliteFileTest : public SqliteConnectionTest, public ::testing::WithParamInterface<Damage> {};

// A damaged file fails when it is opened, told apart from a busy or missing one, rather than half-way
// through a later read or write that a caller would try again.
TEST_P(DamagedSqliteFileTest, FailsToOpenAsDamaged) {
    Fill();
    testing::Inflict(GetParam(), File());
    try {
        SqliteConnection connection(File(), std::chrono::milliseconds(1000));
        ADD_FAILURE() << "opened a damaged file";
    } catch (const SqliteError& error) {
        EXPECT_TRUE(error.Damaged()) << error.what();
        EXPECT_NE(std::string(error.what()).find("store.sqlite"), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSqliteFileTest,
                         ::testing::Values(Damage::Truncated, Damage::GarbledHeader, Damage::GarbledPage,
                                           Damage::Junk),
                         [](const auto& info) { return std::string(testing::DamageName(info.param)); });

// Two game processes starting on an empty folder at once both make and open the same new file.
TEST(NewSqliteFileTest, TwoProcessesMakingItAtOnceBothOpenIt) {
    constexpr int kTrials = 20;
    int failed = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        platform::testing::TempDir dir;
        const auto file = dir.Path() / "fresh.sqlite";
        const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
        pid_t children[2] = {};
        for (pid_t& child : children) {
            child = ::fork();
            if (child == 0) {
                std::this_thread::sleep_until(start);
                try {
                    SqliteConnection connection(file, std::chrono::milliseconds(2000), Synchronous::Full);
                    connection.Execute("CREATE TABLE IF NOT EXISTS t (x)");
                } catch (const std::exception&) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
        }
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        }
    }
    EXPECT_EQ(failed, 0) << "of " << 2 * kTrials << " opens";
}

}  // namespace
}  // namespace platform
