/*
 * Provides clients under test with a real TCP peer in the same process. The constructor binds and
 * listens before it starts the one serving thread, so Url is usable as soon as the object exists.
 * For each connection Serve calls Answer, which reads the request, lets Parse split its head,
 * records it, picks the reply, waits out the delay and sends. The test thread and the serving
 * thread share the replies and the recorded requests, both guarded by one mutex.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace engine::testing {

// A tiny HTTP server on 127.0.0.1 for client tests: answers each path from a table, one connection at a
// time, keeps every request it was sent, and stops when destroyed. A reply with a delay is sent only
// after that long, to drive timeouts.
class LoopbackHttpServer {
public:
    // Tests fill this by position in braces, so the order of the fields is part of its use.
    struct Reply {
        int status = 200;
        std::string body;
        std::chrono::milliseconds delay{0};
        std::vector<std::pair<std::string, std::string>> headers;
    };
    struct Request {
        std::string method;
        std::string path;
        // Header names in lower case.
        std::map<std::string, std::string> headers;
        std::string body;
    };

    explicit LoopbackHttpServer(std::map<std::string, Reply> replies) : replies_(std::move(replies)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one, so servers in parallel test runs do not collide;
        // getsockname reads the choice back below.
        address.sin_port = 0;
        // An unbound socket that listens takes a port on every interface: stop instead.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0) {
            // Saved first because close may overwrite errno. The socket is closed by hand since no
            // destructor runs when a constructor throws.
            const int error = errno;
            ::close(listener_);
            throw std::system_error(error, std::generic_category(), "loopback test server");
        }
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        // The order matters: the flag ends the loop, the join waits for the thread to leave, and
        // only then is the socket it polls closed.
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }

    // The path follows the port directly, so it must begin with a slash.
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Returns a copy made under the lock, so a test can inspect it while the thread goes on
    // recording.
    std::vector<Request> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Answers `path` with `reply` from now on: for bodies that name the server's own address.
    void SetReply(const std::string& path, Reply reply) {
        std::lock_guard lock(mutex_);
        replies_[path] = std::move(reply);
    }

private:
    void Serve() {
        while (!stopping_) {
            pollfd ready{listener_, POLLIN, 0};
            // The 50 ms limit brings the loop back to check stopping_; a bare accept would block
            // until the next connection.
            if (::poll(&ready, 1, 50) <= 0) continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            Answer(client);
            ::close(client);
        }
    }

    static std::string Lower(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }

    // The request line and headers of `head` (everything before the blank line).
    static Request Parse(const std::string& head) {
        Request request;
        const auto lineEnd = head.find("\r\n");
        const std::string line = head.substr(0, lineEnd);
        // For "GET /doc HTTP/1.1" the first space is at 3, so pathStart is 4, the method is "GET"
        // and the path the four characters up to the next space.
        const auto pathStart = line.find(' ') + 1;
        request.method = line.substr(0, pathStart - 1);
        request.path = line.substr(pathStart, line.find(' ', pathStart) - pathStart);
        std::size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (at < head.size()) {
            auto end = head.find("\r\n", at);
            // The last header has no line break, as the head was cut before the blank line. Its
            // end is the end of the text, and the step of 2 then finishes the loop.
            if (end == std::string::npos) end = head.size();
            const std::string header = head.substr(at, end - at);
            // Only the first colon separates, so a value may contain more of them. A repeated name
            // keeps its last value.
            const auto colon = header.find(':');
            if (colon != std::string::npos) {
                const auto value = header.find_first_not_of(' ', colon + 1);
                request.headers[Lower(header.substr(0, colon))] =
                    value == std::string::npos ? "" : header.substr(value);
            }
            at = end + 2;
        }
        return request;
    }

    void Answer(int client) {
        std::string received;
        char buffer[4096];
        // The head may arrive in pieces, so everything received so far is searched, which also
        // finds a blank line split between two reads.
        while (received.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            received.append(buffer, static_cast<std::size_t>(got));
        }
        const auto headEnd = received.find("\r\n\r\n");
        Request request = Parse(received.substr(0, headEnd));
        const std::size_t length =
            request.headers.contains("content-length") ? std::stoul(request.headers["content-length"]) : 0;
        // The last read may already hold the start of the body, so that part is kept and only the
        // remainder is read.
        std::string body = received.substr(headEnd + 4);
        while (body.size() < length) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            body.append(buffer, static_cast<std::size_t>(got));
        }
        request.body = body.substr(0, length);
        // Copied out because the request is moved into the record before the lookup.
        const std::string path = request.path;
        Reply reply{404, "not found", {}, {}};
        {
            std::lock_guard lock(mutex_);
            // Recorded before the reply goes out, so a client that has its answer can rely on
            // Requests containing the request. The reply is copied so that the lock is not held
            // through the delay.
            requests_.push_back(std::move(request));
            if (auto it = replies_.find(path); it != replies_.end()) reply = it->second;
        }
        const auto until = std::chrono::steady_clock::now() + reply.delay;
        // Sleeps in steps of 10 ms so that destroying the server cuts a long delay short.
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) +
                           " X\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n";
        for (const auto& [name, value] : reply.headers)
            head.append(name).append(": ").append(value).append("\r\n");
        // The client may have given up during the delay. MSG_NOSIGNAL makes sending to a closed
        // connection fail quietly, where SIGPIPE would end the test process.
        const std::string whole = head + "Connection: close\r\n\r\n" + reply.body;
        ::send(client, whole.data(), whole.size(), MSG_NOSIGNAL);
    }

    std::map<std::string, Reply> replies_;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destroying thread sets it while the serving thread reads it without the
    // mutex.
    std::atomic<bool> stopping_ = false;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace engine::testing
