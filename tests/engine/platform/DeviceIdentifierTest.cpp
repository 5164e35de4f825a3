/*
 * Creates DeviceIdentifier objects over a temporary folder and checks which id each one ends up
 * with, where it came from and what is left on disk. The id lives in a file and in a settings
 * copy, and each test damages or removes one or both before constructing again. Constructing is
 * what reads, repairs and writes, so the order of file changes and constructions is the substance
 * of each test.
 */
#include "engine/platform/DeviceIdentifier.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "engine/storage/SettingsStore.h"
#include "platform/TempDir.h"

namespace engine {
namespace {

// Gives the first line without its newline, or an empty string when the file cannot be opened.
std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

class DeviceIdentifierTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir.Path() / DeviceIdentifier::kFileName; }
    // Binary mode keeps "\r\n" as written. The temporary stream closes at the end of the
    // statement, so the text is on disk before the next read.
    void WriteFile(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }

    platform::testing::TempDir dir;
    // Declared after dir because its initializer uses dir.Path(); members are built in this order.
    SettingsStore settings{dir.Path()};
};

TEST_F(DeviceIdentifierTest, MadeOnceKeptInTheDataFolderWithACopyInTheSettings) {
    const DeviceIdentifier first(dir.Path(), settings);
    EXPECT_TRUE(DeviceIdentifier::IsWellFormed(first.Value())) << first.Value();
    EXPECT_EQ(first.GetOrigin(), DeviceIdentifier::Origin::New);
    EXPECT_EQ(FileText(File()), first.Value());
    EXPECT_EQ(settings.GetString(DeviceIdentifier::kSettingsKey), first.Value());
    struct stat info {};
    ASSERT_EQ(::stat(File().c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the id is a credential: its owner alone may read it";

    const DeviceIdentifier again(dir.Path(), settings);
    EXPECT_EQ(again.Value(), first.Value());
    EXPECT_EQ(again.GetOrigin(), DeviceIdentifier::Origin::Stored);

    platform::testing::TempDir otherInstall;
    SettingsStore otherSettings(otherInstall.Path());
    EXPECT_NE(DeviceIdentifier(otherInstall.Path(), otherSettings).Value(), first.Value());
}

TEST_F(DeviceIdentifierTest, TheFileIsReadLeniently) {
    const std::string id = "0123456789abcdef0123456789abcdef";
    for (const std::string& text :
         std::vector<std::string>{id + "\r\n", " " + id, "0123456789ABCDEF0123456789ABCDEF", id + "\n\n"}) {
        WriteFile(text);
        // Without the settings copy the id can only come from the file, so a text that is not
        // understood cannot pass by being restored.
        settings.DeleteAll();
        // Mode 0444 takes away the owner's write permission too. The next round's WriteFile relies
        // on the constructor having set 0600, which the check at the end of this round confirms.
        std::filesystem::permissions(File(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
        const DeviceIdentifier read(dir.Path(), settings);
        EXPECT_EQ(read.Value(), id) << '"' << text << '"';
        EXPECT_EQ(read.GetOrigin(), DeviceIdentifier::Origin::Stored);
        struct stat info {};
        ASSERT_EQ(::stat(File().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "a file others may read is narrowed to its owner";
    }
}

TEST_F(DeviceIdentifierTest, ALostOrDamagedFileIsRestoredFromTheSettingsCopy) {
    const std::string id = DeviceIdentifier(dir.Path(), settings).Value();
    // "deleted" and "a folder" name an action; the other values are written as the file's text.
    // Each round starts from the file that the round before restored.
    for (const std::string damage :
         {"deleted", "", "short", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ", "a folder"}) {
        if (damage == "deleted") {
            std::filesystem::remove(File());
        } else if (damage == "a folder") {
            std::filesystem::remove(File());
            // The child matters: a folder that is not empty cannot be removed by a plain remove.
            std::filesystem::create_directories(File() / "inside");
        } else {
            WriteFile(damage);
        }
        const DeviceIdentifier restored(dir.Path(), settings);
        EXPECT_EQ(restored.Value(), id) << damage;
        EXPECT_EQ(restored.GetOrigin(), DeviceIdentifier::Origin::Restored) << damage;
        EXPECT_FALSE(restored.MayHaveLostOne());
        EXPECT_EQ(FileText(File()), id) << "the file is written again: " << damage;
    }
}

TEST_F(DeviceIdentifierTest, ADamagedFileWithoutACopyIsReplacedAndSaysSo) {
    WriteFile("not an id");
    const DeviceIdentifier id(dir.Path(), settings);
    EXPECT_TRUE(DeviceIdentifier::IsWellFormed(id.Value()));
    // Replaced, unlike New, tells that a file was there but held no usable id.
    EXPECT_EQ(id.GetOrigin(), DeviceIdentifier::Origin::Replaced);
    EXPECT_TRUE(id.MayHaveLostOne());
    EXPECT_EQ(FileText(File()), id.Value());
    EXPECT_EQ(DeviceIdentifier(dir.Path(), settings).Value(), id.Value());
}

TEST_F(DeviceIdentifierTest, AFolderThatCannotBeWrittenStillGivesAnIdForThisRun) {
    // A plain file used as a parent folder makes creating anything beneath it fail, whatever
    // rights the user has.
    std::ofstream(dir.Path() / "plain-file") << "x";
    const DeviceIdentifier id(dir.Path() / "plain-file" / "data", settings);
    EXPECT_TRUE(DeviceIdentifier::IsWellFormed(id.Value()));
}

}  // namespace
}  // namespace engine
