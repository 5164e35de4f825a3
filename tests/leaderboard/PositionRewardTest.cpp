#include "leaderboard/PositionReward.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "economy/FirebaseData.h"
#include "economy/PrefKeys.h"
#include "engine/HeadlessEngine.h"
#include "engine/storage/SettingsStore.h"
#include "platform/TempDir.h"
#include "platform/docdb/DocumentStore.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"
#include "platform/faults/FaultInjector.h"
#include "platform/faults/FaultyDocumentDatabase.h"

namespace leaderboard {
namespace {

using platform::docdb::DocValue;
using Outcome = PositionReward::Outcome;

constexpr const char* kDocument = "Ann_A1B2C3";
constexpr PositionReward::Amounts kAmounts{1000, 500, 250, 100};

std::tm Day(int year, int month, int day) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = 12;
    return date;
}

// One player's document in the real embedded database, and the devices that open the board: each with
// its own settings folder, as two phones (or a phone before and after a reinstall) have.
class PositionRewardTest : public engine::testing::HeadlessEngine {
protected:
    struct Device {
        explicit Device(platform::docdb::DocumentDatabase& db)
            : settings(folder.Path()), reward(settings, db) {}
        platform::testing::TempDir folder;
        engine::SettingsStore settings;
        PositionReward reward;
    };

    PositionRewardTest() : db(engine_.mainThread, Options()) { Store("120"); }

    platform::docdb::EmbeddedDocumentDatabase::Options Options() const {
        platform::docdb::EmbeddedDocumentDatabase::Options options;
        options.dataDir = data.Path();
        return options;
    }
    platform::docdb::DocumentStore Documents() const {
        return platform::docdb::DocumentStore(data.Path() /
                                              platform::docdb::EmbeddedDocumentDatabase::kFileName);
    }
    void Store(const std::string& coins) {
        auto record = economy::FirebaseData::NewPlayer(std::nullopt, "A1B2C3");
        record.TotalCoin = coins;
        ASSERT_TRUE(
            Documents()
                .Set("PlayerId", kDocument, record.ToDocument(), platform::docdb::SetOptions::Overwrite)
                .Ok());
    }
    std::string Stored(const char* field) const {
        const auto snapshot = Documents().Get("PlayerId", kDocument);
        const DocValue* value = snapshot.Ok() ? snapshot.Value().Field(field) : nullptr;
        return value && value->AsText() ? *value->AsText() : "";
    }
    // Opens the board on `device` and waits for the decision.
    Outcome Open(Device& device, const std::tm& today, int position, const std::string& id = kDocument) {
        return Open(device.reward, today, position, id);
    }
    Outcome Open(PositionReward& reward, const std::tm& today, int position,
                 const std::string& id = kDocument) {
        std::optional<Outcome> outcome;
        reward.Run(today, position, kAmounts, id,
                   [&outcome](const PositionReward::Result& result) { outcome = result.outcome; });
        for (int frame = 0; frame < 600 && !outcome; ++frame) {
            RunFrames(1);
            if (!outcome) engine_.mainThread.WaitForWork(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(outcome.has_value()) << "no decision came";
        return outcome.value_or(Outcome::Failed);
    }

    platform::testing::TempDir data;
    platform::docdb::EmbeddedDocumentDatabase db;
};

// The last day of a 30-day month pays rank 4 once; opening again that day pays nothing; the next day,
// which is no payout day, sets "Rewarded" back to 0 and pays nothing either.
TEST_F(PositionRewardTest, PaysOnThePayoutDayOnceAndResetsTheDayAfter) {
    Device phone(db);
    EXPECT_EQ(Open(phone, Day(2026, 11, 30), 3), Outcome::Paid);
    EXPECT_EQ(Stored("TotalCoin"), "220");
    EXPECT_EQ(Stored("RewardedMonth"), "2026-11");
    EXPECT_EQ(phone.settings.GetInt(economy::PrefKeys::kRewarded), 1);

    EXPECT_EQ(Open(phone, Day(2026, 11, 30), 3), Outcome::AlreadyRewarded);
    EXPECT_EQ(Stored("TotalCoin"), "220");

    EXPECT_EQ(Open(phone, Day(2026, 12, 1), 3), Outcome::NotPayoutDay);
    EXPECT_EQ(phone.settings.GetInt(economy::PrefKeys::kRewarded), 0);
    EXPECT_EQ(Stored("TotalCoin"), "220");

    // The next month's payout day pays again.
    EXPECT_EQ(Open(phone, Day(2026, 12, 31), 0), Outcome::Paid);
    EXPECT_EQ(Stored("TotalCoin"), "1220");
    EXPECT_EQ(Stored("RewardedMonth"), "2026-12");
}

// A second device (or the same one after a reinstall) starts with "Rewarded" 0: the document's month
// keeps it from paying the player twice, and it settles the month on that device too.
TEST_F(PositionRewardTest, ASecondDeviceFindsTheMonthPaid) {
    Device phone(db);
    Device tablet(db);
    EXPECT_EQ(Open(phone, Day(2026, 12, 31), 0), Outcome::Paid);
    EXPECT_EQ(Open(tablet, Day(2026, 12, 31), 0), Outcome::PaidBefore);
    EXPECT_EQ(Stored("TotalCoin"), "1120");
    EXPECT_EQ(tablet.settings.GetInt(economy::PrefKeys::kRewarded), 1);
}

struct RankCase {
    int position;
    int paid;  // added to the 120 stored
    Outcome outcome;
    int rewardedKey;
    friend void PrintTo(const RankCase& c, std::ostream* os) { *os << "position " << c.position; }
};

class RewardByRankTest : public PositionRewardTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(RewardByRankTest, PaysTheAmountOfTheRank) {
    const RankCase& c = GetParam();
    Device phone(db);
    EXPECT_EQ(Open(phone, Day(2024, 2, 29), c.position), c.outcome);
    EXPECT_EQ(Stored("TotalCoin"), std::to_string(120 + c.paid));
    EXPECT_EQ(phone.settings.GetInt(economy::PrefKeys::kRewarded), c.rewardedKey);
}

INSTANTIATE_TEST_SUITE_P(
    Ranks, RewardByRankTest,
    ::testing::Values(RankCase{0, 1000, Outcome::Paid, 1}, RankCase{1, 500, Outcome::Paid, 1},
                      RankCase{2, 250, Outcome::Paid, 1}, RankCase{3, 100, Outcome::Paid, 1},
                      RankCase{49, 100, Outcome::Paid, 1}, RankCase{50, 0, Outcome::Unranked, 0}));

// A payment that cannot be made leaves "Rewarded" 0 and nothing written, so the next opening pays.
TEST_F(PositionRewardTest, ARefusedPaymentIsTriedAgainAtTheNextOpening) {
    Store("not a number");
    Device phone(db);
    EXPECT_EQ(Open(phone, Day(2026, 12, 31), 0), Outcome::Refused);
    EXPECT_EQ(Stored("RewardedMonth"), "");
    EXPECT_EQ(phone.settings.GetInt(economy::PrefKeys::kRewarded), 0);
    EXPECT_EQ(Open(phone, Day(2026, 12, 31), 0, "Nobody_X"), Outcome::Refused) << "no document, no payment";

    Store("5");
    EXPECT_EQ(Open(phone, Day(2026, 12, 31), 0), Outcome::Paid);
    EXPECT_EQ(Stored("TotalCoin"), "1005");
}

// The database committed the payment but its reply was lost: the device cannot know, tries again at the
// next opening, and finds the month paid instead of paying it twice.
TEST_F(PositionRewardTest, APaymentWhoseReplyWasLostIsNotPaidAgain) {
    platform::FaultSettings lose;
    lose.lostReplyShare = 1.0;
    platform::FaultyDocumentDatabase lossy(
        std::make_unique<platform::docdb::EmbeddedDocumentDatabase>(engine_.mainThread, Options()),
        platform::FaultInjector::Make(engine_.mainThread, lose, "documents"));
    Device phone(lossy);
    EXPECT_EQ(Open(phone, Day(2026, 12, 31), 1), Outcome::Failed);
    EXPECT_EQ(Stored("TotalCoin"), "620");
    EXPECT_EQ(phone.settings.GetInt(economy::PrefKeys::kRewarded), 0);

    PositionReward recovered(phone.settings, db);
    EXPECT_EQ(Open(recovered, Day(2026, 12, 31), 1), Outcome::PaidBefore);
    EXPECT_EQ(Stored("TotalCoin"), "620");
    EXPECT_EQ(phone.settings.GetInt(economy::PrefKeys::kRewarded), 1);
}

TEST(PayoutDayTest, IsTheLastDayOfTheLocalMonth) {
    EXPECT_TRUE(PositionReward::IsPayoutDay(Day(2024, 2, 29)));
    EXPECT_FALSE(PositionReward::IsPayoutDay(Day(2024, 2, 28)));
    EXPECT_TRUE(PositionReward::IsPayoutDay(Day(2025, 2, 28)));
    EXPECT_TRUE(PositionReward::IsPayoutDay(Day(2026, 4, 30)));
    EXPECT_FALSE(PositionReward::IsPayoutDay(Day(2026, 12, 30)));
    EXPECT_EQ(PositionReward::MonthOf(Day(2026, 3, 31)), "2026-03");
}

}  // namespace
}  // namespace leaderboard
