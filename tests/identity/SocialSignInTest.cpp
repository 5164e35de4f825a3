/*
 * Plays the social sign-in from end to end: a guest is linked to a social name, a player signs in
 * with the social token alone, a sign-in is refused, or a step is called when it has nothing to
 * do. A SocialPlayer stands in for the dialog, the game runs frame by frame, and the results are
 * read from the session, the settings, the log and the files on disk. Linking and signing out both
 * end in a quit request, so their lasting effect is checked by starting another game on the same
 * folder. The refusal cases compare the guest before and after.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "economy/EconomyGame.h"
#include "engine/LogCapture.h"
#include "engine/render/Sprite.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"
#include "identity/PlayFabAuthentication.h"
#include "identity/SocialSignIn.h"
#include "panels/PopUpPanel.h"
#include "panels/SharedUIManager.h"
#include "platform/TempDir.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/backend/BackendServer.h"
#include "platform/common/Sha256.h"
#include "platform/docdb/DocumentStore.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"
#include "platform/social/SocialDatabase.h"
#include "platform/social/SocialProvider.h"

namespace identity {
namespace {

using economy::testing::EconomyGame;
using identity::testing::SocialPlayer;
using platform::docdb::DocMap;
using platform::docdb::DocValue;
namespace backend = platform::backend;

// A regular expression, not a name: tests match it against the whole player name, just as they do
// the literal "Robin Hood".
constexpr const char* kGuestName = "Guest[1-9][0-9]{4}";
// Room for the replies of a whole link: the sign-in, the Graph requests, the name and the move.
constexpr int kLinkFrames = 6000;

// Walks Purchase, then Cube, then the item. A missing field or one that is not a map counts as not
// owned, so a fresh document gives false instead of failing. The item's presence decides; its
// value is not looked at.
bool OwnsBottle(const platform::docdb::DocumentSnapshot& player, const std::string& item) {
    const DocValue* purchase = player.Field("Purchase");
    const DocMap* modes = purchase ? purchase->AsMap() : nullptr;
    if (!modes || !modes->count("Cube") || !modes->at("Cube").AsMap()) return false;
    return modes->at("Cube").AsMap()->count(item) > 0;
}

// The log as one text, to show with a failure.
std::string Joined(const engine::testing::LogCapture& log) {
    std::string text;
    for (const std::string& line : log.Lines()) text += line + "\n";
    return text;
}

bool Visible(EconomyGame& game, const std::string& name) {
    // The search includes inactive objects because a hidden button is a normal answer here. The
    // name must exist in the scene, since front() on an empty result is undefined.
    // ActiveInHierarchy also turns false when a parent is hidden.
    const engine::GameObject* object = game.Engine().scene().FindAllIncludingInactive(name).front();
    return object->ActiveInHierarchy();
}

class SocialSignInTest : public ::testing::Test {
protected:
    // Read straight from the backend's file. Tests that index the result expect the oldest account
    // of the folder at the front.
    std::vector<backend::BackendDatabase::Player> Players() {
        backend::BackendDatabase accounts(dir.Path() / backend::BackendServer::kFileName);
        return accounts.Players(100);
    }
    // Looks a document up by any id, so a test can also ask for one the session has already left
    // after a rename.
    platform::docdb::DocumentSnapshot Document(const std::string& id) {
        platform::docdb::DocumentStore store(dir.Path() /
                                             platform::docdb::EmbeddedDocumentDatabase::kFileName);
        return store.Get("PlayerId", id).Value();
    }
    // A guest with 200 coins and the second bottle, loaded and on the menu.
    void MakeRich(EconomyGame& game) {
        // The stored 300 reaches the running game through GetCoin, and the purchase may start only
        // once it has arrived. Buying index 1 for 100 then leaves 200 and adds the bottle stored
        // as Cube02. A failed ASSERT in here leaves just this helper, not the calling test.
        game.WriteStoredPlayer({{"TotalCoin", DocValue("300")}});
        game.Assets().GetCoin();
        ASSERT_TRUE(game.RunUntil([&] { return game.Globals().totalCoin == "300"; }));
        game.Assets().BuyBottle(100, 1);
        ASSERT_TRUE(game.RunUntil([&] { return game.Globals().totalCoin == "200"; }));
        game.RunFrames(120);
    }
    // Both the link and the sign-out finish by asking the engine to quit, so this one wait serves
    // for either button.
    bool RunUntilQuit(EconomyGame& game) {
        return game.RunUntil([&] { return game.Engine().QuitRequested(); }, kLinkFrames);
    }

    platform::testing::TempDir dir;
};

// Each row is one start on the same folder: what it finds stored, who it signs in as, and the control
// the player then presses, which ends the run.
TEST_F(SocialSignInTest, TheStoredSignInStatesFollowOneAnotherFromGuestToLinkedToNewGuest) {
    struct Start {
        const char* what;
        std::map<std::string, std::optional<std::string>> keys;  // nullopt: the key is absent
        const char* name;                                        // a pattern
        bool newAccount;
        const char* coins;
        bool ownsSecondBottle;
        const char* control;  // shown on the menu and pressed; null: none
    };
    const Start starts[] = {
        {"a new install is a guest",
         {{"LoginWithDevice", "Device"}, {"LoggedIn", std::nullopt}},
         kGuestName,
         true,
         "200",
         true,
         "SignInButton"},
        {"after the link: the linked player, by the device, under the social name",
         {{"LoginWithDevice", std::nullopt}, {"LoggedIn", "LoginWithFB"}, {"RestartApp", "Temp"}},
         "Robin Hood",
         false,
         "200",
         true,
         "SignOutButton"},
        {"after the sign-out: a new guest",
         {{"LoginWithDevice", "Device"}, {"LoggedIn", std::nullopt}, {"RestartApp", std::nullopt}},
         kGuestName,
         true,
         "0",
         false,
         nullptr},
    };
    // One player serves all the starts, so its counter covers the whole sequence: the dialog must
    // have been shown once, for the link, and not at the later starts.
    SocialPlayer robin{"Robin Hood"};
    // Carries the identity from one start to the next. Nothing is stored in it before the first
    // start, so the first account counts as new.
    std::string lastAccount;
    std::string lastDocument;
    for (const Start& start : starts) {
        SCOPED_TRACE(start.what);
        engine::testing::LogCapture log;
        EconomyGame game(dir.Path());
        robin.AttachTo(game);
        ASSERT_TRUE(game.RunUntilLoaded());
        // Applies to the first row alone. The linked start must find the 200 coins and the bottle
        // brought along, and the new guest must have neither.
        if (start.newAccount && start.ownsSecondBottle) MakeRich(game);
        game.RunFrames(2);

        const auto& session = game.Globals().session;
        EXPECT_TRUE(std::regex_match(session.PlayerName(), std::regex(start.name))) << session.PlayerName();
        EXPECT_EQ(session.myPlayfabId() != lastAccount, start.newAccount);
        EXPECT_EQ(game.Globals().totalCoin, start.coins);
        EXPECT_EQ(OwnsBottle(game.StoredPlayer(), "Cube02"), start.ownsSecondBottle);
        if (!start.newAccount) {
            // The id is the guest's from the previous start. The data was just found under the new
            // name, so a document left here would be a copy.
            EXPECT_FALSE(Document(lastDocument).exists) << "the old document moved";
        }
        engine::SettingsStore& settings = game.Engine().settings();
        for (const auto& [key, value] : start.keys) {
            // Checked in both directions: a key that should be absent fails the test as much as
            // one that is missing.
            EXPECT_EQ(settings.HasKey(key), value.has_value()) << key;
            if (value) {
                EXPECT_EQ(settings.GetString(key), *value) << key;
            }
        }
        // The last row presses nothing, yet its new guest must still be offered the sign-in.
        const std::string offered = start.control ? start.control : "SignInButton";
        EXPECT_TRUE(Visible(game, offered));
        EXPECT_FALSE(Visible(game, offered == "SignInButton" ? "SignOutButton" : "SignInButton"));

        // Noted before the press, because linking gives the document a new id through the new
        // name, and the next start has to look for the old one.
        lastAccount = session.myPlayfabId();
        lastDocument = session.DocumentId();
        if (!start.control) continue;
        game.Press(start.control);
        ASSERT_TRUE(RunUntilQuit(game)) << Joined(log);
        EXPECT_EQ(game.Engine().ExitStatus(), 0);
        // This line belongs to the quit after a link. The sign-out asks for the quit as well but
        // must not log it.
        EXPECT_EQ(log.CountContaining("Quit App Done"), offered == "SignInButton" ? 1 : 0);
        if (offered == "SignOutButton") {
            for (const char* key : {"LoggedIn", "LoginWithDevice", "RestartApp", "ConsentActive"})
                EXPECT_FALSE(settings.HasKey(key)) << "the sign-out forgets " << key;
        }
    }
    // One dialog for three starts: the linked start came back through the device without asking
    // the player.
    EXPECT_EQ(robin.asked, 1);
    EXPECT_EQ(robin.permissions, (std::vector<std::string>{"public_profile", "email"}));
    const auto players = Players();
    ASSERT_EQ(players.size(), 2u) << "the sign-out left the linked account and made a new guest";
    EXPECT_EQ(players[0].displayName, "Robin Hood");
    EXPECT_NE(players[0].avatarUrl.find("picture"), std::string::npos)
        << "the avatar is the social picture: " << players[0].avatarUrl;
}

TEST_F(SocialSignInTest, TheLinkGivesTheAvatarTheAccountAndTheLogTheirLines) {
    engine::testing::LogCapture log;
    EconomyGame game(dir.Path());
    SocialPlayer robin{"Robin Hood"};
    robin.AttachTo(game);
    ASSERT_TRUE(game.RunUntilLoaded());
    const auto defaultAvatar = game.Globals().userI;
    game.Press("SignInButton");
    // The quit is only a request, so the game object and its services can still be read
    // afterwards.
    ASSERT_TRUE(RunUntilQuit(game));
    PlayFabAuthentication& auth = game.Auth();
    EXPECT_EQ(auth.FacebookUserName, "Robin Hood");
    EXPECT_FALSE(auth.FacebookUserId.empty());
    ASSERT_NE(auth.FacebookUserPictureSprite, nullptr);
    EXPECT_EQ(auth.FacebookUserPictureSprite->pivot.x, 0.0f);
    // The picture may be smaller than the requested width but not larger.
    EXPECT_LE(auth.FacebookUserPictureSprite->rect.width, PlayFabAuthentication::PictureWidth);
    EXPECT_EQ(auth.urlid, Players()[0].avatarUrl);
    // Each step of the link must leave its line exactly once; a second one would mean that a step
    // ran twice.
    for (const char* line :
         {"Linking FB", "LogOnPlayFab => Success!", "GetFacebookUserName => Success! (name: Robin Hood)",
          "GetFacebookUserPicture => Success!", "Avatar URL Updated", "Quit App Done"})
        EXPECT_EQ(log.CountContaining(line), 1) << line;
    const auto account = SocialPlayer::Services(game).accounts->CurrentUser();
    ASSERT_TRUE(account) << "the first social sign-in makes the device's database account";
    // The database account keeps the default avatar's address, while the backend account is
    // compared with urlid above.
    EXPECT_EQ(account->photoUrl, auth.DefaultAvatarUrl);
    const std::string token = SocialPlayer::Services(game).social->CurrentAccessToken()->tokenString;
    // The token gives access to the social account, so it may appear in no line of the whole link.
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(SocialSignInTest, APlayerWithoutTheDeviceKeySignsInWithTheSocialToken) {
    std::string account;
    {
        engine::testing::LogCapture log;
        // Signed in already when the scene starts (as after a scene change), so no device sign-in runs.
        EconomyGame game(dir.Path(), {}, true,
                         [](engine::Engine&) { economy::GlobalValues::Instance()->loggedIn = true; });
        SocialPlayer ada{"Ada Lovelace"};
        ada.AttachTo(game);
        // Called directly instead of through the button, since this player has no guest session to
        // link.
        game.Auth().LoginWithFacebook();
        ASSERT_TRUE(game.RunUntilLoaded(kLinkFrames));
        // Being loaded does not yet mean that this key is stored, so it has a wait of its own
        // before the settings are checked.
        ASSERT_TRUE(game.RunUntil([&] { return game.Engine().settings().HasKey("LoggedIn"); }));
        engine::SettingsStore& settings = game.Engine().settings();
        EXPECT_FALSE(settings.HasKey("LoginWithDevice"));
        EXPECT_EQ(settings.GetString("LoginInfo"), "LoginWithFB");
        // This route leaves a different marker from the link of a guest, which stores LoginWithFB
        // under the same key.
        EXPECT_EQ(settings.GetString("LoggedIn"), "DeviceID");
        // The direction is reversed here: there is no guest to link to the social account, so the
        // device is linked to the account the token opened.
        EXPECT_EQ(log.CountContaining("Linking FB"), 0);
        EXPECT_EQ(log.CountContaining("Linked Device ID"), 1);
        account = game.Globals().session.myPlayfabId();
        EXPECT_EQ(game.Globals().session.PlayerName(), "Ada Lovelace");
        EXPECT_TRUE(game.StoredPlayer().exists);
        // Unlike the link of a guest, this route goes on in the same run without a restart.
        EXPECT_FALSE(game.Engine().QuitRequested());
        EXPECT_FALSE(game.OverlayUp());

        // Signed in socially in this run: the share dialog offers the game's link.
        platform::social::ShareLinkContent offered;
        // Takes the share dialog's place, keeps the offered content for the checks and answers at
        // once that the player shared it.
        SocialPlayer::Services(game).socialDialogs->SetShareDialog(
            [&](const platform::social::ShareLinkContent& content,
                const platform::social::SocialDialogs::ShareAnswered& answer) {
                offered = content;
                answer(true);
                return true;
            });
        bool shared = false;
        game.Auth().ShareOnFacebook([&](const platform::social::ShareResult&) { shared = true; }, nullptr);
        ASSERT_TRUE(game.RunUntil([&] { return shared; }));
        EXPECT_EQ(offered.contentUrl, game.Auth()._contentUrl);
        EXPECT_NE(offered.contentUrl, "");
    }
    // The first game has ended with its block. No SocialPlayer is attached this time, so the start
    // has to find the account by the device alone.
    EconomyGame again(dir.Path());
    ASSERT_TRUE(again.RunUntilLoaded());
    EXPECT_EQ(again.Globals().session.myPlayfabId(), account) << "the device now signs in to that account";
    EXPECT_EQ(again.Globals().session.PlayerName(), "Ada Lovelace");
    EXPECT_TRUE(Visible(again, "SignOutButton"));
    ASSERT_EQ(Players().size(), 1u);
}

// Holds the documents file's write lock from another connection for a while, as another program would.
class DocumentsLocked {
public:
    DocumentsLocked(const std::filesystem::path& file, std::chrono::milliseconds hold) {
        sqlite3_open(file.c_str(), &db_);
        // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write, so the
        // file is already locked when the constructor returns.
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The thread keeps a pointer to this object, so the object must stay where it was built.
        // It can be neither copied nor moved, and the test therefore creates it in place with
        // emplace.
        release_ = std::thread([this, hold] {
            std::this_thread::sleep_for(hold);
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        });
    }
    ~DocumentsLocked() {
        // Joining first waits out the rest of the hold, so the transaction is committed and the
        // thread has finished with the connection before it is closed.
        release_.join();
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
    std::thread release_;
};

// Every refusal leaves the guest as they were: the name, the document, the stored keys; the game goes
// on, says why on the pop-up, and the sign-in can be tried again.
TEST_F(SocialSignInTest, ARefusedSignInLeavesTheGuestAsTheyWere) {
    {
        // Another player, on another device of this folder, took "Robin Hood" before.
        EconomyGame first(dir.Path());
        SocialPlayer robin{"Robin Hood"};
        robin.AttachTo(first);
        ASSERT_TRUE(first.RunUntilLoaded());
        first.Press("SignInButton");
        ASSERT_TRUE(RunUntilQuit(first));
    }
    struct Case {
        const char* what;
        SocialPlayer player;
        // Runs instead of the press, when the case needs another way in.
        std::function<void(EconomyGame&)> act;
        std::optional<std::string> message;  // on the pop-up; nullopt: none
        // A part of a log line that shows the refusal has happened; the wait below starts from it.
        const char* logged;
    };
    // Lives outside the cases because the last one fills it from its lambda and the loop empties
    // it again.
    std::optional<DocumentsLocked> lock;
    const std::filesystem::path documents = dir.Path() / platform::docdb::EmbeddedDocumentDatabase::kFileName;
    const Case cases[] = {
        {"the player cancels", SocialPlayer{"Ada", true}, nullptr, std::nullopt,
         "LoginResult is invalid (Cancelled=True, Error=, JSON="},
        {"the social account belongs to another player",
         {"Robin Hood"},
         nullptr,
         "This Facebook account is already linked to another player",
         "PlayFabErrorCallback => This Facebook account"},
        {"a name the backend does not take",
         {"Al"},
         nullptr,
         PlayFabAuthentication::kNameRefused,
         "PlayFabErrorCallback => "},
        {"the backend refuses a revoked token", SocialPlayer{"Grace Hopper"},
         [](EconomyGame& game) {
             // Signs in at the provider directly and waits for its token, then removes that token
             // from the network's database. The provider still holds a token the network no longer
             // knows, and SetLoggedInfo carries on with it, so the refusal comes from the backend
             // and not from the dialog.
             auto& social = *SocialPlayer::Services(game).social;
             social.LogInWithReadPermissions({"public_profile"}, nullptr);
             ASSERT_TRUE(game.RunUntil([&] { return social.CurrentAccessToken().has_value(); }));
             platform::social::SocialDatabase network(game.Engine().options().dataDir + "/social.sqlite");
             // The network's database identifies a token by its SHA-256 in hexadecimal, so the
             // plain text has to be hashed first.
             network.RemoveToken(platform::Sha256Hex(social.CurrentAccessToken()->tokenString));
             game.Auth().SetLoggedInfo();
         },
         PlayFabAuthentication::kLinkFailed, "AccessToken => The Facebook access token is not valid"},
        {"the document cannot be moved", SocialPlayer{"Linus Pauling"},
         [&](EconomyGame& game) {
             game.Press("SignInButton");
             // Locked after the press and held for 6.5 seconds, so that the document's move fails
             // while the rest of the link can get that far.
             lock.emplace(documents, std::chrono::milliseconds(6500));
         },
         PlayFabAuthentication::kLinkFailed, "the player document could not follow the new name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new device: a new guest on the same backend.
        std::filesystem::remove(dir.Path() / "device_id");
        // Both files must go. The device id alone would lead back to the earlier account, and the
        // stored keys would make the start look like a returning player's.
        std::filesystem::remove(dir.Path() / engine::SettingsStore::kFileName);
        engine::testing::LogCapture log;
        EconomyGame game(dir.Path());
        // A copy, because the cases are const while the player counts its dialogs, and because
        // AttachTo hands the dialog a pointer to this very object.
        SocialPlayer player = c.player;
        player.AttachTo(game);
        ASSERT_TRUE(game.RunUntilLoaded());
        // The name and document id from before the attempt are what every refusal has to give
        // back.
        const std::string guest = game.Globals().session.PlayerName();
        const std::string document = game.Globals().session.DocumentId();
        if (c.act) {
            c.act(game);
        } else {
            game.Press("SignInButton");
        }
        const auto& popUp = panels::SharedUIManager::PopUpPanel();
        // The log line alone comes too early: the overlay must be down, the sign-in no longer busy
        // and an expected pop-up shown. A cancel brings no message, so the pop-up is not waited
        // for there.
        ASSERT_TRUE(game.RunUntil(
            [&] {
                return log.CountContaining(c.logged) > 0 && !game.OverlayUp() && !game.Auth().SignInBusy() &&
                       (!c.message || popUp.Showing());
            },
            kLinkFrames))
            << Joined(log);
        // Waits until the lock is released, so the document can be read below. In the other cases
        // there is nothing to reset.
        lock.reset();
        // Leaves time for a late effect, such as a quit request, to show itself.
        game.RunFrames(30);
        EXPECT_FALSE(game.Engine().QuitRequested());
        if (c.message) {
            EXPECT_EQ(popUp._messageTxt->text, *c.message);
        }
        EXPECT_EQ(game.Globals().session.PlayerName(), guest);
        EXPECT_TRUE(Document(document).exists) << "the document stays where the name says";
        // The keys must still describe a guest, or the next start would treat the player as
        // linked.
        EXPECT_EQ(game.Engine().settings().GetString("LoginWithDevice"), "Device");
        EXPECT_FALSE(game.Engine().settings().HasKey("LoggedIn"));
        EXPECT_FALSE(game.Auth().IsLoggedOnFacebook) << "the next press opens the dialog again";
        for (const auto& account : Players()) {
            // The list also holds the players of the earlier cases, so just the account of this
            // game is compared. It shows that the backend kept the guest's name too, not only the
            // session.
            if (account.playFabId == game.Globals().session.myPlayfabId()) {
                EXPECT_EQ(account.displayName, guest);
            }
        }
        if (popUp.Showing()) game.Press("PopUpCloseButton");
        game.RunFrames(60);
        EXPECT_TRUE(Visible(game, "SignInButton"));
    }
}

TEST(SocialRequestTest, PicturePathsAndTheInvalidResultLine) {
    // The width is passed before the height, but the path names the height first: 64 and 32 become
    // height=32&width=64. The last argument adds redirect=false.
    EXPECT_EQ(PlayFabAuthentication::PicturePath("me", 300, 300, false),
              "/me/picture?type=square&height=300&width=300");
    EXPECT_EQ(PlayFabAuthentication::PicturePath("42", 64, 32, true),
              "/42/picture?type=square&height=32&width=64&redirect=false");
    platform::social::LoginResult cancelled;
    cancelled.cancelled = true;
    EXPECT_EQ(PlayFabAuthentication::InvalidResultLine("LoginResult", cancelled),
              "LoginResult is invalid (Cancelled=True, Error=, JSON={})");
    platform::social::LoginResult failed;
    failed.error = "no network";
    // The token in the reply must be left out of the line, while the other entries are kept.
    failed.dictionary = {{"access_token", "s3cret"}, {"error", "no network"}};
    const std::string line = PlayFabAuthentication::InvalidResultLine("LoginResult", failed);
    EXPECT_EQ(line,
              "LoginResult is invalid (Cancelled=False, Error=no network, JSON={\"error\":\"no network\"})");
}

TEST_F(SocialSignInTest, SignInStepsThatDoNothing) {
    EconomyGame game(dir.Path());
    SocialPlayer player{"Ada"};
    player.AttachTo(game);
    ASSERT_TRUE(game.RunUntilLoaded());
    PlayFabAuthentication& auth = game.Auth();
    // Created after loading, so the counts below concern these steps and not the start of the
    // game.
    engine::testing::LogCapture log;

    auth.ShareOnFacebook(nullptr, nullptr);
    EXPECT_EQ(log.CountContaining("ShareOnFacebook => Not logged on Facebook!"), 1);

    const std::string titleId = auth._playFabTitleId;
    // An empty title id has to stop the login before anything is asked. It is put back afterwards
    // because the login further down must get past this check.
    auth._playFabTitleId.clear();
    auth.LoginWithFacebook();
    EXPECT_EQ(log.CountContaining("PlayFabTitleId is null."), 1);
    auth._playFabTitleId = titleId;

    // A reply without the picture's address changes nothing.
    const std::string avatar = auth.urlid;
    // Each reply breaks the expected shape at another level: no data, data as a list, a url that
    // is a number, and a list at the top. The types have to be checked first, as nlohmann::json
    // throws when an array is indexed by a key.
    for (const char* reply : {R"({})", R"({"data":[]})", R"({"data":{"url":7}})", R"([1,2])"}) {
        platform::social::GraphResult result;
        result.dictionary = nlohmann::json::parse(reply);
        auth.GetTextureFromGraphResult(result);
        EXPECT_EQ(auth.urlid, avatar) << reply;
    }

    // A provider that holds a user already is signed out, without a dialog.
    auto& social = *SocialPlayer::Services(game).social;
    social.LogInWithReadPermissions({"public_profile"}, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return social.IsLoggedIn(); }));
    // The provider's own sign-in above may have shown the dialog, so the count is compared with
    // this value and not with zero.
    const int asked = player.asked;
    auth.LoginWithFacebook();
    // The frames let the sign-out finish and would also bring out a dialog or an overlay opened by
    // mistake.
    game.RunFrames(30);
    EXPECT_FALSE(social.IsLoggedIn());
    EXPECT_EQ(player.asked, asked);
    EXPECT_FALSE(game.OverlayUp());
    EXPECT_EQ(log.CountContaining("PlayFabErrorCallback"), 0);
    game.RunFrames(10);
    // None of these steps may have created a second account beside the guest.
    EXPECT_EQ(Players().size(), 1u);
}

}  // namespace
}  // namespace identity
