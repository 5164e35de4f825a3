/*
 * Keeps players, their sessions and the credentials linked to them in PostgreSQL. A sign-in goes
 * from a credential through its link table to a player and ends in a new ticket; later calls turn
 * that ticket back into the player through Authenticate. Work that must look at rows before it
 * decides what to write runs SERIALIZABLE, while plain reads and single statements run READ
 * COMMITTED. Queries for players select kPlayerColumns under the alias p, and ReadPlayer depends
 * on that column order.
 */
#include "server/BackendCore.h"

#include <cstdio>

#include "server/BackendErrors.h"
#include "server/Clock.h"
#include "server/Crypto.h"
#include "server/SocialCore.h"

namespace server {
namespace errors = backend_errors;
namespace {

// Expired sessions are cleared a few at a time by the sign-ins, so no sweep of its own is needed.
constexpr int kExpiredSessionsPerSignIn = 20;

// Gives 16 upper-case hex digits. The cast to unsigned char is needed because toupper is undefined
// for negative values.
std::string NewPlayFabId() {
    std::string hex = crypto::RandomHex(8);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

}  // namespace

BackendCore::BackendCore(Database& database, SocialCore& social, std::string titleId, int sessionSeconds)
    : database_(database), social_(social), titleId_(std::move(titleId)), sessionSeconds_(sessionSeconds) {}

// Counts UTF-8 characters, not bytes: "José" is five bytes and gives 4. Returns -1 when a byte
// can't start a character, a sequence is cut off or a following byte has the wrong form. Callers
// need no separate test for that, since -1 is below the shortest name allowed.
int BackendCore::CharacterCount(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte tell the length: 0xE2, which starts the euro sign,
        // shifted right by 4 is 0xE, so three bytes. A continuation byte in this place matches no
        // case and gives 0.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xe  ? 3
                                   : (lead >> 3) == 0x1e ? 4
                                                         : 0;
        // The length is checked against the end of the text before the loop below reads the
        // following bytes.
        if (length == 0 || i + length > text.size()) return -1;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return -1;
        }
        i += length;
        ++count;
    }
    return count;
}

// Reads six columns from `first` on, in the order of Player's fields: key, id, two texts, two
// times. Reading a null as a string or number throws, so the columns CreatePlayer doesn't set need
// defaults that aren't null.
BackendCore::Player BackendCore::ReadPlayer(const pqxx::row& row, int first) {
    return Player{row[first].as<std::int64_t>(),     row[first + 1].as<std::string>(),
                  row[first + 2].as<std::string>(),  row[first + 3].as<std::string>(),
                  row[first + 4].as<std::int64_t>(), row[first + 5].as<std::int64_t>()};
}

// A missing title id and a wrong one get different errors, so a client can tell an incomplete
// request from a wrong title.
void BackendCore::CheckTitle(const std::string& titleId) const {
    if (titleId.empty()) throw errors::InvalidParams("TitleId", "TitleId is required");
    if (titleId != titleId_) throw errors::InvalidTitleId("Unknown title id");
}

// Works in the caller's transaction, so that the player and whatever the caller adds to it are
// committed together or not at all.
BackendCore::Player BackendCore::CreatePlayer(pqxx::transaction_base& tx, std::int64_t nowUs) {
    // A repeated id is as good as impossible with 64 random bits; if it happens, draw again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string id = NewPlayFabId();
        // DO NOTHING turns a repeated id into an empty result. A unique violation would instead
        // abort the whole transaction, and the next attempt could not run in it.
        const pqxx::result made = tx.exec_params(
            "INSERT INTO players (playfab_id, created_us, last_login_us) VALUES ($1, $2, $2)"
            " ON CONFLICT (playfab_id) DO NOTHING RETURNING key",
            id, nowUs);
        if (!made.empty()) return Player{made[0][0].as<std::int64_t>(), id, "", "", nowUs, nowUs};
    }
    throw errors::InternalServerError("no free player id");
}

// Only the hash is stored, so the returned string is the one chance to hand the ticket to the
// client. Sessions opened earlier for the player stay valid.
std::string BackendCore::OpenSession(pqxx::transaction_base& tx, std::int64_t player, std::int64_t nowUs) {
    std::string ticket = crypto::RandomToken();
    // The seconds are widened to 64 bits before multiplying: one day is 86,400,000,000
    // microseconds, far beyond a 32-bit int.
    tx.exec_params("INSERT INTO sessions (ticket_hash, player, expires_us) VALUES ($1, $2, $3)",
                   crypto::Sha256Hex(ticket), player, nowUs + std::int64_t{sessionSeconds_} * 1000000);
    return ticket;
}

// A few expired sessions go with every sign-in, in a transaction of their own: inside a SERIALIZABLE one
// the range it deletes would collide with every other sign-in's new session.
void BackendCore::ForgetExpiredSessions() {
    database_.ReadCommitted([](pqxx::transaction_base& tx) {
        // PostgreSQL's DELETE takes no LIMIT, so the subquery picks the few rows to remove. The
        // bound keeps one sign-in from paying for a large backlog.
        tx.exec_params(
            "DELETE FROM sessions WHERE ticket_hash IN"
            " (SELECT ticket_hash FROM sessions WHERE expires_us < $1 LIMIT $2)",
            NowUs(), kExpiredSessionsPerSignIn);
    });
}

// `table` and `column` name one of our own link tables, never request input; the id is a parameter. A
// credential that has a player signs in under READ COMMITTED: nothing it reads decides what it writes,
// so sign-ins never wait on one another. Making a player is SERIALIZABLE and looks again first, so two
// sign-ins of one new device at once make one player.
BackendCore::SignIn BackendCore::SignInByLink(const std::string& table, const std::string& column,
                                              const std::string& linkedId, bool create) {
    const std::string find = std::string("SELECT ") + kPlayerColumns + " FROM " + table +
                             " l JOIN players p ON p.key = l.player WHERE l." + column + " = $1";
    // Shared by every path below and run in the transaction it is given, so the new login time and
    // the session are committed together. `made.player` keeps the login time read before the
    // update, which lets the reply name the previous sign-in.
    const auto signIn = [&](pqxx::transaction_base& tx, SignIn made) {
        const std::int64_t now = NowUs();
        tx.exec_params("UPDATE players SET last_login_us = $2 WHERE key = $1", made.player.key, now);
        made.ticket = OpenSession(tx, made.player.key, now);
        return made;
    };
    // An empty optional means no player has this credential; the transaction then ends with
    // nothing written.
    const auto existing = database_.ReadCommitted([&](pqxx::transaction_base& tx) -> std::optional<SignIn> {
        const pqxx::result found = tx.exec_params(find, linkedId);
        if (found.empty()) return std::nullopt;
        return signIn(tx, SignIn{ReadPlayer(found[0], 0), false, {}});
    });
    if (existing) {
        ForgetExpiredSessions();
        return *existing;
    }
    if (!create) throw errors::AccountNotFound("User not found: no account has this credential");
    ForgetExpiredSessions();
    return database_.Serializable([&](pqxx::transaction_base& tx) {
        const pqxx::result found = tx.exec_params(find, linkedId);
        if (!found.empty()) return signIn(tx, SignIn{ReadPlayer(found[0], 0), false, {}});
        // The player comes first because the link needs its key. Player, link and session share
        // the transaction, so a failure can't leave a player whom no credential reaches.
        SignIn made{CreatePlayer(tx, NowUs()), true, {}};
        tx.exec_params("INSERT INTO " + table + " (" + column + ", player) VALUES ($1, $2)", linkedId,
                       made.player.key);
        return signIn(tx, std::move(made));
    });
}

BackendCore::SignIn BackendCore::LoginWithDevice(const std::string& deviceId, bool create) {
    // Without this check all clients that send no device id would share one link, and so one
    // player.
    if (deviceId.empty()) throw errors::InvalidParams("AndroidDeviceId", "AndroidDeviceId is required");
    return SignInByLink("device_links", "device_id", deviceId, create);
}

// Links are kept by the social account's id, not by the token, so a fresh token of the same
// account leads to the same player.
std::string BackendCore::SocialUserOf(const std::string& accessToken) {
    // No token is no valid token: the refusal a client tells apart from a malformed request.
    if (accessToken.empty()) throw errors::InvalidFacebookToken("AccessToken is required");
    const auto account = social_.AccountOfToken(accessToken);
    if (!account) throw errors::InvalidFacebookToken("The Facebook access token is not valid");
    return account->id;
}

BackendCore::SignIn BackendCore::LoginWithFacebook(const std::string& accessToken, bool create) {
    // The token is resolved before SignInByLink starts, so a bad one is refused before any player
    // or session is touched.
    return SignInByLink("facebook_links", "facebook_id", SocialUserOf(accessToken), create);
}

// The ticket is hashed and looked up by its hash, the form OpenSession stored. A successful check
// doesn't extend the session: it ends at the time set at sign-in.
BackendCore::Player BackendCore::Authenticate(const std::string& ticket) {
    if (ticket.empty()) throw errors::NotAuthenticated("Must be logged in to call this method");
    const pqxx::result found = database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        // Expiry has to be tested in the query, as expired rows stay in the table until some
        // sign-in clears them. Unknown and expired tickets both find no row and get the same
        // error.
        return tx.exec_params(std::string("SELECT ") + kPlayerColumns +
                                  " FROM sessions s JOIN players p ON p.key = s.player"
                                  " WHERE s.ticket_hash = $1 AND s.expires_us > $2",
                              crypto::Sha256Hex(ticket), NowUs());
    });
    if (found.empty()) throw errors::InvalidSessionTicket("Invalid or expired session ticket");
    return ReadPlayer(found[0], 0);
}

// Leaves the missing player to the caller to judge, where Target turns it into an error.
std::optional<BackendCore::Player> BackendCore::FindPlayer(const std::string& playFabId) {
    const pqxx::result found = database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        return tx.exec_params(
            std::string("SELECT ") + kPlayerColumns + " FROM players p WHERE p.playfab_id = $1", playFabId);
    });
    if (found.empty()) return std::nullopt;
    return ReadPlayer(found[0], 0);
}

// The player a call is about: the caller when no id or their own id is given, which needs no
// second query as Authenticate has just read that row.
BackendCore::Player BackendCore::Target(const Player& caller, const std::string& playFabId) {
    if (playFabId.empty() || playFabId == caller.playFabId) return caller;
    auto player = FindPlayer(playFabId);
    if (!player) throw errors::AccountNotFound("User not found: " + playFabId);
    return *player;
}

BackendCore::Links BackendCore::LinksOf(std::int64_t player) {
    return database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        Links links;
        const pqxx::result facebook =
            tx.exec_params("SELECT facebook_id FROM facebook_links WHERE player = $1", player);
        // One row is enough: LinkFacebook removes a player's old link before adding another, so a
        // player has at most one Facebook account. Devices have no such limit.
        if (!facebook.empty()) links.facebookId = facebook[0][0].as<std::string>();
        for (const auto& row : tx.exec_params(
                 "SELECT device_id FROM device_links WHERE player = $1 ORDER BY device_id", player)) {
            links.devices.push_back(row[0].as<std::string>());
        }
        return links;
    });
}

// The limits count characters, so a name in a script of three-byte characters may be as long as
// one in plain letters.
void BackendCore::SetDisplayName(const Player& player, const std::string& name) {
    const int length = CharacterCount(name);
    if (length < kMinDisplayNameLength || length > kMaxDisplayNameLength) {
        throw errors::InvalidParams("DisplayName", "DisplayName must be from " +
                                                       std::to_string(kMinDisplayNameLength) + " to " +
                                                       std::to_string(kMaxDisplayNameLength) + " characters");
    }
    database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        tx.exec_params("UPDATE players SET display_name = $2 WHERE key = $1", player.key, name);
    });
}

// An empty url takes the avatar away, since the API leaves empty values out of its replies.
void BackendCore::SetAvatarUrl(const Player& player, const std::string& url) {
    database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        tx.exec_params("UPDATE players SET avatar_url = $2 WHERE key = $1", player.key, url);
    });
}

void BackendCore::LinkFacebook(const Player& player, const std::string& accessToken, bool force) {
    // Resolved outside the transaction, so the SERIALIZABLE part holds nothing but the link checks
    // and writes.
    const std::string facebookId = SocialUserOf(accessToken);
    database_.Serializable([&](pqxx::transaction_base& tx) {
        const pqxx::result owner =
            tx.exec_params("SELECT player FROM facebook_links WHERE facebook_id = $1", facebookId);
        if (!owner.empty()) {
            // Linking the same account again succeeds and changes nothing, with or without force.
            if (owner[0][0].as<std::int64_t>() == player.key) return;
            if (!force) {
                throw errors::LinkedAccountAlreadyClaimed(
                    "This Facebook account is already linked to another player");
            }
        }
        // From here on the account belongs to nobody, or to another player and force is set. The
        // player's own side is checked next, because a different account may already be linked to
        // it.
        const pqxx::result mine =
            tx.exec_params("SELECT facebook_id FROM facebook_links WHERE player = $1", player.key);
        if (!mine.empty() && !force) {
            throw errors::AccountAlreadyLinked("This player is already linked to another Facebook account");
        }
        // Clears both sides before the insert. If account F belongs to player 1 and G to player 2,
        // and player 2 forces F, the rows F-1 and G-2 both go and F-2 is added; player 1 is left
        // without a Facebook link.
        tx.exec_params("DELETE FROM facebook_links WHERE facebook_id = $1 OR player = $2", facebookId,
                       player.key);
        tx.exec_params("INSERT INTO facebook_links (facebook_id, player) VALUES ($1, $2)", facebookId,
                       player.key);
    });
}

void BackendCore::LinkDevice(const Player& player, const std::string& deviceId, bool force) {
    if (deviceId.empty()) throw errors::InvalidParams("AndroidDeviceId", "AndroidDeviceId is required");
    database_.Serializable([&](pqxx::transaction_base& tx) {
        const pqxx::result owner =
            tx.exec_params("SELECT player FROM device_links WHERE device_id = $1", deviceId);
        // Only another owner is an obstacle. A player may have many devices, so unlike
        // LinkFacebook nothing asks what else is linked to this one.
        if (!owner.empty() && owner[0][0].as<std::int64_t>() != player.key && !force) {
            throw errors::LinkedAccountAlreadyClaimed("This device is already linked to another player");
        }
        // One statement covers all cases left: a new device is added, a forced one moves to this
        // player, and one already theirs keeps its owner.
        tx.exec_params(
            "INSERT INTO device_links (device_id, player) VALUES ($1, $2)"
            " ON CONFLICT (device_id) DO UPDATE SET player = excluded.player",
            deviceId, player.key);
    });
}

void BackendCore::UnlinkDevice(const Player& player, const std::string& deviceId) {
    if (deviceId.empty()) throw errors::InvalidParams("AndroidDeviceId", "AndroidDeviceId is required");
    // The player is part of the condition, so nobody can unlink another's device. RETURNING gives
    // a row only if something was deleted, which is how the error below is decided.
    const pqxx::result erased = database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        return tx.exec_params("DELETE FROM device_links WHERE device_id = $1 AND player = $2 RETURNING 1",
                              deviceId, player.key);
    });
    if (erased.empty()) throw errors::AccountNotLinked("This device is not linked to the player");
}

// The result follows the order of `ids` and skips those without a player, so it can't be matched
// to the input by position. Each player is therefore paired with the id that found it.
std::vector<std::pair<BackendCore::Player, std::string>> BackendCore::PlayersOfFacebook(
    const std::vector<std::string>& ids) {
    std::vector<std::pair<Player, std::string>> players;
    if (ids.empty()) return players;
    database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        for (const std::string& id : ids) {
            const pqxx::result found = tx.exec_params(
                std::string("SELECT ") + kPlayerColumns +
                    " FROM facebook_links l JOIN players p ON p.key = l.player WHERE l.facebook_id = $1",
                id);
            if (!found.empty()) players.emplace_back(ReadPlayer(found[0], 0), id);
        }
    });
    return players;
}

BackendCore::Player BackendCore::ImportPlayer(
    const std::string& deviceId, const std::string& displayName,
    const std::vector<std::pair<std::string, std::int32_t>>& statistics) {
    // An import may leave the name empty, which SetDisplayName would refuse; a name that is given
    // must meet the same limits.
    if (!displayName.empty()) {
        const int length = CharacterCount(displayName);
        if (length < kMinDisplayNameLength || length > kMaxDisplayNameLength) {
            throw errors::InvalidParams("DisplayName", "DisplayName must be from 3 to 25 characters");
        }
    }
    // Names are checked before the transaction, so a bad list makes no player.
    for (const auto& [name, value] : statistics) {
        if (name.empty()) throw errors::InvalidParams("StatisticName", "StatisticName is required");
    }
    return database_.Serializable([&](pqxx::transaction_base& tx) {
        // An import makes a new player every time. Importing a device id that is already linked
        // moves the link to the new player, and the earlier player stays without it.
        Player player = CreatePlayer(tx, NowUs());
        // CreatePlayer returned an empty name, so the copy handed back is set along with the row.
        player.displayName = displayName;
        tx.exec_params("UPDATE players SET display_name = $2 WHERE key = $1", player.key, displayName);
        if (!deviceId.empty()) {
            tx.exec_params(
                "INSERT INTO device_links (device_id, player) VALUES ($1, $2)"
                " ON CONFLICT (device_id) DO UPDATE SET player = excluded.player",
                deviceId, player.key);
        }
        for (const auto& [name, value] : statistics) {
            // A name given twice keeps its last value: Level 3 followed by Level 5 leaves 5.
            tx.exec_params(
                "INSERT INTO statistics (player, name, value) VALUES ($1, $2, $3)"
                " ON CONFLICT (player, name) DO UPDATE SET value = excluded.value",
                player.key, name, value);
        }
        return player;
    });
}

// Pages by key rather than by offset, so players added meanwhile don't shift the pages. With keys
// 1, 2 and 5 and a limit of 2, the first page is 1 and 2, and asking after 2 gives 5. The limit
// isn't checked here; the API does that.
std::vector<BackendCore::Player> BackendCore::Players(std::int64_t afterKey, int limit) {
    return database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        std::vector<Player> players;
        for (const auto& row : tx.exec_params(std::string("SELECT ") + kPlayerColumns +
                                                  " FROM players p WHERE p.key > $1 ORDER BY p.key LIMIT $2",
                                              afterKey, limit)) {
            players.push_back(ReadPlayer(row, 0));
        }
        return players;
    });
}

}  // namespace server
