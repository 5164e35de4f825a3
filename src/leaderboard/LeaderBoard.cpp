/*
 * Fills a scrolling leaderboard once the player is signed in, and tries to pay the position reward
 * when the player's own entry turns up. Each fill empties the list, asks the sign-in component for
 * entries and adds a row for each; values from the player documents and downloaded pictures then
 * arrive separately, in no fixed order. A fill number drops board replies that a later request has
 * overtaken, and object references drop replies for rows already removed. The row template must be
 * set before entries arrive.
 */
#include "leaderboard/LeaderBoard.h"

#include <utility>

#include "economy/FirebaseData.h"
#include "economy/GlobalValues.h"
#include "economy/PlayerDocument.h"
#include "economy/PlayerSession.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/Downloader.h"
#include "engine/net/PictureDecoder.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "identity/PlayFabAuthentication.h"
#include "leaderboard/LeaderBoardEntry.h"
#include "platform/common/ServiceError.h"
#include "platform/docdb/DocumentDatabase.h"

namespace leaderboard {

namespace {

using economy::GlobalValues;
using platform::docdb::DocumentSnapshot;

// A row's reply finds the row again only while it is still shown.
LeaderBoardEntry* Live(const engine::ObjectRef& ref) {
    engine::GameObject* object = ref.Get();
    // A row marked as destroyed may still be reachable through its reference, so both cases count
    // as gone.
    if (!object || object->IsDestroyed()) return nullptr;
    return object->GetComponent<LeaderBoardEntry>();
}

}  // namespace

// Copies the settings and links but not the running state: row count, fill number and reward
// helper belong to one board, and a copy's callbacks must watch its own lifetime.
LeaderBoard::LeaderBoard(const LeaderBoard& other)
    : Cloneable(other),
      _maxResultsCount(other._maxResultsCount),
      _entryTemplate(other._entryTemplate),
      _leaderboardEntryParent(other._leaderboardEntryParent),
      defaultImage(other.defaultImage),
      scrollView(other.scrollView),
      playFabAuthentication(other.playFabAuthentication),
      db(other.db),
      downloader(other.downloader),
      today(other.today),
      coinsChanged(other.coinsChanged),
      rewardDone(other.rewardDone) {}

void LeaderBoard::Start() { StartCoroutine(WaitForSignIn()); }

engine::Routine LeaderBoard::WaitForSignIn() {
    co_await engine::WaitUntil{[] {
        const GlobalValues* globals = GlobalValues::Instance();
        return globals && globals->loggedIn;
    }};
    NewClearLeaderboard(true);
}

// Empties the list and fills it from the top, with the trophies board for true and the fast-shot
// board for false.
void LeaderBoard::NewClearLeaderboard(bool val) {
    if (_leaderboardEntryParent) {
        for (engine::Transform* child : _leaderboardEntryParent->transform.Children())
            engine().scene().Destroy(child->gameObject());
        if (auto* rect = _leaderboardEntryParent->GetComponent<engine::RectTransform>())
            rect->sizeDelta.y = 0.0f;
    }
    // AddRow places rows by this count. Left at 10, it would put the first new row ten rows down.
    rows_ = 0;
    if (scrollView) scrollView->ScrollTo(0.0f);
    GetLeaderboard(val ? kTrophies : kFastShot, false, 0);
}

// Requests one page of a board. It does not clear the list itself, so rows from a direct call are
// added below those already there.
void LeaderBoard::GetLeaderboard(const std::string& statisticName, bool friendsOnlyi, int startPosition) {
    lName = statisticName;
    // Each request takes a new number. If fill 4 is still on its way when fill 5 starts, the reply
    // to 4 finds fill_ at 5 and is dropped, so two boards cannot mix in one list.
    const int fill = ++fill_;
    if (!playFabAuthentication) {
        engine::LogError("the leaderboard has no sign-in to ask for its rows");
        return;
    }
    playFabAuthentication->GetLeaderboard(
        statisticName, friendsOnlyi, _maxResultsCount,
        [this, fill, alive = alive_.Watch()](const platform::backend::GetLeaderboardResult& result) {
            if (!alive() || fill != fill_) return;
            GetLeaderboardCallback(result);
        },
        startPosition);
}

// Adds a row for each entry and treats three kinds apart: the player's own, a named player's, and
// one without a name, which is shown as a guest and gets no picture.
void LeaderBoard::GetLeaderboardCallback(const platform::backend::GetLeaderboardResult& result) {
    const GlobalValues* globals = GlobalValues::Instance();
    const std::string ownId = globals ? globals->session.myPlayfabId() : "";
    for (const platform::backend::PlayerLeaderboardEntry& entry : result.Leaderboard) {
        LeaderBoardEntry& row = AddRow(rows_++);
        // Positions count from zero, so the first entry, 0, is shown as 1. PayOwnRow receives the
        // uncounted value.
        row.SetUserPosition(entry.Position + 1);
        // The test for an empty id keeps an entry with an empty PlayerId from passing as the
        // player's own before the session has an id.
        if (!ownId.empty() && entry.Profile.PlayerId == ownId) {
            PayOwnRow(entry.Position);
            row.SetUserName(FirstWord(entry.DisplayName));
            // The document id is made from the full display name, not from the shortened one on
            // the row.
            FillValues(row, economy::PlayerSession::DocumentIdFor(entry.DisplayName, entry.PlayFabId));
            LoadPicture(row, entry.Profile.AvatarUrl, true);
            row.SetYou();
        } else if (!entry.DisplayName.empty()) {
            row.SetUserName(FirstWord(entry.DisplayName));
            FillValues(row, economy::PlayerSession::DocumentIdFor(entry.DisplayName, entry.PlayFabId));
            // rfind with start 0 matches only at the beginning, so this asks whether the name
            // starts with kGuest; such rows keep the template's picture.
            if (entry.DisplayName.rfind(kGuest, 0) != 0) LoadPicture(row, entry.Profile.AvatarUrl, false);
        } else {
            row.SetUserName(kGuest);
            FillValues(row, economy::PlayerSession::DocumentIdFor("", entry.PlayFabId));
        }
    }
}

// Runs on each fill that holds the player's row, so it can run many times; PositionReward answers
// PaidBefore when the month is already settled. Both the database and the globals must be there.
void LeaderBoard::PayOwnRow(int position) {
    const GlobalValues* globals = GlobalValues::Instance();
    if (!db || !globals) return;
    const PositionReward::Amounts amounts{globals->position1, globals->position2, globals->position3,
                                          globals->position4to50};
    Reward().Run(
        today ? today() : PositionReward::LocalToday(), position, amounts, globals->session.DocumentId(),
        [this, alive = alive_.Watch()](const PositionReward::Result& reward) {
            if (!alive()) return;
            if (reward.outcome == PositionReward::Outcome::Paid) {
                engine::LogInfo("the month's leaderboard reward paid " +
                                std::to_string(reward.change.after - reward.change.before) + " coins");
                if (coinsChanged) coinsChanged();
            } else if (reward.outcome == PositionReward::Outcome::PaidBefore) {
                engine::LogInfo("the month's leaderboard reward was paid before");
            }
            // Called for every outcome, while coinsChanged is called only after a payment.
            if (rewardDone) rewardDone(reward);
        });
}

// Makes a row from the template and places it by its index. With a height of 80, index 3 goes to y
// = -240 and the list grows to 320, just enough for four rows.
LeaderBoardEntry& LeaderBoard::AddRow(int index) {
    engine::GameObject& object = engine().scene().Instantiate(*_entryTemplate, _leaderboardEntryParent);
    object.SetActive(true);
    // Rows stack down from the top of the list, which grows to hold them.
    if (auto* rect = object.GetComponent<engine::RectTransform>()) {
        const float height = rect->sizeDelta.y;
        rect->anchoredPosition.y = -height * static_cast<float>(index);
        if (auto* list = _leaderboardEntryParent->GetComponent<engine::RectTransform>())
            list->sizeDelta.y = height * static_cast<float>(index + 1);
    }
    auto* row = object.GetComponent<LeaderBoardEntry>();
    // A template without the entry component still works: the row gets one here.
    if (!row) row = &object.AddComponent<LeaderBoardEntry>();
    return *row;
}

// Reads the player's document and writes its values into the row. The reply holds an object
// reference, not the row, because the list may have been cleared by then.
void LeaderBoard::FillValues(LeaderBoardEntry& row, const std::string& documentId) {
    if (!db) return;
    db->Get(
        economy::PlayerDocument::kCollection, documentId,
        [this, ref = engine::ObjectRef(&row.gameObject()),
         alive = alive_.Watch()](const DocumentSnapshot& snapshot) {
            // The board is checked before the row, since lName is read further down.
            LeaderBoardEntry* shown = alive() ? Live(ref) : nullptr;
            if (!shown || !snapshot.exists) return;
            std::vector<std::string> problems;
            const economy::FirebaseData record =
                economy::FirebaseData::FromDocument(snapshot.data, &problems);
            for (const std::string& problem : problems)
                engine::LogWarning("leaderboard: player document " + snapshot.id + ": " + problem);
            // The rule follows the board shown when the reply arrives.
            if (lName == kTrophies) {
                const auto coins = record.TotalCoin ? economy::ParseCoins(*record.TotalCoin) : std::nullopt;
                // Coins that are missing or cannot be parsed leave the row's text as the template
                // has it, so no false zero appears.
                if (coins) shown->SetCoin(*coins);
            } else {
                shown->setuserscore(record.Time.value_or(""));
            }
            shown->setUserLevel(std::to_string(record.Trophies));
        },
        [documentId](const platform::ServiceError& error) {
            engine::LogError("leaderboard: player document " + documentId +
                             " could not be read: " + error.ErrorMessage);
        });
}

// Loads a picture for a row and finds the row again when the download ends.
void LeaderBoard::LoadPicture(LeaderBoardEntry& row, const std::string& url, bool own) {
    StartCoroutine(LoadTex(url, [this, own, ref = engine::ObjectRef(&row.gameObject())](
                                    const std::shared_ptr<engine::Texture>& texture) {
        LeaderBoardEntry* shown = Live(ref);
        if (!shown) return;
        if (own) {
            // Whatever the download gave, the own row shows the avatar this run signed in with.
            const GlobalValues* globals = GlobalValues::Instance();
            shown->SetUserPictureSprite(globals ? globals->userI : nullptr);
            return;
        }
        // An empty variant means the row's picture is left alone, which differs from showing the
        // default image.
        Picture picture = PictureFor(texture, defaultImage);
        if (auto* sprite = std::get_if<std::shared_ptr<engine::Sprite>>(&picture))
            shown->SetUserPictureSprite(std::move(*sprite));
    }));
}

// Downloads and decodes one picture and calls back exactly once, with null on failure. The
// arguments are taken by value because they must outlast the caller across the wait.
engine::Routine LeaderBoard::LoadTex(std::string urlid,
                                     std::function<void(std::shared_ptr<engine::Texture>)> callback) {
    if (!downloader) {
        engine::LogError("leaderboard: no downloader for " + urlid);
        callback(nullptr);
        co_return;
    }
    // Turns the downloader's callback into something the coroutine can await; the lambda's copy
    // resolves the reply awaited below.
    engine::Reply<engine::DownloadResult> reply;
    downloader->Get(urlid, [reply](const engine::DownloadResult& result) { reply.Resolve(result); });
    const engine::DownloadResult& result = co_await reply;
    if (!result.Ok()) {
        engine::LogError(result.error);
        callback(nullptr);
        co_return;
    }
    std::string problem;
    auto picture = engine::DecodePicture(engine().render(), result.data, "leaderboard " + urlid, problem);
    if (!picture) {
        engine::LogError("leaderboard picture " + urlid + ": " + problem);
        callback(nullptr);
        co_return;
    }
    callback(picture->texture);
}

void LeaderBoard::Share() {
    if (playFabAuthentication) playFabAuthentication->ShareOnFacebook(nullptr, nullptr);
}

// Picks the picture for a row. No texture, or one no higher than kSmallestPictureHeight, gives the
// default image; one too small for the cut gives the empty variant. Otherwise a square is cut,
// measured from the left and bottom edges: with an offset of 10 and a side of 100, say, a texture
// 200 high is cut from row 90.
LeaderBoard::Picture LeaderBoard::PictureFor(const std::shared_ptr<engine::Texture>& texture,
                                             const std::shared_ptr<engine::Sprite>& defaultImage) {
    if (!texture || texture->Height() <= kSmallestPictureHeight) return defaultImage;
    if (texture->Width() < kPictureOffset + kPictureSide || texture->Height() < kPictureOffset + kPictureSide)
        return std::monostate{};
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "leaderboard picture";
    sprite->texture = texture;
    // Sprite rows count from the top edge.
    sprite->rect = {kPictureOffset, texture->Height() - kPictureOffset - kPictureSide, kPictureSide,
                    kPictureSide};
    sprite->pivot = {0.0f, 0.0f};
    return sprite;
}

// "Ann Lee" gives "Ann". Without a space, find returns npos and substr keeps the whole name.
std::string LeaderBoard::FirstWord(const std::string& name) { return name.substr(0, name.find(' ')); }

// Built on first use because it needs the database, which is dereferenced here; PayOwnRow tests db
// before calling.
PositionReward& LeaderBoard::Reward() {
    if (!reward_) reward_ = std::make_unique<PositionReward>(engine().settings(), *db);
    return *reward_;
}

}  // namespace leaderboard
