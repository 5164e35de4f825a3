/*
 * Pays advert rewards through a database whose transactions can be made to fail on cue, and checks
 * that the stored balance rises once per showing. The fixture gives the same scripted database to
 * the player document and the reward job, but reads results from the database file directly, past
 * the script. A test fills the script, calls Pay, then runs frames so that replies and retry
 * delays can play out. An unpaid reward stays under a settings key, which is how a newly built job
 * can pay it later. The closing test works on a snapshot alone and covers the list of paid
 * showings.
 */
#include "economy/CoinReward.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "EconomyJobs.h"
#include "economy/CoinLedger.h"
#include "economy/PlayerDocument.h"
#include "engine/LogCapture.h"
#include "engine/storage/SettingsStore.h"

namespace economy::testing {
namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

// The two fates look alike to the caller, which gets the same error from both; they differ in
// whether the write was committed.
enum class Fate { Unreachable, LoseReply };

// The embedded database with the fates of its next transactions scripted: one that never reaches the
// service, or one whose reply is lost after it committed. Every other call, and every transaction past
// the script, passes through.
class ScriptedFaults : public platform::docdb::DocumentDatabase {
    using DocumentSnapshot = platform::docdb::DocumentSnapshot;

public:
    // Keeps references only, so the database and the queue have to outlive this object.
    ScriptedFaults(platform::docdb::DocumentDatabase& inner, engine::MainThreadQueue& queue)
        : inner_(inner), queue_(queue) {}

    // Used from the front, one entry for each RunTransaction call.
    std::deque<Fate> next;
    // Counts RunTransaction calls, whether scripted or passed through; RunTransactionWithReads is
    // neither counted nor scripted.
    int transactions = 0;

    void Get(const std::string& c, const std::string& id, platform::SuccessCallback<DocumentSnapshot> ok,
             platform::FailureCallback fail) override {
        inner_.Get(c, id, std::move(ok), std::move(fail));
    }
    void Set(const std::string& c, const std::string& id, DocMap data, platform::docdb::SetOptions options,
             platform::SuccessCallback<platform::EmptyResult> ok, platform::FailureCallback fail) override {
        inner_.Set(c, id, std::move(data), options, std::move(ok), std::move(fail));
    }
    void Update(const std::string& c, const std::string& id, DocMap fields,
                platform::SuccessCallback<platform::EmptyResult> ok,
                platform::FailureCallback fail) override {
        inner_.Update(c, id, std::move(fields), std::move(ok), std::move(fail));
    }
    void Delete(const std::string& c, const std::string& id,
                platform::SuccessCallback<platform::EmptyResult> ok,
                platform::FailureCallback fail) override {
        inner_.Delete(c, id, std::move(ok), std::move(fail));
    }
    void RunTransaction(const std::string& c, const std::string& id,
                        platform::docdb::TransactionFunction decide,
                        platform::SuccessCallback<DocumentSnapshot> ok,
                        platform::FailureCallback fail) override {
        ++transactions;
        if (next.empty()) {
            inner_.RunTransaction(c, id, std::move(decide), std::move(ok), std::move(fail));
            return;
        }
        const Fate fate = next.front();
        next.pop_front();
        if (fate == Fate::Unreachable) {
            // The failure goes through the queue, so it arrives as a later reply and not from
            // inside the call. The decide function is dropped without being run, which leaves the
            // document untouched. The callback is captured by copy because it is used after this
            // call has returned.
            queue_.Post([fail] { fail(Unavailable()); });
            return;
        }
        // The transaction really runs, and only its success callback is swapped for one that
        // reports a failure. The callback is copied and not moved, since both the replacement and
        // the genuine failure path need it.
        inner_.RunTransaction(
            c, id, std::move(decide), [fail](const DocumentSnapshot&) { fail(Unavailable()); }, fail);
    }
    void RunTransactionWithReads(const std::string& c, const std::string& id,
                                 std::vector<platform::docdb::DocumentAddress> reads,
                                 platform::docdb::ReadingTransactionFunction decide,
                                 platform::SuccessCallback<DocumentSnapshot> ok,
                                 platform::FailureCallback fail) override {
        inner_.RunTransactionWithReads(c, id, std::move(reads), std::move(decide), std::move(ok),
                                       std::move(fail));
    }
    void Move(const std::string& c, const std::string& from, const std::string& to,
              platform::SuccessCallback<DocumentSnapshot> ok, platform::FailureCallback fail) override {
        inner_.Move(c, from, to, std::move(ok), std::move(fail));
    }
    void List(const std::string& c, platform::SuccessCallback<std::vector<DocumentSnapshot>> ok,
              platform::FailureCallback fail) override {
        inner_.List(c, std::move(ok), std::move(fail));
    }

private:
    static platform::ServiceError Unavailable() {
        return platform::ServiceError::Make(platform::ErrorCode::Unavailable, "service down");
    }

    platform::docdb::DocumentDatabase& inner_;
    engine::MainThreadQueue& queue_;
};

// A stored player with 300 coins and the reward job over the scripted database.
class CoinRewardTest : public EconomyJobs {
protected:
    static constexpr int kReward = 25;

    // The balance is replaced with a known one, stored as text, so that expected sums can be
    // written out: 300 + 25 = 325.
    CoinRewardTest() {
        DocMap stored = FirebaseData::NewPlayer(std::nullopt, kPlayFabId).ToDocument();
        stored["TotalCoin"] = DocValue("300");
        WriteStoredPlayer(stored);
    }

    // Opens the database file afresh, so a check sees what was committed and not a copy held in
    // memory, and it does not disturb the script or its count.
    platform::docdb::DocumentSnapshot Stored() {
        platform::docdb::DocumentStore store(dir.Path() /
                                             platform::docdb::EmbeddedDocumentDatabase::kFileName);
        return store.Get(PlayerDocument::kCollection, globals.session.DocumentId()).Value();
    }
    // Needs a stored TotalCoin that is text; both pointers are dereferenced unchecked.
    std::string StoredCoins() { return *Stored().Field("TotalCoin")->AsText(); }
    bool Kept() { return engine_.settings().HasKey(CoinReward::kPendingKey); }
    // Long enough for every retry the job makes: its delays add up to about a minute.
    void RunRetries() { RunFrames(90 * 60); }

    // Declaration order matters from here on: the document binds to the script and the fields
    // before it, and the reward job binds to the document, so each has to be built before its
    // user.
    ScriptedFaults faults{db, engine_.mainThread};
    FirebaseData data;
    std::vector<engine::Text*> noLabels;
    bool inventoryloaded = false;
    PlayerDocument document{faults, startUp, {data, noLabels, noLabels, inventoryloaded}, nullptr, [] {}};
    CoinReward reward{host, faults, document};
};

struct FailureCase {
    const char* what;
    std::vector<Fate> fates;
    // Must appear exactly once in the log. It tells a payment made by the last try from one that
    // the last try found already made.
    const char* logged;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }
};

class CoinRewardFailures : public CoinRewardTest, public ::testing::WithParamInterface<FailureCase> {};

// A write that fails is tried again, and one whose reply was lost after it committed is found paid by
// the next try: either way the reward is paid exactly once and nothing is left waiting.
TEST_P(CoinRewardFailures, AFailedPaymentIsTriedAgainAndPaysOnce) {
    const FailureCase& c = GetParam();
    faults.next.assign(c.fates.begin(), c.fates.end());
    engine::testing::LogCapture log;
    reward.Pay(kReward, "house-1");
    // No frame has run since Pay, so the reward has to be in the settings before any reply
    // arrives; otherwise a game closed at this point would lose it.
    EXPECT_TRUE(Kept()) << "kept until it has gone through";
    RunRetries();

    EXPECT_EQ(StoredCoins(), "325");
    // One transaction per scripted failure plus the one that gets through, so three fates give
    // four. A higher count would mean the job went on after it had succeeded.
    EXPECT_EQ(faults.transactions, static_cast<int>(c.fates.size()) + 1);
    EXPECT_EQ(log.CountContaining(c.logged), 1);
    EXPECT_FALSE(Kept());
    // The balance in memory has to follow too, even when the last try added nothing because an
    // earlier one had already committed.
    EXPECT_EQ(globals.totalCoin, "325");
    const auto stored = Stored();
    const DocValue* paid = stored.Field(CoinLedger::kPaidRewardsField);
    ASSERT_NE(paid, nullptr);
    // Compared as a whole array, so a showing recorded twice by a retry would fail here.
    EXPECT_EQ(*paid, DocValue(platform::docdb::DocArray{DocValue("house-1")}));
}

// In the last case the first try commits 325 and loses its reply, the next two change nothing, and
// the fourth finds house-1 in the paid list and leaves the balance at 325.
INSTANTIATE_TEST_SUITE_P(Cases, CoinRewardFailures,
                         ::testing::Values(FailureCase{"a write that never reached the service",
                                                       {Fate::Unreachable},
                                                       "added 25 coins for advert house-1: 300 -> 325"},
                                           FailureCase{"a write whose reply was lost after it committed",
                                                       {Fate::LoseReply},
                                                       "the reward of advert house-1 was paid already"},
                                           FailureCase{
                                               "a lost reply, then an unreachable service",
                                               {Fate::LoseReply, Fate::Unreachable, Fate::Unreachable},
                                               "the reward of advert house-1 was paid already"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The second Pay comes before any frame has run, while the first is still under way. The showing's
// id is what separates the payments: house-1 twice adds 25 once, and house-2 adds another 25 for
// the same amount.
TEST_F(CoinRewardTest, ARewardAskedForTwiceForOneShowingPaysOnce) {
    reward.Pay(kReward, "house-1");
    reward.Pay(kReward, "house-1");
    RunFrames(10);
    EXPECT_EQ(StoredCoins(), "325");
    reward.Pay(kReward, "house-2");
    RunFrames(10);
    EXPECT_EQ(StoredCoins(), "350") << "another showing is paid";
}

// A service that stays down past every retry costs the player nothing: the reward waits in the device's
// settings and the next start pays it, once, however often it starts.
TEST_F(CoinRewardTest, ARewardThatCouldNotBePaidIsPaidAtTheNextStart) {
    // Exactly as many failures as the job has attempts. One attempt too many would find the script
    // empty, pass through and pay, and the 300 below would not hold.
    faults.next.assign(CoinReward::kAttempts, Fate::Unreachable);
    engine::testing::LogCapture log;
    reward.Pay(kReward, "house-1");
    RunRetries();
    EXPECT_EQ(faults.transactions, CoinReward::kAttempts) << "bounded";
    EXPECT_EQ(StoredCoins(), "300");
    EXPECT_EQ(log.CountContaining("it is kept and paid at the next start"), 1);
    // Stops the test here if nothing was kept, since the restarts would have nothing to pay.
    ASSERT_TRUE(Kept());

    // A new job over the same settings stands in for a restart. The script is used up by now, so
    // the first pass pays 25, and the second has to add nothing. The frames run inside the loop
    // body because the job is destroyed at the end of each pass.
    for (int start = 0; start < 2; ++start) {
        CoinReward restarted(host, db, document);
        host.StartCoroutine(restarted.PayPending([] { return true; }));
        RunFrames(10);
    }
    EXPECT_EQ(StoredCoins(), "325");
    EXPECT_FALSE(Kept());
}

// The paid list keeps the newest showings only, so the document stays small over a long life.
TEST(CoinLedgerRewardTest, ThePaidListKeepsTheNewestShowings) {
    platform::docdb::DocumentSnapshot snapshot;
    snapshot.exists = true;
    platform::docdb::DocArray paid;
    // Fills the list exactly to its limit, so that one more showing has to push one out.
    for (std::size_t i = 0; i < CoinLedger::kPaidRewardsKept; ++i)
        paid.emplace_back("old-" + std::to_string(i));
    snapshot.data = {{"TotalCoin", DocValue("10")}, {CoinLedger::kPaidRewardsField, DocValue(paid)}};

    // An id still in the list is refused, here one from the middle and not from either end.
    EXPECT_EQ(CoinLedger::AddReward(snapshot, 5, "old-7").verdict, CoinVerdict::AlreadyPaid);
    const CoinChange change = CoinLedger::AddReward(snapshot, 5, "new");
    EXPECT_EQ(change.after, 15);
    // The snapshot is passed again because the new list is built from the stored one. The balance
    // and the list come back in a single update, so a showing cannot be paid without being
    // recorded.
    const auto decision = CoinLedger::RewardDecision(snapshot, change, "new");
    const platform::docdb::DocArray& kept = *decision.Data().at(CoinLedger::kPaidRewardsField).AsArray();
    EXPECT_EQ(kept.size(), CoinLedger::kPaidRewardsKept);
    // old-0 has gone and new is at the back: entries leave from the front and join at the end,
    // which keeps the size at the limit.
    EXPECT_EQ(kept.front(), DocValue("old-1"));
    EXPECT_EQ(kept.back(), DocValue("new"));
    EXPECT_EQ(decision.Data().at("TotalCoin"), DocValue("15"));
}

}  // namespace
}  // namespace economy::testing
