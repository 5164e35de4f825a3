#pragma once

#include <httplib.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "contract/LocalServer.h"

namespace platform::testing {

// Who is who on the social network a service checks access tokens with, as a contract test sets it up:
// a user's token and id by the name the test gives them, and who is friends with whom.
class SocialAccounts {
public:
    virtual ~SocialAccounts() = default;
    virtual std::string Token(const std::string& name) = 0;
    virtual std::string Id(const std::string& name) = 0;
    virtual void MakeFriends(const std::string& name, const std::string& friendName) = 0;
};

// The network of the embedded services: a token stands for its own user ("fb-ann" is ann's token and
// id), friendships are kept here and read by the service's directory.
class TokenIsUserAccounts : public SocialAccounts {
public:
    static constexpr const char* kPrefix = "fb-";

    std::string Token(const std::string& name) override { return kPrefix + name; }
    std::string Id(const std::string& name) override { return kPrefix + name; }
    void MakeFriends(const std::string& name, const std::string& friendName) override {
        friends_[Id(name)].insert(Id(friendName));
        friends_[Id(friendName)].insert(Id(name));
    }
    // The user a token belongs to: any token of the network's form.
    static std::optional<std::string> UserOf(const std::string& token) {
        if (token.rfind(kPrefix, 0) != 0 || token.size() == std::string(kPrefix).size()) return std::nullopt;
        return token;
    }
    std::vector<std::string> FriendsOf(const std::string& id) const {
        const auto it = friends_.find(id);
        return it == friends_.end() ? std::vector<std::string>{}
                                    : std::vector<std::string>(it->second.begin(), it->second.end());
    }

private:
    std::map<std::string, std::set<std::string>> friends_;
};

// The social accounts of a pillarhop-server, made and befriended through its operator calls.
class ServerSocialAccounts : public SocialAccounts {
public:
    explicit ServerSocialAccounts(const LocalServer& server) : server_(server) {}

    std::string Token(const std::string& name) override { return Account(name).first; }
    std::string Id(const std::string& name) override { return Account(name).second; }
    void MakeFriends(const std::string& name, const std::string& friendName) override {
        Account(name);
        Account(friendName);
        Operator("/Admin/SocialFriends", {{"Name", name}, {"FriendName", friendName}});
    }

private:
    std::pair<std::string, std::string>& Account(const std::string& name) {
        auto it = accounts_.find(name);
        if (it != accounts_.end()) return it->second;
        const nlohmann::json data = Operator("/Admin/SocialToken", {{"Name", name}});
        return accounts_[name] = {data.at("access_token").get<std::string>(),
                                  data.at("user_id").get<std::string>()};
    }
    nlohmann::json Operator(const std::string& path, const nlohmann::json& body) const {
        httplib::Client client(server_.Url());
        client.set_read_timeout(30, 0);
        const auto reply = client.Post(path.c_str(), {{"X-SecretKey", server_.SecretKey()}}, body.dump(),
                                       "application/json");
        if (!reply || reply->status != 200)
            throw std::runtime_error("operator call " + path + " failed" + (reply ? ": " + reply->body : ""));
        return nlohmann::json::parse(reply->body).at("data");
    }

    const LocalServer& server_;
    std::map<std::string, std::pair<std::string, std::string>> accounts_;
};

}  // namespace platform::testing
