#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/CurlHttpClient.h"
#include "platform/network/NetworkDocumentDatabase.h"

namespace admin {

// The operator's view of a pillarhop-server: what AdminTool does on a data folder's files, over the
// wire, as the operator (the key goes as `X-SecretKey` to the backend and as the bearer token to the
// documents, and bypasses the player rules), plus a social account's fresh access token for tests.
// Each command prints one JSON value on `out` and explains failures on `err`; it returns the exit
// status. The key is never printed.
class RemoteAdminTool {
public:
    RemoteAdminTool(const std::string& serverUrl, std::string secretKey, std::ostream& out,
                    std::ostream& err);
    ~RemoteAdminTool();

    int DocGet(const std::string& collection, const std::string& id);
    int DocList(const std::string& collection);
    int DocSet(const std::string& collection, const std::string& id, const std::string& json, bool merge,
               bool force);
    int DocDelete(const std::string& collection, const std::string& id);
    int BackendPlayers(std::int64_t limit);
    int BackendLeaderboard(const std::string& statistic, int top);
    // Makes (or reuses) the server's social account of that name and prints a fresh token for it.
    int SocialToken(const std::string& name);

private:
    // Runs the queue until `done` holds, at most a minute; false when it did not.
    bool Wait(const std::function<bool()>& done);
    // An operator call of the backend's paths: the reply's `data`, or nothing (the reason on `err`).
    std::optional<nlohmann::json> Operator(const std::string& path, const nlohmann::json& body);
    int Failed(const std::string& why);

    const std::string serverUrl_;
    const std::string secretKey_;
    std::ostream& out_;
    std::ostream& err_;
    engine::MainThreadQueue queue_;
    std::shared_ptr<engine::CurlHttpClient> http_;
    std::unique_ptr<platform::docdb::NetworkDocumentDatabase> documents_;
};

}  // namespace admin
