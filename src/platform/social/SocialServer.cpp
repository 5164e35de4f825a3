/*
 * Turns a name into an account, a picture and a token, and then answers profile reads, picture
 * requests and shares made with that token. SignIn gives the database the SHA-256 digest of the
 * token it returns; Graph, Share and Revoke hash the text they receive to find that row again.
 * Exceptions inside SignIn, Graph and Share become error replies, while Revoke and a direct
 * CheckToken call let them through to the caller. Expiry is set and tested on the injected clock.
 * The database is held by reference, so it must outlive the server.
 */
#include "platform/social/SocialServer.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/net/FileAddress.h"
#include "platform/accounts/RandomHex.h"
#include "platform/common/Sha256.h"
#include "platform/common/Utf8Text.h"
#include "platform/social/GraphRequest.h"

namespace platform::social {
namespace {

constexpr const char* kNoToken =
    "An active access token must be used to query information about the current user.";

// The body's answer, or the storage's failure as the reply's error, so a broken file never throws past
// the worker.
template <class Result, class Body>
Result Guarded(Body&& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        // A fresh Result is built, so nothing the body had filled in before the throw reaches the
        // caller. The message goes into `error`, which makes the reply invalid, and into the
        // dictionary in the shape of a Graph error.
        Result failed;
        failed.error = std::string("social network storage: ") + error.what();
        failed.dictionary =
            nlohmann::json{{"error", {{"message", failed.error}, {"type", "StorageException"}}}};
        return failed;
    }
}

// Characters in a UTF-8 text with no control characters; -1 when it is not such a text.
int PrintableCharacters(const std::string& text) {
    // Bytes are compared as unsigned because plain char may be signed: the bytes of a non-ASCII
    // character (0x80 and up) would then be negative, count as less than 0x20 and be refused as
    // control characters.
    const bool control = std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
    return control ? -1 : Utf8CharacterCount(text);
}

// Separates the parts with commas and adds none at the end; an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) joined += (joined.empty() ? "" : ",") + part;
    return joined;
}

std::int64_t EpochMs(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// Binary mode keeps the image bytes as they are on platforms that translate line ends. A file that
// cannot be opened throws, which Guarded turns into an error reply when Graph is the caller.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the picture " + file.string());
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

SocialServer::SocialServer(SocialDatabase& database, SocialPictures pictures, Clock clock)
    : database_(database), pictures_(std::move(pictures)), clock_(std::move(clock)) {}

std::int64_t SocialServer::NowMs() const { return EpochMs(clock_()); }

// Trims the space character alone, so tabs stay for NameProblem to refuse. For "  Ann Lee " the
// first kept index is 2 and the last is 8, so 8 - 2 + 1 = 7 characters remain.
std::string SocialServer::StoredName(const std::string& name) {
    const auto first = name.find_first_not_of(' ');
    // An empty or all-space name has to leave here, since substr would throw when given npos as
    // its start.
    if (first == std::string::npos) return "";
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// The limits apply to the trimmed text, the form SignIn stores, so 50 characters with spaces
// around them still pass. Length is counted in characters and not in bytes: 50 two-byte letters
// are accepted although they take 100 bytes.
std::optional<std::string> SocialServer::NameProblem(const std::string& name) {
    const int characters = PrintableCharacters(StoredName(name));
    if (characters < 0) return "a name is plain text without control characters";
    if (characters == 0 || characters > kLongestName)
        return "a name has 1 to " + std::to_string(kLongestName) + " characters";
    return std::nullopt;
}

// Gathers the unknown permissions instead of stopping at the first, so one refusal names them
// together: {"email", "a", "b"} gives "Invalid Scopes: a,b.". An empty list is accepted.
std::optional<std::string> SocialServer::CheckPermissions(const std::vector<std::string>& permissions) {
    std::vector<std::string> unknown;
    for (const auto& permission : permissions) {
        if (std::find(kKnownPermissions.begin(), kKnownPermissions.end(), permission) ==
            kKnownPermissions.end())
            unknown.push_back(permission);
    }
    if (unknown.empty()) return std::nullopt;
    return "Invalid Scopes: " + Joined(unknown) + ".";
}

std::optional<GraphError> SocialServer::CheckShare(const ShareLinkContent& content) {
    const auto& url = content.contentUrl;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return GraphError{GraphError::kInvalidParameter, "(#100) The parameter href must be a web address"};
    return std::nullopt;
}

// Reports the first problem found, name before permissions, and touches no storage until both have
// passed. The account comes next because the picture and the token both need its id.
LoginResult SocialServer::SignIn(const std::string& name, const std::vector<std::string>& permissions) {
    return Guarded<LoginResult>([&]() -> LoginResult {
        LoginResult result;
        auto refused = NameProblem(name);
        if (!refused) refused = CheckPermissions(permissions);
        if (refused) {
            result.error = *refused;
            result.dictionary = nlohmann::json{{"error", result.error}};
            return result;
        }
        const auto account = database_.AccountNamed(StoredName(name), NowMs());
        try {
            pictures_.Original(account.id);
        } catch (const std::exception& error) {
            // The sign-in stands without it: a picture request draws it again, or says why it cannot.
            engine::LogWarning(std::string("social network: ") + error.what());
        }

        // Each permission is granted once, in the order asked for, after the one that comes with
        // every sign-in: asking for {"email", "public_profile", "email"} grants
        // public_profile,email.
        std::vector<std::string> granted = {"public_profile"};
        for (const auto& permission : permissions) {
            if (std::find(granted.begin(), granted.end(), permission) == granted.end())
                granted.push_back(permission);
        }
        const auto now = clock_();
        AccessToken token{
            accounts::RandomHex(256), account.id,
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(now + kTokenLifetime), granted};
        // The stored expiry comes from a later clock reading than the one in the reply, so the two
        // may differ slightly; CheckToken goes by the stored one. It is kept in milliseconds,
        // while the reply's timestamp is in seconds.
        database_.AddToken(
            Sha256Hex(token.tokenString),
            SocialDatabase::Token{account.id, NowMs() + std::chrono::milliseconds(kTokenLifetime).count(),
                                  granted},
            NowMs());
        // The dictionary must be filled before `token` is moved into the result, because it reads
        // the token's text and expiry.
        result.dictionary = {
            {"user_id", account.id},
            {"access_token", token.tokenString},
            {"expiration_timestamp",
             std::chrono::duration_cast<std::chrono::seconds>(token.expirationTime.time_since_epoch())
                 .count()},
            {"granted_permissions", Joined(granted)},
            {"declined_permissions", ""},
        };
        result.accessToken = std::move(token);
        return result;
    });
}

std::variant<SocialDatabase::Token, GraphError> SocialServer::CheckToken(
    SocialDatabase& database, const std::string& accessToken, std::chrono::system_clock::time_point now) {
    // An empty token is answered before any hashing or lookup, with an error of its own that asks
    // for a token.
    if (accessToken.empty()) return GraphError{GraphError::kUnknownPath, kNoToken};
    const auto token = database.TokenOf(Sha256Hex(accessToken));
    // A text that was never issued gets the same logged-out answer as a revoked token, since both
    // simply have no row.
    if (!token) {
        return GraphError{
            GraphError::kInvalidToken,
            "Error validating access token: The session is invalid because the user logged out.",
            GraphError::kSubcodeLoggedOut};
    }
    // The token ends at the expiry millisecond itself: issued at 1,000 it expires at 3,601,000, so
    // 3,600,999 still passes and 3,601,000 does not.
    if (EpochMs(now) >= token->expiresMs) {
        return GraphError{GraphError::kInvalidToken, "Error validating access token: Session has expired.",
                          GraphError::kSubcodeExpired};
    }
    return *token;
}

// The token is checked before the path is parsed, so a request with both wrong is told about the
// token. Each step returns its own refusal, and the account is read once both are accepted.
GraphResult SocialServer::Graph(const std::string& accessToken, const std::string& path) {
    return Guarded<GraphResult>([&]() -> GraphResult {
        const auto caller = CheckToken(database_, accessToken, clock_());
        if (const auto* refused = std::get_if<GraphError>(&caller)) return refused->Into(GraphResult{});
        const auto parsed = GraphRequest::Parse(path);
        if (const auto* refused = std::get_if<GraphError>(&parsed)) return refused->Into(GraphResult{});
        const auto& request = std::get<GraphRequest>(parsed);
        // "me" stands for the token's owner; any other node is taken as an account id, so a caller
        // may ask for accounts besides its own.
        const std::string id =
            request.node == "me" ? std::get<SocialDatabase::Token>(caller).accountId : request.node;
        const auto account = database_.ById(id);
        if (!account) {
            return GraphError{GraphError::kUnknownAlias,
                              "(#803) Some of the aliases you requested do not exist: " + request.node}
                .Into(GraphResult{});
        }
        // Whatever is not a User request is answered as a picture, so a further kind would need
        // its own branch before the call to Picture.
        if (request.kind == GraphRequest::Kind::User) return User(*account, request.fields);
        return Picture(*account, request.width, request.height, request.redirect);
    });
}

GraphResult SocialServer::User(const SocialDatabase::Account& account,
                               const std::vector<std::string>& fields) {
    GraphResult result;
    // Each field other than "id" is answered with the account's name, so a new readable field
    // needs its own case here. With no fields the reply is the empty object.
    for (const auto& field : fields) result.dictionary[field] = field == "id" ? account.id : account.name;
    return result;
}

GraphResult SocialServer::Picture(const SocialDatabase::Account& account, int width, int height,
                                  bool redirect) {
    GraphResult result;
    // Oversized requests are refused before a file is made for them: 2048 passes, 2049 on either
    // side does not.
    if (width > SocialPictures::kLargestSide || height > SocialPictures::kLargestSide) {
        return GraphError{GraphError::kInvalidParameter, "(#100) width and height must be at most " +
                                                             std::to_string(SocialPictures::kLargestSide)}
            .Into(GraphResult{});
    }
    // The scaled file is made for both forms of reply, so it exists before its address is handed
    // out.
    const auto file = pictures_.Scaled(account.id, width, height);
    if (redirect) {
        result.picture = ReadAll(file);
        return result;
    }
    result.dictionary = {{"data",
                          {{"url", engine::AddressOfFile(file)},
                           {"width", width},
                           {"height", height},
                           {"is_silhouette", false}}}};
    return result;
}

// Token and content must both pass before the post is stored, and it is booked to the account the
// token belongs to.
ShareResult SocialServer::Share(const std::string& accessToken, const ShareLinkContent& content) {
    return Guarded<ShareResult>([&]() -> ShareResult {
        const auto caller = CheckToken(database_, accessToken, clock_());
        if (const auto* refused = std::get_if<GraphError>(&caller)) return refused->Into(ShareResult{});
        if (auto refused = CheckShare(content)) return refused->Into(ShareResult{});
        ShareResult result;
        result.postId =
            database_.AddPost(std::get<SocialDatabase::Token>(caller).accountId, content, NowMs());
        result.dictionary = {{"post_id", result.postId}};
        return result;
    });
}

void SocialServer::Revoke(const std::string& accessToken) {
    // An empty text has nothing to remove, as CheckToken refuses it without a lookup.
    if (!accessToken.empty()) database_.RemoveToken(Sha256Hex(accessToken));
}

}  // namespace platform::social
