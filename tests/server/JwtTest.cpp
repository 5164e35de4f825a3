/*
 * Signs claims with one key, then checks that the same key gives them back and refuses tokens that
 * are malformed, altered or signed by another key.
 */
#include "server/Jwt.h"

#include <gtest/gtest.h>

#include "server/Crypto.h"

namespace server {
namespace {

TEST(Jwt, OnlyTokensSignedByTheKeyAndUnchangedVerify) {
    const Jwt key("k1", Jwt::NewPrivateKeyPem());
    // Shares the key id with the first key, so its token can only be told apart by the signature.
    const Jwt other("k1", Jwt::NewPrivateKeyPem());
    const nlohmann::json claims = {{"sub", "abc"}, {"exp", 123}};
    const std::string token = key.Sign(claims);
    ASSERT_TRUE(key.Verify(token));
    EXPECT_EQ(*key.Verify(token), claims);

    const std::size_t dot = token.find('.');
    // Keeps the good token's header and signature and swaps only the claims between the two dots.
    const std::string forgedClaims = token.substr(0, dot + 1) +
                                     crypto::Base64Url(R"({"sub":"admin","exp":123})") +
                                     token.substr(token.rfind('.'));
    const std::string noneHeader =
        crypto::Base64Url(R"({"alg":"none","kid":"k1"})") + token.substr(dot, token.rfind('.') - dot) + ".";
    const std::string refused[] = {"",         "a.b",       "a.b.c.d",         forgedClaims,
                                   noneHeader, token + "A", other.Sign(claims)};
    for (const std::string& bad : refused) EXPECT_FALSE(key.Verify(bad)) << bad;
    EXPECT_THROW(Jwt("k", "not a key"), std::runtime_error);
}

}  // namespace
}  // namespace server
