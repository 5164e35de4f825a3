/*
 * Checks that OfflineSocialProvider answers a sign-in, a graph request and a share with an error
 * that says why, delivered through the main-thread queue.
 */
#include "platform/social/OfflineSocialProvider.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/ServiceAwait.h"

namespace platform::social {
namespace {

TEST(OfflineSocialProviderTest, EachRequestSaysWhyItCannotBeDone) {
    engine::MainThreadQueue queue;
    OfflineSocialProvider provider(queue);
    std::optional<LoginResult> login;
    std::optional<GraphResult> graph;
    std::optional<ShareResult> share;
    provider.LogInWithReadPermissions({"public_profile", "email"}, [&](const LoginResult& r) { login = r; });
    provider.GraphGet("/me", [&](const GraphResult& r) { graph = r; });
    provider.ShareLink({}, [&](const ShareResult& r) { share = r; });
    // All three requests are started before the queue is pumped, and the wait ends once each has
    // its reply; the assertion after it keeps an empty optional from being read.
    platform::testing::PumpUntil(queue, [&] { return login && graph && share; });

    ASSERT_TRUE(login && graph && share);
    EXPECT_EQ(login->error, "social sign-in is not available on this install");
    EXPECT_FALSE(login->cancelled) << "the player cancelled nothing";
    EXPECT_FALSE(login->accessToken);
    EXPECT_EQ(login->dictionary.value("error", ""), login->error) << "the reply's values say it too";
    EXPECT_EQ(graph->error, OfflineSocialProvider::kNoAccessToken);
    EXPECT_EQ(share->error, OfflineSocialProvider::kShareUnavailable);
}

}  // namespace
}  // namespace platform::social
