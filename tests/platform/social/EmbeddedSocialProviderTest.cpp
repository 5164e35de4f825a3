/*
 * Drives EmbeddedSocialProvider through sign-in, graph requests, pictures, shares and sign-out,
 * with a scripted player in place of the dialogs and a clock that moves only when a test advances
 * it. The fixture gives the provider a queue, a temporary folder and the player's dialogs; its
 * helpers start a request, wait on that queue and return the reply as a value. Some tests also
 * open the same folder directly, to check what was stored rather than what was answered. A sign-in
 * that should complete by itself needs its answer queued on the player beforehand.
 */
#include "platform/social/EmbeddedSocialProvider.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "contract/CallProbe.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/HttpDownloader.h"
#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/social/SocialDatabase.h"
#include "platform/social/SocialDirectory.h"

namespace platform::social {
namespace {

using namespace std::chrono_literals;

// A player at the dialogs: answers each sign-in with the next of the queued answers (none queued: the
// dialog stays open until Answer is called), posts or cancels shares, and remembers what was asked.
class ScriptedPlayer {
public:
    // Both dialogs capture this player by pointer, so it must outlive whatever holds them. Each
    // call makes a new SocialDialogs, but they all draw on the same queued answers.
    std::shared_ptr<SocialDialogs> Dialogs() {
        auto dialogs = std::make_shared<SocialDialogs>();
        dialogs->SetSignInDialog(
            [this](const std::vector<std::string>& permissions, SocialDialogs::SignInAnswered answered) {
                // Recorded before the choice below, so a dialog left open is remembered too.
                asked.push_back(permissions);
                if (answers.empty()) {
                    open = std::move(answered);
                    return true;
                }
                // Copied and removed before the callback runs, so a callback that starts another
                // sign-in meets the next answer and not this one again.
                auto answer = answers.front();
                answers.pop_front();
                answered(answer);
                return true;
            });
        dialogs->SetShareDialog(
            [this](const ShareLinkContent&, const SocialDialogs::ShareAnswered& answered) {
                // Answered inside the call, with postShares read at that moment, so a test can
                // change the player's mind between two shares.
                answered(postShares);
                return true;
            });
        return dialogs;
    }
    // Answers the dialog that was left open; there must be one, or there is no callback to call.
    // The callback is taken out and `open` cleared first, so a dialog opened from within the
    // callback is not wiped afterwards.
    void Answer(const SocialDialogs::SignInAnswer& answer) {
        auto answered = std::move(open);
        open = nullptr;
        answered(answer);
    }

    std::deque<SocialDialogs::SignInAnswer> answers;
    std::vector<std::vector<std::string>> asked;
    SocialDialogs::SignInAnswered open;
    bool postShares = true;
};

class EmbeddedSocialProviderTest : public ::testing::Test {
protected:
    EmbeddedSocialProviderTest() { Remake(); }

    // Acts as a restart: the folder and the clock's offset stay, only the provider is new. The old
    // one is reset first because make_unique would otherwise build the new one while the old still
    // had the folder open.
    void Remake() {
        provider.reset();
        provider = std::make_unique<EmbeddedSocialProvider>(
            queue, EmbeddedSocialProvider::Options{dir.Path(), Pictures(), Clock(), player.Dialogs()});
        provider->Init(nullptr);
    }
    std::filesystem::path Pictures() const { return dir.Path() / "pictures"; }
    // Midnight UTC on 24 December 2026 plus the offset. The lambda shares ownership of the offset,
    // so each clock handed out follows later calls of Advance, and the atomic lets another thread
    // read it meanwhile.
    SocialServer::Clock Clock() const {
        return [offset = offset_] {
            return std::chrono::system_clock::time_point(
                       std::chrono::sys_days{std::chrono::year{2026} / 12 / 24}) +
                   std::chrono::milliseconds(offset->load());
        };
    }
    void Advance(std::chrono::milliseconds by) { *offset_ += by.count(); }

    // Result has to be named by the caller, since it cannot be deduced; `start` receives the
    // callback to pass on to the provider.
    template <class Result, class Start>
    Result Reply(Start start) {
        return platform::testing::AwaitReply<Result>(queue, start);
    }
    // The answer is queued before the request because the dialog takes it as soon as it is asked.
    // If the provider refused without asking, the name would stay queued for the next sign-in.
    LoginResult SignIn(const std::string& name) {
        player.answers.push_back({false, name});
        return Reply<LoginResult>([&](auto done) {
            provider->LogInWithReadPermissions({"public_profile", "email"}, done);
        });
    }
    GraphResult Graph(const std::string& path) {
        return Reply<GraphResult>([&](auto done) { provider->GraphGet(path, done); });
    }
    ShareResult Share(const std::string& url) {
        return Reply<ShareResult>([&](auto done) {
            provider->ShareLink({url, "Pillar Hop", "Hop on", ""}, done);
        });
    }

    engine::MainThreadQueue queue;
    platform::testing::TempDir dir;
    ScriptedPlayer player;
    std::shared_ptr<std::atomic<std::int64_t>> offset_ = std::make_shared<std::atomic<std::int64_t>>(0);
    // Declared last and so destroyed first, while the queue, folder and player it was given still
    // exist.
    std::unique_ptr<EmbeddedSocialProvider> provider;
};

// The size of an encoded picture, or nothing when it is not one.
std::optional<std::pair<int, int>> PictureSize(const std::vector<std::uint8_t>& bytes) {
    // The stream reads the bytes in place without copying them. The 1 passed to IMG_Load_RW makes
    // it close the stream even when loading fails, so only the surface is left to free. Empty
    // input yields no stream and ends as nullopt.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* picture = source ? IMG_Load_RW(source, 1) : nullptr;
    if (!picture) return std::nullopt;
    std::pair<int, int> size{picture->w, picture->h};
    SDL_FreeSurface(picture);
    return size;
}

TEST_F(EmbeddedSocialProviderTest, ANameSignsInToItsOwnAccountMadeOnceWithItsPicture) {
    const auto first = SignIn("Ann Example");
    ASSERT_TRUE(first.error.empty()) << first.error;
    ASSERT_TRUE(first.accessToken);
    EXPECT_EQ(first.accessToken->tokenString.size(), 64u) << "256 random bits as hex";
    EXPECT_EQ(first.accessToken->permissions, (std::vector<std::string>{"public_profile", "email"}));
    EXPECT_EQ(player.asked.back(), (std::vector<std::string>{"public_profile", "email"}));
    EXPECT_TRUE(std::filesystem::exists(Pictures() / ("social-" + first.accessToken->userId + ".png")));
    const auto me = Graph("/me");
    EXPECT_EQ(me.dictionary, (nlohmann::json{{"id", first.accessToken->userId}, {"name", "Ann Example"}}));

    const auto again = SignIn("  Ann Example ");
    ASSERT_TRUE(again.accessToken);
    EXPECT_EQ(again.accessToken->userId, first.accessToken->userId) << "outer spaces are not part of a name";
    EXPECT_NE(again.accessToken->tokenString, first.accessToken->tokenString);

    // After the restart Ann's account is read with Bob signed in, so her name can only come from
    // the folder and not from her own session.
    Remake();
    const auto other = SignIn("Bob");
    ASSERT_TRUE(other.accessToken);
    EXPECT_NE(other.accessToken->userId, first.accessToken->userId);
    EXPECT_EQ(Graph("/" + first.accessToken->userId).dictionary.value("name", ""), "Ann Example")
        << "the account outlives the run";
}

TEST_F(EmbeddedSocialProviderTest, TheFileKeepsOnlyDigestsOfTokens) {
    const auto signedIn = SignIn("Ann");
    ASSERT_TRUE(signedIn.accessToken);
    // Closes the provider's hold on the database before its files are read. The write-ahead log is
    // searched as well because SQLite may keep recent writes there; if it is gone, the stream
    // gives an empty string and the check passes.
    provider.reset();
    for (const auto& name : {"social.sqlite", "social.sqlite-wal"}) {
        std::ifstream in(dir.Path() / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(signedIn.accessToken->tokenString), std::string::npos) << name;
    }
    // Masks out the owner's bits, so mode 0600 passes while 0640 fails on the group's read bit.
    EXPECT_EQ(std::filesystem::status(dir.Path() / "social.sqlite").permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(EmbeddedSocialProviderTest, RefusedSignInsGiveNoTokenAndKeepTheUserSignedIn) {
    // Gives the refused sign-ins below a session they could wrongly end.
    ASSERT_TRUE(SignIn("Ann").accessToken);
    struct Case {
        std::string what;
        // Empty when the request must be refused before the dialog is asked, so nothing is queued
        // for it.
        std::optional<SocialDialogs::SignInAnswer> answer;
        std::vector<std::string> permissions;
        bool cancelled;
        std::string error;
    };
    // Three spaces count as an empty name, and 51 letters are one past the 50 that the expected
    // message allows.
    const std::vector<Case> cases = {
        {"cancelled", SocialDialogs::SignInAnswer{true, ""}, {"public_profile"}, true, ""},
        {"empty name",
         SocialDialogs::SignInAnswer{false, "   "},
         {"public_profile"},
         false,
         "a name has 1 to 50"},
        {"control character", SocialDialogs::SignInAnswer{false, "A\tB"}, {}, false, "control characters"},
        {"too long",
         SocialDialogs::SignInAnswer{false, std::string(51, 'x')},
         {},
         false,
         "a name has 1 to 50"},
        {"unknown permission",
         std::nullopt,
         {"public_profile", "user_photos"},
         false,
         "Invalid Scopes: user_photos"},
    };
    for (const auto& c : cases) {
        if (c.answer) player.answers.push_back(*c.answer);
        const auto result =
            Reply<LoginResult>([&](auto done) { provider->LogInWithReadPermissions(c.permissions, done); });
        EXPECT_EQ(result.cancelled, c.cancelled) << c.what;
        // An empty expected text is found at position 0 of any string, so this line alone proves
        // nothing for the cancelled row; the next one demands that its error be empty.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.what << ": " << result.error;
        EXPECT_EQ(result.error.empty(), c.cancelled) << c.what;
        EXPECT_FALSE(result.accessToken) << c.what;
        EXPECT_TRUE(provider->IsLoggedIn()) << c.what << ": a refused sign-in changes nothing";
    }
    // Nothing left over means that each queued answer was taken by the row it was meant for.
    EXPECT_TRUE(player.answers.empty());
}

TEST_F(EmbeddedSocialProviderTest, OneSignInAtATimeAndASignOutVoidsTheOneUnderWay) {
    platform::testing::CallProbe first;
    std::optional<LoginResult> firstResult;
    // No answer is queued, so the dialog stays open and this sign-in remains under way.
    provider->LogInWithReadPermissions({"public_profile"}, [&](const LoginResult& result) {
        firstResult = result;
        first.Answered();
    });
    first.Returned();
    ASSERT_TRUE(player.open) << "the dialog waits for the player";
    const auto second =
        Reply<LoginResult>([&](auto done) { provider->LogInWithReadPermissions({"public_profile"}, done); });
    EXPECT_EQ(second.error, EmbeddedSocialProvider::kSignInUnderWay);

    // Signing out comes before the player's answer on purpose: the late, valid name must end in an
    // error and not in a new session.
    provider->LogOut();
    player.Answer({false, "Ann"});
    // The reply arrives through the queue, so it has to be pumped before the result can be read.
    platform::testing::PumpUntil(queue, [&] { return firstResult.has_value(); });
    ASSERT_TRUE(firstResult);
    EXPECT_EQ(firstResult->error, EmbeddedSocialProvider::kSignedOutMeanwhile);
    EXPECT_FALSE(firstResult->accessToken);
    EXPECT_FALSE(provider->IsLoggedIn());
    EXPECT_TRUE(SignIn("Ann").accessToken) << "the dialog can be asked again";
}

TEST_F(EmbeddedSocialProviderTest, WithoutADialogTheSignInAndShareFail) {
    // Built by hand because Remake would pass the player's dialogs; this SocialDialogs has neither
    // dialog set.
    provider = std::make_unique<EmbeddedSocialProvider>(
        queue,
        EmbeddedSocialProvider::Options{dir.Path(), Pictures(), Clock(), std::make_shared<SocialDialogs>()});
    const auto result =
        Reply<LoginResult>([&](auto done) { provider->LogInWithReadPermissions({"public_profile"}, done); });
    EXPECT_EQ(result.error, EmbeddedSocialProvider::kNoDialog);
    EXPECT_FALSE(result.cancelled);
    // The sign-in failed, so there is no user, and that is the reason expected here rather than
    // the missing dialog.
    EXPECT_EQ(Share("https://pillarhop.example/").error, EmbeddedSocialProvider::kShareNeedsUser);
}

TEST_F(EmbeddedSocialProviderTest, ATokenHoldsForAnHourOnEveryCall) {
    const auto signedIn = SignIn("Ann");
    ASSERT_TRUE(signedIn.accessToken);
    // The clock stands still between the sign-in and this line, so the times can be compared
    // exactly.
    EXPECT_EQ(signedIn.accessToken->expirationTime, Clock()() + 1h);
    // A second view of the same folder on the same clock, to show that the stored token expires
    // too and not just the provider's copy.
    SocialDirectory directory(dir.Path(), Clock());
    EXPECT_EQ(directory.UserOfToken(signedIn.accessToken->tokenString), signedIn.accessToken->userId);

    // Tests both sides of the limit: at 59 min 59.999 s the token still holds, and one millisecond
    // later, at exactly one hour, it has expired.
    Advance(1h - 1ms);
    EXPECT_TRUE(provider->IsLoggedIn());
    EXPECT_TRUE(Graph("/me").error.empty());
    Advance(1ms);
    EXPECT_FALSE(provider->IsLoggedIn());
    ASSERT_TRUE(provider->CurrentAccessToken()) << "the expired token is still held, and refused";
    const auto expired = Graph("/me");
    EXPECT_EQ(expired.dictionary["error"]["code"], 190);
    EXPECT_EQ(expired.dictionary["error"]["error_subcode"], 463);
    EXPECT_FALSE(expired.dictionary.contains("id"));
    EXPECT_EQ(directory.UserOfToken(signedIn.accessToken->tokenString), std::nullopt);
    EXPECT_EQ(Share("https://pillarhop.example/").error, EmbeddedSocialProvider::kShareNeedsUser);
}

TEST_F(EmbeddedSocialProviderTest, OnlyTheTokensItHandedOutAndHasNotRevokedAreAccepted) {
    const auto signedIn = SignIn("Ann");
    ASSERT_TRUE(signedIn.accessToken);
    const std::string token = signedIn.accessToken->tokenString;
    SocialDirectory directory(dir.Path(), Clock());
    std::string altered = token;
    // Swaps the first character for a different one, 'a' to 'b' and anything else to 'a', so the
    // token keeps its length but is sure to differ.
    altered[0] = altered[0] == 'a' ? 'b' : 'a';
    for (const auto& wrong : {std::string(), altered, signedIn.accessToken->userId, token + "0"}) {
        EXPECT_EQ(directory.UserOfToken(wrong), std::nullopt) << wrong;
    }
    const auto replaced = SignIn("Bob");
    ASSERT_TRUE(replaced.accessToken);
    // Lets the work still queued finish before the directory is asked about the old token.
    platform::testing::Settle(queue);
    EXPECT_EQ(directory.UserOfToken(token), std::nullopt) << "a new sign-in ends the one before";
    provider->LogOut();
    EXPECT_FALSE(provider->IsLoggedIn());
    EXPECT_FALSE(provider->CurrentAccessToken());
    platform::testing::Settle(queue);
    EXPECT_EQ(directory.UserOfToken(replaced.accessToken->tokenString), std::nullopt) << "signed out";
}

TEST_F(EmbeddedSocialProviderTest, GraphPathsAreAnsweredOrRefusedInTheNetworksShape) {
    const auto ann = SignIn("Ann");
    ASSERT_TRUE(ann.accessToken);
    struct Case {
        std::string path;
        int code;  // 0: answered
    };
    // A `fields` list left empty is still answered with the name, while one unknown field refuses
    // the whole request, even next to a valid one.
    const std::vector<Case> cases = {
        {"/me?fields=id,name", 0},
        {"/me?fields=name", 0},
        {"/me?fields=", 0},
        {"/me?fields=email,name", 100},
        {"/123", 803},
        {"/me/friends", 2500},
        {"me", 100},
        {"/me/picture?type=square&height=0&width=10", 100},
        {"/me/picture?type=square&height=ten&width=10", 100},
        {"/me/picture?type=square&height=4000&width=10", 100},
        {"/me/picture?type=round", 100},
        {"/me/picture?redirect=maybe", 100},
        {"/me/picture?redirect", 100},
    };
    for (const auto& c : cases) {
        const auto result = Graph(c.path);
        if (c.code == 0) {
            EXPECT_TRUE(result.error.empty()) << c.path << ": " << result.error;
            EXPECT_EQ(result.dictionary.value("name", ""), "Ann") << c.path;
            continue;
        }
        EXPECT_FALSE(result.error.empty()) << c.path;
        EXPECT_EQ(result.dictionary["error"]["code"], c.code) << c.path;
        // The error is given twice, as text and inside the dictionary, and the two must agree.
        EXPECT_EQ(result.dictionary["error"]["message"], result.error) << c.path;
        EXPECT_EQ(result.dictionary["error"]["type"], "OAuthException") << c.path;
        EXPECT_TRUE(result.dictionary["error"].contains("fbtrace_id")) << c.path;
        EXPECT_TRUE(result.picture.empty()) << c.path;
    }
}

TEST_F(EmbeddedSocialProviderTest, PicturesComeAtTheAskedSize) {
    const auto ann = SignIn("Ann");
    ASSERT_TRUE(ann.accessToken);
    struct Case {
        std::string query;
        int width, height;
    };
    // The queries put height before width, while the expected sizes are width first:
    // height=40&width=120 gives 120 by 40. A width alone gives a square, and no size at all gives
    // 50 by 50.
    const std::vector<Case> cases = {
        {"type=square&height=300&width=300", 300, 300},
        {"type=square&height=40&width=120", 120, 40},
        {"type=square&height=1&width=1", 1, 1},
        {"type=large", 200, 200},
        {"width=64", 64, 64},
        {"", 50, 50},
    };
    for (const auto& c : cases) {
        const auto result = Graph("/" + ann.accessToken->userId + "/picture?" + c.query);
        EXPECT_TRUE(result.error.empty()) << c.query << ": " << result.error;
        EXPECT_EQ(PictureSize(result.picture), (std::pair{c.width, c.height})) << c.query;
    }
}

TEST_F(EmbeddedSocialProviderTest, ThePicturesAddressIsAFileTheDownloaderReads) {
    const auto ann = SignIn("Ann");
    ASSERT_TRUE(ann.accessToken);
    // With redirect=false the reply describes the picture and carries no bytes. Width and height
    // differ so that a swap would show.
    const auto result = Graph("/me/picture?type=square&height=300&width=200&redirect=false");
    ASSERT_TRUE(result.error.empty()) << result.error;
    const auto& data = result.dictionary["data"];
    EXPECT_EQ(data["width"], 200);
    EXPECT_EQ(data["height"], 300);
    EXPECT_EQ(data["is_silhouette"], false);
    const std::string url = data.value("url", "");
    ASSERT_EQ(url.rfind("file://", 0), 0u) << url;
    EXPECT_TRUE(result.picture.empty());

    auto client = std::make_shared<engine::CurlHttpClient>(
        queue, engine::CurlHttpClient::Options{64u << 20, {Pictures()}});
    engine::HttpDownloader downloader(client);
    std::optional<engine::DownloadResult> downloaded;
    downloader.Get(url, [&](const engine::DownloadResult& done) { downloaded = done; });
    platform::testing::PumpUntil(queue, [&] { return downloaded.has_value(); });
    ASSERT_TRUE(downloaded);
    ASSERT_TRUE(downloaded->Ok()) << downloaded->error;
    EXPECT_EQ(PictureSize(downloaded->data), (std::pair{200, 300}));

    // Removes the folder itself while the provider is running, so the next request must make both
    // the folder and the picture again.
    std::filesystem::remove_all(Pictures());
    const auto redrawn = Graph("/me/picture?type=square&height=300&width=200");
    EXPECT_EQ(PictureSize(redrawn.picture), (std::pair{200, 300})) << "a cleared folder is drawn again";
}

TEST_F(EmbeddedSocialProviderTest, APictureFolderThatCannotBeWrittenFailsOnlyThePictureRequests) {
    // A plain file at that path stops a folder from being made there even for root, which
    // permission bits would not.
    std::ofstream(dir.Path() / "blocked") << "a file where the folder should be";
    provider = std::make_unique<EmbeddedSocialProvider>(
        queue,
        EmbeddedSocialProvider::Options{dir.Path(), dir.Path() / "blocked", Clock(), player.Dialogs()});
    const auto ann = SignIn("Ann");
    // Signing in normally writes the account's picture, yet it must succeed here without one.
    ASSERT_TRUE(ann.accessToken) << ann.error;
    EXPECT_TRUE(Graph("/me").error.empty());
    for (const auto& path : {"/me/picture?width=64", "/me/picture?width=64&redirect=false"}) {
        const auto refused = Graph(path);
        EXPECT_NE(refused.error.find("social network storage"), std::string::npos)
            << path << ": " << refused.error;
        EXPECT_TRUE(refused.picture.empty()) << path;
    }
}

TEST_F(EmbeddedSocialProviderTest, ASharedLinkIsPostedOnlyWhenThePlayerPostsIt) {
    const auto ann = SignIn("Ann");
    ASSERT_TRUE(ann.accessToken);
    const auto posted = Share("https://pillarhop.example/play");
    ASSERT_TRUE(posted.error.empty()) << posted.error;
    // Searching backwards from position 0 matches only at the start, so the post's id must begin
    // with the user's id and an underscore.
    EXPECT_EQ(posted.postId.rfind(ann.accessToken->userId + "_", 0), 0u) << posted.postId;
    EXPECT_EQ(posted.dictionary.value("post_id", ""), posted.postId);

    player.postShares = false;
    const auto cancelled = Share("https://pillarhop.example/play");
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.postId.empty());
    // The player would still cancel at this point, so error 100 shows that the address itself was
    // refused.
    const auto notALink = Share("javascript:alert(1)");
    EXPECT_EQ(notALink.dictionary["error"]["code"], 100);

    // The provider is closed before its database is opened directly. Of the three shares tried,
    // one was posted, hence the count of 1.
    provider.reset();
    SocialDatabase database(dir.Path() / SocialDatabase::kFileName);
    EXPECT_EQ(database.PostCount(ann.accessToken->userId), 1);
}

}  // namespace
}  // namespace platform::social
