#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <pqxx/pqxx>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::testing {

// A pillarhop-server of a contract test's own, on a fresh database of the test cluster that
// scripts/with-test-server.sh started (PILLARHOP_TEST_DB, PILLARHOP_TEST_SERVER_BIN): a service with
// nothing in it, as a fresh data folder is for the embedded services. The server dies with the test
// process if that ends early; the database is dropped when the server stops.
class LocalServer {
public:
    // Whether the test cluster is there; without it the server instances of the suites are skipped.
    static bool Available() {
        return std::getenv("PILLARHOP_TEST_DB") && std::getenv("PILLARHOP_TEST_SERVER_BIN");
    }

    explicit LocalServer(const std::vector<std::string>& extraArguments = {}) {
        const std::string cluster = std::getenv("PILLARHOP_TEST_DB");
        std::random_device random;
        database_ = "contract_" + std::to_string(::getpid()) + "_" + std::to_string(random() % 1000000000);
        {
            pqxx::connection admin(cluster);
            pqxx::nontransaction(admin).exec0("CREATE DATABASE " + database_);
        }
        clusterConnection_ = cluster;
        secretKey_ = "operator-" + std::to_string(random()) + std::to_string(random());
        const std::string connection = WithDatabase(cluster, database_);
        std::vector<std::string> arguments = {std::getenv("PILLARHOP_TEST_SERVER_BIN"),
                                              "--port",
                                              "0",
                                              "--db",
                                              connection,
                                              "--db-connections",
                                              "4",
                                              "--rate-limit",
                                              "100000",
                                              "--rate-burst",
                                              "100000",
                                              "--device-poll-seconds",
                                              "1"};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        Start(arguments);
    }
    ~LocalServer() {
        if (pid_ > 0) {
            // Its database goes next, so nothing is lost by not letting it wait out open connections.
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (output_ >= 0) ::close(output_);
        try {
            pqxx::connection admin(clusterConnection_);
            pqxx::nontransaction(admin).exec0("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
        } catch (const std::exception&) {
            // The cluster goes away with the test run anyway.
        }
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    const std::string& Url() const { return url_; }
    const std::string& SecretKey() const { return secretKey_; }

    // The server of a contract world's folder: one per folder, made on first use, so a second client
    // over the same folder talks to the same service and another folder is another service. Servers of
    // folders that are gone (an earlier test's) are stopped first.
    static LocalServer& ForFolder(const std::filesystem::path& folder,
                                  const std::vector<std::string>& extraArguments = {}) {
        auto& servers = Servers();
        for (auto it = servers.begin(); it != servers.end();) {
            it = std::filesystem::exists(it->first) ? std::next(it) : servers.erase(it);
        }
        auto& server = servers[folder];
        if (!server) {
            server = std::make_unique<LocalServer>(extraArguments);
            static const bool stopAtExit = std::atexit([] { Servers().clear(); }) == 0;
            (void)stopAtExit;
        }
        return *server;
    }

private:
    // Never destroyed by a static destructor: the servers left are stopped by an exit handler
    // registered once the database library has made its own statics, so it runs before they go.
    static std::map<std::filesystem::path, std::unique_ptr<LocalServer>>& Servers() {
        static auto* servers = new std::map<std::filesystem::path, std::unique_ptr<LocalServer>>;
        return *servers;
    }

    static std::string WithDatabase(const std::string& connection, const std::string& database) {
        const auto at = connection.find("dbname=");
        if (at == std::string::npos) return connection + " dbname=" + database;
        const auto end = connection.find(' ', at);
        return connection.substr(0, at) + "dbname=" + database +
               (end == std::string::npos ? std::string() : connection.substr(end));
    }

    void Start(const std::vector<std::string>& arguments) {
        // Everything the child needs is made before the fork: between fork and exec only calls that are
        // safe in a copy of a threaded process are made.
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable) {
            if (std::string(*variable).rfind("PILLARHOP_SECRET_KEY=", 0) != 0)
                environment.emplace_back(*variable);
        }
        environment.push_back("PILLARHOP_SECRET_KEY=" + secretKey_);
        std::vector<char*> envp;
        envp.reserve(environment.size() + 1);
        for (std::string& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) throw std::runtime_error("local server: no pipe");
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("local server: cannot fork");
        if (pid_ == 0) {
            // The server must not outlive a test process that crashed.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(1);
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDERR_FILENO);
            ::close(pipeEnds[0]);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        output_ = pipeEnds[0];
        // "listening on http://HOST:P" once it answers; at most 30 s.
        std::string printed;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (printed.find('\n', printed.find("listening on ")) == std::string::npos ||
               printed.find("listening on ") == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) throw std::runtime_error("local server did not start in time");
            pollfd ready{output_, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[512];
            const ssize_t got = ::read(output_, buffer, sizeof buffer);
            if (got <= 0) throw std::runtime_error("local server stopped before it listened");
            printed.append(buffer, static_cast<std::size_t>(got));
        }
        const auto from = printed.find("listening on ") + std::string("listening on ").size();
        url_ = printed.substr(from, printed.find('\n', from) - from);
    }

    std::string clusterConnection_;
    std::string database_;
    std::string secretKey_;
    std::string url_;
    pid_t pid_ = -1;
    int output_ = -1;
};

}  // namespace platform::testing
