#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/DeviceIdentifier.h"
#include "platform/TempDir.h"

namespace engine {
namespace {

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

TEST(DeviceIdentifierTest, MadeOnceAndKeptInTheDataFolder) {
    platform::testing::TempDir dir;
    const DeviceIdentifier first(dir.Path());
    EXPECT_TRUE(DeviceIdentifier::IsWellFormed(first.Value())) << first.Value();
    EXPECT_EQ(FileText(dir.Path() / DeviceIdentifier::kFileName), first.Value());
    EXPECT_EQ(DeviceIdentifier(dir.Path()).Value(), first.Value());

    platform::testing::TempDir otherInstall;
    EXPECT_NE(DeviceIdentifier(otherInstall.Path()).Value(), first.Value());
}

TEST(DeviceIdentifierTest, ACorruptFileIsReplacedByANewId) {
    for (const std::string corrupt :
         {"", "short", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ", "0123456789ABCDEF0123456789ABCDEF"}) {
        platform::testing::TempDir dir;
        std::ofstream(dir.Path() / DeviceIdentifier::kFileName) << corrupt << '\n';
        const DeviceIdentifier id(dir.Path());
        EXPECT_TRUE(DeviceIdentifier::IsWellFormed(id.Value())) << corrupt;
        EXPECT_EQ(FileText(dir.Path() / DeviceIdentifier::kFileName), id.Value()) << corrupt;
        EXPECT_EQ(DeviceIdentifier(dir.Path()).Value(), id.Value());
    }
}

TEST(DeviceIdentifierTest, AFolderThatCannotBeWrittenStillGivesAnIdForThisRun) {
    platform::testing::TempDir dir;
    std::ofstream(dir.Path() / "plain-file") << "x";
    const DeviceIdentifier id(dir.Path() / "plain-file" / "data");
    EXPECT_TRUE(DeviceIdentifier::IsWellFormed(id.Value()));
}

}  // namespace
}  // namespace engine
