#pragma once

#include <httplib.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform::testing {

// A real HTTP server on 127.0.0.1 for the network clients' tests: every request goes to one handler the
// test sets, which looks at it and answers as the service would (or as a broken one would). Keeps every
// request it was sent; stops when destroyed.
class ScriptedServer {
public:
    struct Request {
        std::string method;
        // Decoded path, and the path as it was sent (percent-encoding intact, with the query).
        std::string path;
        std::string target;
        std::string body;
        std::multimap<std::string, std::string> params;
        std::multimap<std::string, std::string> headers;

        // Header names are kept in lower case.
        std::string Header(const std::string& name) const {
            const auto it = headers.find(Lower(name));
            return it == headers.end() ? std::string() : it->second;
        }
        bool HasHeader(const std::string& name) const { return headers.contains(Lower(name)); }
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::vector<std::pair<std::string, std::string>> headers;
        std::chrono::milliseconds delay{0};
    };
    using Handler = std::function<Reply(const Request&)>;

    static std::string Lower(std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    explicit ScriptedServer(Handler handler = nullptr) : handler_(std::move(handler)) {
        const auto answer = [this](const httplib::Request& in, httplib::Response& out) {
            Request request{in.method, in.path, in.target, in.body, {}, {}};
            for (const auto& [key, value] : in.params) request.params.emplace(key, value);
            for (const auto& [key, value] : in.headers) request.headers.emplace(Lower(key), value);
            Handler handler;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
                handler = handler_;
            }
            Reply reply;
            if (handler) {
                reply = handler(request);
            } else {
                reply.status = 404;
                reply.body = R"({"error":"no handler"})";
            }
            if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
            out.status = reply.status;
            for (const auto& [name, value] : reply.headers) out.set_header(name, value);
            out.set_content(reply.body, reply.contentType.c_str());
        };
        // Routed handlers, not a pre-routing one: only they see the request's body.
        server_.Get(".*", answer);
        server_.Post(".*", answer);
        server_.Put(".*", answer);
        server_.Patch(".*", answer);
        server_.Delete(".*", answer);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("scripted test server: cannot bind to 127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ScriptedServer() {
        server_.stop();
        thread_.join();
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    void Handle(Handler handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Request> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // How many requests went to `path`.
    int Count(const std::string& path) const {
        std::lock_guard lock(mutex_);
        int count = 0;
        for (const Request& request : requests_) count += request.path == path ? 1 : 0;
        return count;
    }

private:
    httplib::Server server_;
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<Request> requests_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace platform::testing
