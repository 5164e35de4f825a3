/*
 * Runs a table of stored player snapshots through the coin arithmetic and checks what comes out of
 * both stages. A row goes to Spend or Add, and the resulting change goes to Decision, so no
 * database is involved. A Changed verdict has to become an update, and any other verdict an abort
 * that carries the verdict's text as its reason.
 */
#include <gtest/gtest.h>

#include <limits>

#include "economy/CoinLedger.h"

namespace economy {
namespace {

using platform::docdb::DocMap;
using platform::docdb::DocumentSnapshot;
using platform::docdb::DocValue;
using platform::docdb::TransactionDecision;

// Takes a DocValue so that a row can hold the balance as text, a whole number or a fraction.
// Trophies is a bystander that a coin change must not write back.
DocumentSnapshot Stored(DocValue coins) {
    return {true, "Guest12345_AB", DocMap{{"TotalCoin", coins}, {"Trophies", 4}}};
}

TEST(CoinLedgerTest, ChangesAreComputedFromTheStoredBalanceOnly) {
    // Held in 64 bits so that kMax + 1 is an ordinary amount here and not an overflow in the test
    // itself.
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        DocumentSnapshot stored;
        bool spend;
        std::int64_t amount;
        CoinVerdict verdict;
        // Compared only when the verdict is Changed; in the other rows it has no effect.
        std::int32_t after;
    };
    // Add may take a balance below zero (10 - 30 = -20), while Spend refuses when 99 has to cover
    // 100. Both ends of the 32-bit range are crossed by one coin.
    const Case cases[] = {
        {"reward", Stored("120"), false, 50, CoinVerdict::Changed, 170},
        {"zero reward", Stored("120"), false, 0, CoinVerdict::Changed, 120},
        {"correction below zero", Stored("10"), false, -30, CoinVerdict::Changed, -20},
        {"purchase", Stored("250"), true, 100, CoinVerdict::Changed, 150},
        {"purchase of everything", Stored("100"), true, 100, CoinVerdict::Changed, 0},
        {"free bottle", Stored("0"), true, 0, CoinVerdict::Changed, 0},
        {"purchase beyond the balance", Stored("99"), true, 100, CoinVerdict::NotEnoughCoins, 99},
        {"negative price", Stored("99"), true, -1, CoinVerdict::OutOfRange, 99},
        {"balance would overflow", Stored(DocValue(std::to_string(kMax))), false, 1, CoinVerdict::OutOfRange,
         0},
        {"amount out of range", Stored("0"), false, kMax + 1, CoinVerdict::OutOfRange, 0},
        {"balance below the range", Stored("-2147483648"), false, -1, CoinVerdict::OutOfRange, 0},
        {"balance stored as a number, written back as text", Stored(120), false, 5, CoinVerdict::Changed,
         125},
        {"balance stored as a fraction", Stored(1.5), false, 5, CoinVerdict::NotANumber, 0},
        {"balance is not a number", Stored("lots"), false, 5, CoinVerdict::NotANumber, 0},
        {"no balance", {true, "x", DocMap{{"Trophies", 4}}}, false, 5, CoinVerdict::NotANumber, 0},
        {"no document", {false, "x", {}}, false, 5, CoinVerdict::NoDocument, 0},
    };
    for (const Case& c : cases) {
        const CoinChange change =
            c.spend ? CoinLedger::Spend(c.stored, c.amount) : CoinLedger::Add(c.stored, c.amount);
        EXPECT_EQ(change.verdict, c.verdict) << c.what;
        const TransactionDecision decision = CoinLedger::Decision(change);
        if (c.verdict == CoinVerdict::Changed) {
            EXPECT_EQ(change.after, c.after) << c.what;
            ASSERT_EQ(decision.GetKind(), TransactionDecision::Kind::Update) << c.what;
            // The whole map is compared, so an extra field fails the row, and so does a balance
            // written as a number: a stored 120 plus 5 must come back as the text "125".
            EXPECT_EQ(decision.Data(), (DocMap{{"TotalCoin", DocValue(std::to_string(c.after))}})) << c.what;
        } else {
            EXPECT_EQ(decision.GetKind(), TransactionDecision::Kind::Abort) << c.what;
            EXPECT_EQ(decision.Reason(), CoinVerdictText(c.verdict)) << c.what;
        }
    }
}

}  // namespace
}  // namespace economy
