/*
 * Checks the month-length calculation, the choice of the current bottle at start-up, the
 * single-instance rule and the reading of stored flags. The month cases need no engine, while the
 * others build a small one on a temporary folder. Settings live in that folder, so a second engine
 * opened on it after the first has gone sees what the first one stored.
 */
#include "economy/GlobalValues.h"

#include <gtest/gtest.h>

#include "economy/PrefManager.h"
#include "engine/core/Engine.h"
#include "engine/storage/SettingsStore.h"
#include "platform/TempDir.h"

namespace economy {
namespace {

struct MonthCase {
    int year;
    int month;  // 1..12
    int day;
    int lastDay;
    friend void PrintTo(const MonthCase& c, std::ostream* os) { *os << c.year << "-" << c.month; }
};

class LastDateTest : public ::testing::TestWithParam<MonthCase> {};

// std::tm counts years from 1900 and months from 0, so February 2024 goes in as tm_year 124 and
// tm_mon 1.
TEST_P(LastDateTest, IsTheNumberOfDaysOfTheMonth) {
    const MonthCase c = GetParam();
    std::tm today{};
    today.tm_year = c.year - 1900;
    today.tm_mon = c.month - 1;
    today.tm_mday = c.day;
    EXPECT_EQ(GlobalValues::getlastdate(today), c.lastDay);
}

// The century years cover the full leap rule: 2100 divides by 100 but not by 400 and has 28 days
// in February, while 2000 divides by 400 and has 29.
INSTANTIATE_TEST_SUITE_P(Months, LastDateTest,
                         ::testing::Values(MonthCase{2024, 2, 10, 29}, MonthCase{2023, 2, 28, 28},
                                           MonthCase{2100, 2, 1, 28}, MonthCase{2000, 2, 1, 29},
                                           MonthCase{2026, 4, 30, 30}, MonthCase{2026, 12, 22, 31},
                                           MonthCase{2027, 1, 31, 31}));

class GlobalValuesTest : public ::testing::Test {
protected:
    GlobalValues& Create(engine::Engine& engine) {
        engine.scene().BeginLoad();
        auto& globals = engine.scene().CreateObject("GlobalValues").AddComponent<GlobalValues>();
        engine.scene().EndLoad();
        return globals;
    }
    engine::EngineOptions Options() {
        engine::EngineOptions options;
        options.width = 90;
        options.height = 160;
        options.dataDir = data_.Path().string();
        return options;
    }
    platform::testing::TempDir data_;
};

// The inner scope destroys the first engine before the second opens the same folder, so "Cube99"
// can only arrive through the stored settings. With nothing stored, the starter is both selected
// and written back.
TEST_F(GlobalValuesTest, SelectsTheStoredBottleOrTheStarter) {
    {
        engine::Engine engine(Options());
        EXPECT_EQ(Create(engine).currentBottle, "Cube01");
        EXPECT_EQ(engine.settings().GetString("CurrentBalls", ""), "Cube01");
        engine.settings().SetString("CurrentBalls", "Cube99");
    }
    engine::Engine engine(Options());
    EXPECT_EQ(Create(engine).currentBottle, "Cube99");
}

// The first instance keeps its place and the later one marks its own object destroyed; no frame
// runs before the check, so the reference is read straight after creation.
TEST_F(GlobalValuesTest, ASecondInstanceDestroysItself) {
    engine::Engine engine(Options());
    GlobalValues& first = Create(engine);
    GlobalValues& second = Create(engine);
    EXPECT_EQ(GlobalValues::Instance(), &first);
    EXPECT_TRUE(second.gameObject().IsDestroyed());
}

// The default counts only when the key is absent: a stored 2 reads as false even though the
// default passed in is true.
TEST_F(GlobalValuesTest, OnlyAStoredOneReadsAsTrue) {
    engine::Engine engine(Options());
    engine::SettingsStore& store = engine.settings();
    store.SetInt("Flag", 2);
    EXPECT_FALSE(PrefManager::GetBool(store, "Flag", true));
    EXPECT_TRUE(PrefManager::GetBool(store, "Absent", true));
    EXPECT_FALSE(PrefManager::GetBool(store, "Absent", false));
    PrefManager::SetBool(store, "Flag", true);
    EXPECT_EQ(store.GetInt("Flag", 0), 1);
}

}  // namespace
}  // namespace economy
