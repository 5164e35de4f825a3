/*
 * Covers the three helpers behind file addresses: parsing an address into a path, reading a file
 * under a size cap, and deciding whether a path lies inside a folder. Parsing is checked by a
 * table, the other two against real files, folders and links in a temporary directory. The helpers
 * are called separately here, so parsing may return a path that the folder check would refuse.
 */
#include "engine/net/FileAddress.h"

#include <gtest/gtest.h>

#include "platform/TempDir.h"

#include <fstream>

namespace engine {
namespace {

struct AddressCase {
    const char* url;
    const char* path;   // when it names one
    const char* error;  // when it names none
};

class FileAddressTest : public ::testing::TestWithParam<AddressCase> {};

// Both fields are compared in every row, so a refused address must not leave a path behind, nor a
// good one an error.
TEST_P(FileAddressTest, NamesItsPathOrSaysWhyNot) {
    const AddressCase& c = GetParam();
    const FileAddress address = ParseFileAddress(c.url);
    EXPECT_EQ(address.path, c.path);
    EXPECT_EQ(address.error, c.error);
}

// The query and fragment are cut off before decoding: "%23" becomes a "#" inside the name, while a
// bare "#top" is dropped. "%2e%2e" is decoded to ".." but not resolved, which leaves leaving a
// folder for InsideFolder to catch.
INSTANTIATE_TEST_SUITE_P(
    Addresses, FileAddressTest,
    ::testing::Values(AddressCase{"file:///a/b.png", "/a/b.png", ""},
                      AddressCase{"FILE:///a/b.png", "/a/b.png", ""},
                      AddressCase{"file://localhost/a/b.png", "/a/b.png", ""},
                      AddressCase{"file://LocalHost/a", "/a", ""}, AddressCase{"file:/a/b", "/a/b", ""},
                      AddressCase{"file:///my%20assets/promo%201%23.mp4", "/my assets/promo 1#.mp4", ""},
                      AddressCase{"file:///a/%2e%2e/b", "/a/../b", ""},
                      AddressCase{"file:///a/b.png?size=2#top", "/a/b.png", ""},
                      AddressCase{"file://example.org/a", "", "file address on another host"},
                      AddressCase{"file://localhost", "", "not a valid address"},
                      AddressCase{"file:a/b", "", "not a valid address"},
                      AddressCase{"file:///a%2", "", "not a valid address"},
                      AddressCase{"file:///a%zz", "", "not a valid address"},
                      AddressCase{"file:///a%00.png", "", "not a valid address"},
                      AddressCase{"http://127.0.0.1/a", "", "not a file address"}));

TEST(FileBytesTest, AFileIsReadWholeUpToTheCap) {
    const platform::testing::TempDir dir;
    const auto file = dir.Path() / "icon.png";
    // Nine bytes with a zero in the middle: a cap of 9 just admits the file and a cap of 8 refuses
    // it.
    std::ofstream(file, std::ios::binary) << std::string("\x89PNG\0tail", 9);
    std::string bytes;
    EXPECT_EQ(ReadFileBytes(file, 9, bytes), "");
    EXPECT_EQ(bytes, std::string("\x89PNG\0tail", 9));
    EXPECT_EQ(ReadFileBytes(file, 8, bytes), "reply larger than 8 bytes");
    // The path exists but is a folder, and gets the same message as a missing file.
    EXPECT_EQ(ReadFileBytes(dir.Path(), 100, bytes), "no file " + dir.Path().string());
    EXPECT_EQ(ReadFileBytes(dir.Path() / "missing", 100, bytes),
              "no file " + (dir.Path() / "missing").string());
}

// Neither ".." nor a link leads out of a folder, and a folder that names nothing holds nothing.
TEST(InsideFolderTest, OnlyWhatReallyLiesBelowTheFolder) {
    const platform::testing::TempDir dir;
    const auto assets = dir.Path() / "assets";
    std::filesystem::create_directories(assets / "clips");
    // A link inside the folder that points to its parent, so "assets/out/x" looks contained but
    // really means a file beside "assets".
    std::filesystem::create_directory_symlink(dir.Path(), assets / "out");
    // The clip is not created, so the answer must not depend on the file existing.
    EXPECT_TRUE(InsideFolder(assets / "clips" / "promo.mp4", assets));
    EXPECT_TRUE(InsideFolder(assets / "clips" / ".." / "icon.png", assets));
    EXPECT_FALSE(InsideFolder(assets / ".." / "settings.sqlite", assets));
    EXPECT_FALSE(InsideFolder(assets / "out" / "settings.sqlite", assets));
    // The name begins with the same letters as the folder, which a plain comparison of text
    // prefixes would accept.
    EXPECT_FALSE(InsideFolder(dir.Path() / "assets-copy" / "icon.png", assets));
    EXPECT_FALSE(InsideFolder(assets / "icon.png", ""));
}

}  // namespace
}  // namespace engine
