/*
 * Checks signing in by device code and fetching profile pictures, over HTTP. A login is started on
 * one server and approved and polled on the other, so it passes only if the two share their
 * pending logins. The token it yields is then used to read the player's own data, and pictures are
 * followed from redirect to image bytes.
 */
#include <gtest/gtest.h>

#include "server/TestServer.h"

namespace server::testing {
namespace {

using Json = nlohmann::json;

class SocialServer : public ServerTest {
protected:
    // The form text is sent as written, without escaping, so callers must pass values that need
    // none.
    Reply Form(const std::string& base, const std::string& path, const std::string& form) {
        return Send(base, "POST", path, form, "application/x-www-form-urlencoded", {});
    }
    Reply Approve(const std::string& userCode, const std::string& name, const std::string& password) {
        return Form(servers.url2, "/device",
                    "user_code=" + userCode + "&name=" + name + "&password=" + password);
    }
};

TEST_F(SocialServer, ADeviceLoginIsApprovedOnTheServersPageAndGivesATokenOnce) {
    const std::string name = Unique("player");
    const Reply started = Form(servers.url, "/device/login", "access_token=123|abc&scope=public_profile");
    ASSERT_EQ(started.status, 200) << started.raw;
    const std::string code = started.body["code"];
    const std::string userCode = started.body["user_code"];
    EXPECT_EQ(started.body["verification_uri"], servers.url + "/device");
    EXPECT_GE(started.body["interval"].get<int>(), 1);
    // Each call is one poll of the same device code, so its answer changes as the login goes from
    // pending to granted to used.
    const auto poll = [&] {
        return Form(servers.url2, "/v17.0/device/login_status", "access_token=123|abc&code=" + code);
    };

    const Reply pending = poll();
    EXPECT_EQ(pending.status, 400);
    // Waiting is reported as an error too; the subcode is what tells a client to keep polling.
    EXPECT_EQ(pending.body["error"]["error_subcode"], 1349174) << pending.raw;
    EXPECT_EQ(Form(servers.url, "/device/login", "access_token=no-app-token").status, 400);

    // A wrong code must leave the pending login untouched, since the right one is approved
    // straight after.
    EXPECT_EQ(Approve("WRONGCODE", name, "secret").status, 404);
    // The name is new, so this first approval also fixes its password, which the end of the test
    // relies on.
    const Reply page = Approve(userCode, name, "secret");
    ASSERT_EQ(page.status, 200) << page.raw;
    const Reply granted = poll();
    ASSERT_EQ(granted.status, 200) << granted.raw;
    const std::string token = granted.body["access_token"];
    EXPECT_NE(poll().status, 200) << "a code gives one token";

    const Reply me = Send(servers.url, "GET", "/me?fields=id,name&access_token=" + token, "", "", {});
    ASSERT_EQ(me.status, 200) << me.raw;
    EXPECT_EQ(me.body["name"], name);
    EXPECT_EQ(me.body["id"], granted.body["user_id"]);
    EXPECT_EQ(Send(servers.url, "GET", "/me", "", "", Bearer(token + "x")).body["error"]["code"], 190);

    // The name is now taken: a second sign-in with it needs its password.
    const Reply again = Form(servers.url, "/device/login", "access_token=123|abc");
    // A refused password does not use up the code: the next line approves the same one.
    EXPECT_EQ(Approve(again.body["user_code"], name, "guess").status, 401);
    EXPECT_EQ(Approve(again.body["user_code"], name, "secret").status, 200);
}

TEST_F(SocialServer, PicturesComeAsARedirectOrAsTheirAddress) {
    const Reply token = Post(servers.url, "/Admin/SocialToken", {{"Name", Unique("pic-")}},
                             {{"X-SecretKey", servers.secretKey}});
    const std::string id = token.body["data"]["user_id"];
    // Width and height differ so that swapping them anywhere on the way would show.
    const Reply address = Send(
        servers.url, "GET", "/" + id + "/picture?type=square&height=64&width=48&redirect=false", "", "", {});
    ASSERT_EQ(address.status, 200) << address.raw;
    const std::string url = address.body["data"]["url"];
    EXPECT_EQ(address.body["data"]["width"], 48);
    const Reply redirect =
        Send(servers.url, "GET", "/" + id + "/picture?type=square&height=64&width=48", "", "", {});
    EXPECT_EQ(redirect.status, 302);
    const auto location = redirect.headers.find("Location");
    ASSERT_NE(location, redirect.headers.end());
    EXPECT_EQ(location->second, url);
    // Send takes the server and the path apart, so the server's address is cut off the front of
    // the full picture address.
    const Reply picture = Send(servers.url, "GET", url.substr(servers.url.size()), "", "", {});
    ASSERT_EQ(picture.status, 200);
    // The reads below go up to byte 23. A PNG opens with an 8-byte signature, then the length and
    // type of its first chunk, which puts the width at 16 and the height at 20.
    ASSERT_GT(picture.raw.size(), 24u);
    EXPECT_EQ(picture.raw.substr(1, 3), "PNG");
    // PNG numbers are big-endian: the bytes 0, 0, 0, 48 give 48. The cast keeps bytes above 127
    // from turning negative and spoiling the higher bits.
    const auto readUint32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(picture.raw[at + i]);
        return value;
    };
    EXPECT_EQ(readUint32(16), 48u);
    EXPECT_EQ(readUint32(20), 64u);
    EXPECT_EQ(Send(servers.url, "GET", "/999999/picture?redirect=false", "", "", {}).status, 400);

    // "me" is the token's owner, and needs the token.
    const std::string mine = "/me/picture?type=square&height=64&width=48&redirect=false";
    const Reply own =
        Send(servers.url, "GET", mine, "", "", Bearer(token.body["data"]["access_token"].get<std::string>()));
    ASSERT_EQ(own.status, 200) << own.raw;
    // Asking as "me" must lead to the same picture address as asking by id.
    EXPECT_EQ(own.body["data"]["url"], url);
    EXPECT_EQ(Send(servers.url, "GET", mine, "", "", {}).body["error"]["code"], 2500);
}

}  // namespace
}  // namespace server::testing
