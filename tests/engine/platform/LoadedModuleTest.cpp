/*
 * Looks up functions by name in shared libraries, one that is present and one that is not, and
 * checks the pointer returned and the error text filled in. Failure is reported as a null pointer
 * plus a message, not as an exception.
 */
#include "engine/platform/LoadedModule.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// zlib is on every machine the game builds on, and exports a function of a known name.
constexpr const char* kPresentLibrary = "libz.so.1";

TEST(LoadedModuleTest, AnExportedFunctionIsFoundAndAMissingOneIsNamed) {
    LoadedModule module(kPresentLibrary);
    std::string error;
    using Version = const char* (*)();
    const auto version = reinterpret_cast<Version>(module.Function("zlibVersion", error));
    ASSERT_NE(version, nullptr) << error;
    // Calling through the pointer shows that it is the real function and not merely a non-null
    // address.
    EXPECT_FALSE(std::string(version()).empty());
    EXPECT_EQ(module.Function("NoSuchFunction", error), nullptr);
    EXPECT_NE(error.find("has no NoSuchFunction"), std::string::npos) << error;
}

TEST(LoadedModuleTest, ALibraryThatCannotLoadAnswersWhyEveryTime) {
    LoadedModule module("/nonexistent/libpillarhop_nothing.so");
    for (int ask = 0; ask < 2; ++ask) {
        // A fresh string each time, so the second answer cannot be the first one's leftover text.
        std::string error;
        EXPECT_EQ(module.Function("Anything", error), nullptr);
        EXPECT_NE(error.find("cannot load /nonexistent/libpillarhop_nothing.so"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine
