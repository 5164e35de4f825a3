/*
 * Answers token and friend questions from its own database connection. Each question takes the
 * mutex, opens the file if needed and turns a thrown error into a log line and an empty answer.
 * The one connection is therefore never used by two threads at once.
 */
#include "platform/social/SocialDirectory.h"

#include "engine/core/Log.h"

namespace platform::social {

SocialDirectory::SocialDirectory(std::filesystem::path dataDir, SocialServer::Clock clock)
    : dataDir_(std::move(dataDir)), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
}

bool SocialDirectory::Open() {
    // A failed open leaves database_ null, so the next question tries again.
    if (database_) return true;
    try {
        database_ = std::make_unique<SocialDatabase>(dataDir_ / SocialDatabase::kFileName);
        return true;
    } catch (const std::exception& error) {
        engine::LogError(std::string("social directory unavailable: ") + error.what());
        return false;
    }
}

std::optional<std::string> SocialDirectory::UserOfToken(const std::string& accessToken) {
    std::lock_guard lock(mutex_);
    if (!Open()) return std::nullopt;
    try {
        const auto token = SocialServer::CheckToken(*database_, accessToken, clock_());
        // Whatever else CheckToken answers falls through to nullopt, so a refused token and a
        // failed read look alike to the caller.
        if (const auto* held = std::get_if<SocialDatabase::Token>(&token)) return held->accountId;
    } catch (const std::exception& error) {
        engine::LogError(std::string("social directory: ") + error.what());
    }
    return std::nullopt;
}

std::vector<std::string> SocialDirectory::FriendsOf(const std::string& userId) {
    std::lock_guard lock(mutex_);
    if (!Open()) return {};
    try {
        return database_->FriendsOf(userId);
    } catch (const std::exception& error) {
        engine::LogError(std::string("social directory: ") + error.what());
        return {};
    }
}

}  // namespace platform::social
