#include <csignal>
#include <iostream>
#include <thread>

#include "server/ServerApp.h"
#include "server/ServerConfig.h"
#include "server/ServerLog.h"

namespace {

// SIGINT and SIGTERM are taken by a thread of their own (blocked everywhere else), which stops the
// server; the main thread then returns from Listen and the process ends with every request answered.
int Run(int argc, char** argv) {
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    server::ServerConfig config = server::ServerConfig::FromCommandLine(argc, argv);
    server::ServerApp app(config);
    config.port = app.Bind();
    std::thread watcher([&app, stopping] {
        int signal = 0;
        sigwait(&stopping, &signal);
        server::Log(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
        app.Stop();
    });
    std::cout << "listening on " << config.BaseUrl() << std::endl;
    const bool served = app.Listen();
    // Wakes the watcher when Listen ended on its own. SIGTERM is blocked in every thread and the watcher
    // takes it with sigwait, so it ends no thread.
    pthread_kill(watcher.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread): see above
    watcher.join();
    return served ? 0 : 1;
}

}  // namespace

// pillarhop-server [--port P] [--db CONNINFO] ...: the online services over HTTP, kept in PostgreSQL.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const server::HelpShown& help) {
        return help.exitCode;
    } catch (const std::exception& error) {
        server::Log(std::string("cannot start: ") + error.what());
        return 1;
    }
}
