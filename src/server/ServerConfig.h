#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace server {

// What one server process is told at start, from its command line and environment. The operator key
// is never a default: it comes from PILLARHOP_SECRET_KEY or a file named on the command line.
struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8080;
    // A libpq connection string; PILLARHOP_DB when the command line names none.
    std::string database;
    std::filesystem::path migrations = PILLARHOP_SERVER_MIGRATIONS_DIR;
    // The address players reach this server at, for links it hands out; empty: http://host:port.
    std::string publicUrl;
    std::string titleId = "PILLARHOP";
    // The project the account service's ID tokens are for (their audience).
    std::string projectId = "pillarhop";
    // API keys the account service accepts; empty accepts any (they name a project, they prove nothing).
    std::vector<std::string> apiKeys;
    std::string secretKey;
    // Documents shipped with the game, written once into the project at start; "asset:" texts in them
    // name files of `assets`.
    std::vector<std::filesystem::path> seeds;
    std::filesystem::path assets;

    // Request threads: cpp-httplib keeps one per open keep-alive connection, so there must be more than
    // the clients that stay connected at once. Database connections are a smaller pool they share.
    int threads = 64;
    int databaseConnections = 16;
    double rateLimit = 50;
    double rateBurst = 100;
    std::size_t maxBodyBytes = 1 << 20;
    int idTokenSeconds = 3600;
    int sessionSeconds = 24 * 3600;
    int socialTokenSeconds = 60 * 24 * 3600;
    int devicePollSeconds = 5;
    int deviceCodeSeconds = 420;

    // Throws std::runtime_error with what is wrong or missing; `--help` prints the usage and throws
    // HelpShown.
    static ServerConfig FromCommandLine(int argc, char** argv);

    std::string BaseUrl() const;
};

struct HelpShown {
    int exitCode = 0;
};

}  // namespace server
