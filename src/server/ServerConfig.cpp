/*
 * Turns the command line and two environment variables into a checked ServerConfig. Most options
 * write straight into the struct, whose initial values serve as defaults; a few go through local
 * strings that are converted after parsing. Then the database string and the operator key are
 * filled from the environment if the command line gave none, and the start is refused when either
 * is still missing. The caller gets a complete config, a HelpShown, or a std::runtime_error.
 */
#include "server/ServerConfig.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace server {
namespace {

constexpr std::size_t kMinSecretKeyLength = 16;

// Takes the first line alone, so the newline an editor adds is not part of the key. An empty file
// gives an empty key, which the length check in FromCommandLine refuses.
std::string ReadKeyFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the secret key file " + path);
    std::string key;
    std::getline(in, key);
    return key;
}

}  // namespace

ServerConfig ServerConfig::FromCommandLine(int argc, char** argv) {
    ServerConfig config;
    CLI::App app("The online services of Pillar Hop over HTTP, kept in PostgreSQL", "pillarhop-server");
    std::string secretKeyFile;
    // Starts as the default folder, so copying it back after parsing changes nothing when the
    // option is absent.
    std::string migrations = config.migrations.string();
    app.add_option("--host", config.host, "address to listen on (default 127.0.0.1)");
    app.add_option("--port", config.port, "port to listen on; 0 picks a free one (default 8080)");
    app.add_option("--db", config.database, "libpq connection string (default: $PILLARHOP_DB)");
    app.add_option("--migrations", migrations, "folder of the numbered SQL files")
        ->check(CLI::ExistingDirectory);
    app.add_option("--public-url", config.publicUrl, "address players reach this server at");
    app.add_option("--title", config.titleId, "title id the game backend serves (default PILLARHOP)");
    app.add_option("--project", config.projectId, "project the ID tokens are for (default pillarhop)");
    app.add_option("--api-key", config.apiKeys, "an API key the account service accepts (repeatable)");
    app.add_option("--secret-key-file", secretKeyFile,
                   "file holding the operator key (default: $PILLARHOP_SECRET_KEY)");
    std::vector<std::string> seeds;
    std::string assets;
    app.add_option("--seed", seeds, "a seed document file to write once at start (repeatable)")
        ->check(CLI::ExistingFile);
    app.add_option("--assets", assets, "folder that asset: texts of the seed files name")
        ->check(CLI::ExistingDirectory);
    // The checks apply to values given on the command line, not to defaults. `--threads 0` fails
    // the range and ends as a std::runtime_error.
    app.add_option("--threads", config.threads, "request threads, one per open connection (default 64)")
        ->check(CLI::Range(1, 1024));
    app.add_option("--db-connections", config.databaseConnections, "database connections (default 16)")
        ->check(CLI::Range(1, 256));
    // PositiveNumber refuses zero too, so 0 cannot be passed to mean "no limit".
    app.add_option("--rate-limit", config.rateLimit, "requests a second each client may make")
        ->check(CLI::PositiveNumber);
    app.add_option("--rate-burst", config.rateBurst, "requests a client may make at once")
        ->check(CLI::PositiveNumber);
    app.add_option("--max-body", config.maxBodyBytes, "largest request body in bytes");
    app.add_option("--id-token-seconds", config.idTokenSeconds, "lifetime of an ID token")
        ->check(CLI::Range(1, 24 * 3600));
    app.add_option("--device-poll-seconds", config.devicePollSeconds, "poll interval of a device login")
        ->check(CLI::Range(1, 60));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // CallForHelp is itself a ParseError, so its handler has to stand before the general one;
        // otherwise `--help` would be reported as a failed start.
        std::cout << app.help();
        throw HelpShown{0};
    } catch (const CLI::ParseError& error) {
        throw std::runtime_error(error.what());
    }
    config.migrations = migrations;
    config.seeds.assign(seeds.begin(), seeds.end());
    // Without --assets, names in the seed files are looked up from the working directory.
    config.assets = assets.empty() ? std::filesystem::current_path() : std::filesystem::path(assets);
    if (config.database.empty()) {
        // getenv returns null for an unset variable, and a string must not be assigned from null.
        if (const char* fromEnvironment = std::getenv("PILLARHOP_DB")) config.database = fromEnvironment;
    }
    if (config.database.empty()) throw std::runtime_error("no database: pass --db or set PILLARHOP_DB");
    // A key file takes precedence: once one is named the environment is not consulted, even if the
    // file's key turns out too short.
    if (!secretKeyFile.empty()) {
        config.secretKey = ReadKeyFile(secretKeyFile);
    } else if (const char* key = std::getenv("PILLARHOP_SECRET_KEY")) {
        config.secretKey = key;
    }
    // Also catches a key that was never given, since its size is 0.
    if (config.secretKey.size() < kMinSecretKeyLength) {
        throw std::runtime_error("no operator key of at least " + std::to_string(kMinSecretKeyLength) +
                                 " characters: set PILLARHOP_SECRET_KEY or pass --secret-key-file");
    }
    return config;
}

std::string ServerConfig::BaseUrl() const {
    if (!publicUrl.empty()) return publicUrl;
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace server
