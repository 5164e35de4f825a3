#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/Database.h"

namespace server {

class SocialCore;

// The game backend's rules over its tables: players, the devices and social accounts that sign in to
// them, sessions, names and avatar addresses. Failures are ApiErrors with the backend's own error
// names. Every call runs its own transaction; making a player and linking are SERIALIZABLE, so two
// servers signing in one new device at once make one player.
class BackendCore {
public:
    static constexpr int kMinDisplayNameLength = 3;
    static constexpr int kMaxDisplayNameLength = 25;

    struct Player {
        std::int64_t key = 0;
        std::string playFabId;
        std::string displayName;
        std::string avatarUrl;
        std::int64_t createdUs = 0;
        std::int64_t lastLoginUs = 0;
    };
    struct SignIn {
        Player player;
        bool created = false;
        std::string ticket;
    };
    struct Links {
        std::optional<std::string> facebookId;
        std::vector<std::string> devices;
    };

    BackendCore(Database& database, SocialCore& social, std::string titleId, int sessionSeconds);

    void CheckTitle(const std::string& titleId) const;
    SignIn LoginWithDevice(const std::string& deviceId, bool create);
    // The social token is one the server's own social accounts gave out.
    SignIn LoginWithFacebook(const std::string& accessToken, bool create);

    // The player the ticket was given to; NotAuthenticated without a ticket, InvalidSessionTicket for
    // one that is unknown or expired.
    Player Authenticate(const std::string& ticket);
    // The caller for an empty id, else that player (AccountNotFound when there is none).
    Player Target(const Player& caller, const std::string& playFabId);
    std::optional<Player> FindPlayer(const std::string& playFabId);
    Links LinksOf(std::int64_t player);

    void SetDisplayName(const Player& player, const std::string& name);
    // An empty address removes the avatar.
    void SetAvatarUrl(const Player& player, const std::string& url);

    void LinkFacebook(const Player& player, const std::string& accessToken, bool force);
    void LinkDevice(const Player& player, const std::string& deviceId, bool force);
    void UnlinkDevice(const Player& player, const std::string& deviceId);

    // The players signed in by these social accounts, and the social account of each.
    std::vector<std::pair<Player, std::string>> PlayersOfFacebook(const std::vector<std::string>& ids);

    // Makes a player with a device, a name and statistics, for operators seeding boards.
    Player ImportPlayer(const std::string& deviceId, const std::string& displayName,
                        const std::vector<std::pair<std::string, std::int32_t>>& statistics);
    std::vector<Player> Players(std::int64_t afterKey, int limit);

    static int CharacterCount(const std::string& text);
    static Player ReadPlayer(const pqxx::row& row, int first);
    static constexpr const char* kPlayerColumns =
        "p.key, p.playfab_id, p.display_name, p.avatar_url, p.created_us, p.last_login_us";

private:
    SignIn SignInByLink(const std::string& table, const std::string& column, const std::string& linkedId,
                        bool create);
    static Player CreatePlayer(pqxx::transaction_base& tx, std::int64_t nowUs);
    std::string OpenSession(pqxx::transaction_base& tx, std::int64_t player, std::int64_t nowUs);
    void ForgetExpiredSessions();
    std::string SocialUserOf(const std::string& accessToken);

    Database& database_;
    SocialCore& social_;
    std::string titleId_;
    int sessionSeconds_;
};

}  // namespace server
