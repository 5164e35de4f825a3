/*
 * Builds the whole server in one constructor and then runs its listening socket. The members are
 * set up in dependency order: the database, then the signing key, whose initializer also migrates
 * and seeds, then the cores; the surfaces come last and register their routes. A request first
 * meets Admit, which either lets it go on to a route or answers it with a rate limit error. Errors
 * that reach the end without a body get one from the error handler, in the format StyleOf picks
 * from the path. Bind has to come before Listen, and Stop makes Listen return.
 */
#include "server/ServerApp.h"

#include <chrono>

#include "server/Crypto.h"
#include "server/DocumentSeeds.h"
#include "server/Migrations.h"
#include "server/ServerLog.h"
#include "server/SigningKeys.h"

namespace server {
namespace {

// Slow clients cannot hold a request thread for long.
constexpr int kReadTimeoutSeconds = 10;
constexpr int kWriteTimeoutSeconds = 10;
constexpr std::size_t kKeepAliveRequests = 10000;

// Brings the schema up to date and writes the shipped documents not yet seeded, before anything is served.
Database& Prepared(Database& database, const ServerConfig& config) {
    // Migrations run ahead of the seeds, so the seeds are written against the current schema.
    for (const std::string& applied : Migrations::Apply(database, Migrations::InFolder(config.migrations))) {
        Log("applied migration " + applied);
    }
    std::vector<DocumentSeeds::Seed> seeds;
    // Every file is loaded before the first one is applied: if a load throws, no seed has been
    // written yet.
    for (const auto& file : config.seeds) seeds.push_back(DocumentSeeds::Load(file, config.assets));
    for (const std::string& path : DocumentSeeds::Apply(database, config.projectId, seeds))
        Log("seeded " + path);
    // Handing the database back lets the call sit inside the initializer of jwt_, ahead of the
    // cores built after it.
    return database;
}

// rfind from position 0 can match only at the very start, so the rest of a long path is not
// searched.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// Members are initialized in the order the header declares them, whatever the order here. config_
// is first because the rest read it and not the moved-from parameter. http_ is declared last and
// so destroyed first, which matters because its handlers reach the other members through `this`.
ServerApp::ServerApp(ServerConfig config)
    : config_(std::move(config)),
      database_(config_.database, config_.databaseConnections),
      key_(config_.secretKey),
      jwt_(SigningKeys::LoadOrMake(Prepared(database_, config_))),
      limiter_(config_.rateLimit, config_.rateBurst),
      social_(database_, config_.socialTokenSeconds, config_.devicePollSeconds, config_.deviceCodeSeconds),
      backend_(database_, social_, config_.titleId, config_.sessionSeconds),
      boards_(database_),
      accounts_(database_, *jwt_, backend_, social_, config_.projectId, config_.idTokenSeconds),
      documents_(database_) {
    // httplib calls this when listening starts and owns the pool it returns. The thread count is
    // copied into the lambda.
    http_.new_task_queue = [threads = config_.threads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(threads));
    };
    // A larger body is refused with status 413, which the error handler below turns into a
    // readable reply.
    http_.set_payload_max_length(config_.maxBodyBytes);
    // Replies go out whole at once; without this a reply waits on the client's delayed ACK.
    http_.set_tcp_nodelay(true);
    // A client keeps its connection for many requests instead of opening one every few.
    http_.set_keep_alive_max_count(kKeepAliveRequests);
    http_.set_read_timeout(kReadTimeoutSeconds, 0);
    http_.set_write_timeout(kWriteTimeoutSeconds, 0);
    // Runs before routing, so a refused request never reaches a surface.
    http_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return Admit(request, response);
    });
    // httplib comes here for error statuses, including those a surface has already explained; a
    // reply with a body is left as it is.
    http_.set_error_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (!response.body.empty()) return;
        const http::ErrorStyle& style = StyleOf(request.path);
        // badRequest("") is built just for its name, so a body that is too large carries the same
        // error name as the surface's other bad requests.
        if (response.status == 413) {
            style.write(response, ApiError(413, style.badRequest("").name,
                                           "the request body is larger than " +
                                               std::to_string(config_.maxBodyBytes) + " bytes"));
        } else if (response.status == 404) {
            style.write(response, ApiError(404, "NOT_FOUND", "no such path on this server"));
        } else {
            // What the HTTP layer refused before any surface saw it (no length, a broken request line).
            const ApiError refused = style.badRequest("the request could not be read");
            style.write(response, ApiError(response.status, refused.name, refused.what(), refused.number));
        }
    });
    // request.path has no query string, which keeps an access_token parameter out of the log.
    http_.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        Log(request.method + " " + request.path + " " + std::to_string(response.status));
    });
    backendApi_ = std::make_unique<BackendApi>(backend_, boards_, social_, key_);
    documentsApi_ = std::make_unique<DocumentsApi>(documents_, accounts_, key_);
    accountsApi_ = std::make_unique<AccountsApi>(accounts_, config_.apiKeys, config_.projectId);
    // Passed as a function because with port 0 the real port is known only once Bind has stored it
    // in config_; a string made here would keep the 0.
    graphApi_ = std::make_unique<GraphApi>(social_, [this] { return config_.BaseUrl(); });
    backendApi_->Register(http_);
    documentsApi_->Register(http_);
    accountsApi_->Register(http_);
    graphApi_->Register(http_);
}

// Picks the error format by path prefix. The order matters: "/v1/projects/" must be tested before
// "/v1/", or document paths would get the account style. So "/v1/projects/p" gets the documents'
// style, "/v1/x" the accounts', and a path that matches nothing, such as "/device", the Graph's.
const http::ErrorStyle& ServerApp::StyleOf(const std::string& path) const {
    if (StartsWith(path, "/Client/") || StartsWith(path, "/Server/") || StartsWith(path, "/Admin/")) {
        return BackendApi::Style();
    }
    if (StartsWith(path, "/v1/projects/")) return DocumentsApi::Style();
    if (StartsWith(path, "/identitytoolkit.") || StartsWith(path, "/securetoken.") ||
        StartsWith(path, "/v1/")) {
        return AccountsApi::Style();
    }
    return GraphApi::Style();
}

// The client a request counts against: its credential when it has one (hashed, so the limiter's table
// holds no secret), its address otherwise.
httplib::Server::HandlerResponse ServerApp::Admit(const httplib::Request& request,
                                                  httplib::Response& response) {
    // The first non-empty source wins, so a request that carries several credentials counts
    // against one of them.
    std::string credential = request.get_header_value("X-Authorization");
    if (credential.empty()) credential = request.get_header_value("X-SecretKey");
    if (credential.empty()) credential = request.get_header_value("Authorization");
    if (credential.empty()) credential = request.get_param_value("access_token");
    // The prefixes keep addresses and credentials from meeting under one key. 32 hex digits are
    // 128 bits of the hash, which gives a short key of fixed length however long the credential
    // is.
    const std::string client = credential.empty()
                                   ? "address:" + request.remote_addr
                                   : "credential:" + crypto::Sha256Hex(credential).substr(0, 32);
    const int wait = limiter_.Take(client);
    if (wait == 0) return httplib::Server::HandlerResponse::Unhandled;
    const http::ErrorStyle& style = StyleOf(request.path);
    style.write(response,
                style.tooManyRequests("too many requests; retry after " + std::to_string(wait) + " s"));
    response.set_header("Retry-After", std::to_string(wait));
    // Compares addresses, not contents, so it relies on Style returning the same object at each
    // call.
    if (&style == &BackendApi::Style()) {
        // The finished body is parsed and written again to add the wait as a field; the other
        // styles carry it in the header and message alone.
        nlohmann::json body = nlohmann::json::parse(response.body);
        body["retryAfterSeconds"] = wait;
        response.set_content(body.dump(), "application/json; charset=UTF-8");
    }
    // Handled ends the request here; since the reply has a body, the error handler does not
    // replace it.
    return httplib::Server::HandlerResponse::Handled;
}

int ServerApp::Bind() {
    if (config_.port == 0) {
        const int port = http_.bind_to_any_port(config_.host);
        if (port < 0) throw std::runtime_error("cannot listen on " + config_.host);
        // The picked port is stored so that BaseUrl names the real one from now on.
        config_.port = port;
    } else if (!http_.bind_to_port(config_.host, config_.port)) {
        throw std::runtime_error("cannot listen on " + config_.host + ":" + std::to_string(config_.port));
    }
    // Comes after the bind because there is no listening socket before it.
    http_.LengthenBacklog();
    return config_.port;
}

bool ServerApp::Listen() { return http_.listen_after_bind(); }

void ServerApp::Stop() { http_.stop(); }

}  // namespace server
