#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Request and result records of the game backend. Field names are the backend's own, so the sign-in
// code reads like the service's documentation; a field the game does not send keeps its default.
namespace platform::backend {

struct GetPlayerCombinedInfoRequestParams {
    bool GetPlayerProfile = false;
    bool GetUserAccountInfo = false;
};

struct PlayerProfileViewConstraints {
    bool ShowDisplayName = false;
    bool ShowAvatarUrl = false;
};

struct PlayerProfileModel {
    std::string PlayerId;
    std::string DisplayName;
    std::string AvatarUrl;
};

struct UserTitleInfo {
    std::string DisplayName;
    std::string AvatarUrl;
};

struct UserFacebookInfo {
    std::string FacebookId;
};

struct UserAndroidDeviceInfo {
    std::string AndroidDeviceId;
};

struct UserAccountInfo {
    std::string PlayFabId;
    UserTitleInfo TitleInfo;
    std::optional<UserFacebookInfo> FacebookInfo;
    std::vector<UserAndroidDeviceInfo> AndroidDeviceInfo;
};

struct GetPlayerCombinedInfoResultPayload {
    std::optional<PlayerProfileModel> PlayerProfile;
    std::optional<UserAccountInfo> AccountInfo;
};

struct LoginWithAndroidDeviceIDRequest {
    std::string TitleId;
    std::string AndroidDeviceId;
    bool CreateAccount = false;
    GetPlayerCombinedInfoRequestParams InfoRequestParameters;
};

struct LoginWithFacebookRequest {
    std::string TitleId;
    std::string AccessToken;
    bool CreateAccount = false;
    GetPlayerCombinedInfoRequestParams InfoRequestParameters;
};

struct LoginResult {
    std::string PlayFabId;
    bool NewlyCreated = false;
    std::string SessionTicket;
    GetPlayerCombinedInfoResultPayload InfoResultPayload;
};

// An empty PlayFabId asks about the signed-in player.
struct GetPlayerProfileRequest {
    std::string PlayFabId;
};
struct GetPlayerProfileResult {
    PlayerProfileModel PlayerProfile;
};

struct GetAccountInfoRequest {
    std::string PlayFabId;
};
struct GetAccountInfoResult {
    UserAccountInfo AccountInfo;
};

struct UpdateUserTitleDisplayNameRequest {
    std::string DisplayName;
};
struct UpdateUserTitleDisplayNameResult {
    std::string DisplayName;
};

struct UpdateAvatarUrlRequest {
    std::string ImageUrl;
};

struct StatisticUpdate {
    std::string StatisticName;
    std::int32_t Value = 0;
};
struct UpdatePlayerStatisticsRequest {
    std::vector<StatisticUpdate> Statistics;
};

struct GetLeaderboardRequest {
    std::string StatisticName;
    int StartPosition = 0;
    int MaxResultsCount = 10;
    PlayerProfileViewConstraints ProfileConstraints;
};

// The board around a player: the player's own row in the middle of MaxResultsCount rows.
struct GetLeaderboardAroundPlayerRequest {
    std::string PlayFabId;
    std::string StatisticName;
    int MaxResultsCount = 10;
    PlayerProfileViewConstraints ProfileConstraints;
};

struct GetFriendLeaderboardRequest {
    std::string StatisticName;
    int StartPosition = 0;
    int MaxResultsCount = 10;
    bool IncludeFacebookFriends = false;
    PlayerProfileViewConstraints ProfileConstraints;
};

// `Position` counts from 0 at the highest value. `Profile.PlayerId` is always filled; its display name
// and avatar address only when the request's profile constraints ask for them.
struct PlayerLeaderboardEntry {
    std::string PlayFabId;
    std::string DisplayName;
    std::int32_t StatValue = 0;
    int Position = 0;
    PlayerProfileModel Profile;
};

struct GetLeaderboardResult {
    std::vector<PlayerLeaderboardEntry> Leaderboard;
};

struct GetFriendsListRequest {
    bool IncludeFacebookFriends = false;
};
struct FriendInfo {
    std::string FriendPlayFabId;
    std::string TitleDisplayName;
    std::optional<UserFacebookInfo> FacebookInfo;
};
struct GetFriendsListResult {
    std::vector<FriendInfo> Friends;
};

struct LinkFacebookAccountRequest {
    std::string AccessToken;
    bool ForceLink = false;
};

struct LinkAndroidDeviceIDRequest {
    std::string AndroidDeviceId;
    bool ForceLink = false;
};

struct UnlinkAndroidDeviceIDRequest {
    std::string AndroidDeviceId;
};

}  // namespace platform::backend
