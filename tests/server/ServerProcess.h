/*
 * Runs a server binary as a child process for the length of an object's life. The constructor
 * spawns it with a pipe on its standard output and returns only once the address has been read
 * from there, so url is ready for use at once. Stop, called by the test or by the destructor, ends
 * the child and collects its exit status.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace server::testing {

// A pillarhop-server of a test's own, for settings the shared test servers must not have (tight limits):
// started with the given options and environment, its standard error kept in `log`, stopped with
// SIGTERM when the object goes.
class ServerProcess {
public:
    ServerProcess(const std::string& binary, const std::vector<std::string>& options,
                  const std::vector<std::string>& environment, const std::filesystem::path& log) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<std::string> args{binary};
        args.insert(args.end(), options.begin(), options.end());
        // These pointers refer into the strings of args, which must not change or move until the
        // spawn is done.
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The given variables go before the inherited ones, so a lookup that takes the first match
        // prefers them.
        std::vector<std::string> env(environment);
        for (char** variable = environ; *variable; ++variable) env.emplace_back(*variable);
        std::vector<char*> envp;
        envp.reserve(env.size() + 1);
        for (auto& variable : env) envp.push_back(variable.data());
        envp.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copy of the write end, or reading would never see end of
        // file when the child dies.
        close(out[1]);
        if (spawned != 0) {
            close(out[0]);
            throw std::runtime_error("cannot start " + binary);
        }
        url = ReadUrl(out[0]);
        close(out[0]);
    }
    ~ServerProcess() {
        // Stop leaves pid_ at -1, and kill with -1 would signal every process the user may signal,
        // so a stopped server must not be stopped again.
        if (pid_ > 0) Stop();
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Sends SIGTERM and waits (at most 30 s) for the process to end; its exit status, or -1.
    int Stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // With WNOHANG the result is 0 while the child still runs, so it is checked about every 20
        // ms until the deadline.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                // A killed child still has to be waited for, or it would remain as a zombie.
                waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            usleep(20000);
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string url;

private:
    // The address from the "listening on URL" line, waiting at most 30 s for it.
    static std::string ReadUrl(int fd) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fd, POLLIN, 0};
            // The short timeout brings the loop back to its deadline check even when the server
            // prints nothing.
            if (poll(&ready, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            // End of file means that no writer is left, so waiting out the 30 seconds would be
            // pointless.
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
            // The line may arrive in pieces, so the search runs over all text so far. For
            // "listening on X" the prefix has 13 characters and the newline is at 14, which leaves
            // "X".
            const std::size_t line = text.find('\n');
            const std::string prefix = "listening on ";
            if (line != std::string::npos && text.rfind(prefix, 0) == 0)
                return text.substr(prefix.size(), line - prefix.size());
        }
        throw std::runtime_error("the server did not say where it listens");
    }

    pid_t pid_ = -1;
};

}  // namespace server::testing
