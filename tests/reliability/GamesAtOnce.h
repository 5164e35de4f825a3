#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace reliability::testing {

// Runs `body` in `count` game processes at once (forked from the test), each reaching `Together()` and
// waiting there until all have, so the part after it overlaps as closely as two games started by hand.
// A process's exit status is what its body returns (0: it did its part); one that dies counts as failed.
class GamesAtOnce {
public:
    class Barrier {
    public:
        Barrier(int ready, int go) : ready_(ready), go_(go) {}
        // Says this process is ready and waits for the others; false when the test gave up on them. Once
        // per process: its end of the ready pipe closes, so the test never waits on a process that is
        // itself waiting.
        bool Together() const {
            const char mark = 'r';
            const bool said = ::write(ready_, &mark, 1) == 1;
            ::close(ready_);
            if (!said) return false;
            char answer = 0;
            return ::read(go_, &answer, 1) == 1 && answer == 'g';
        }

    private:
        int ready_;
        int go_;
    };

    // Exit statuses, in the order the processes were started.
    static std::vector<int> Run(int count, const std::function<int(const Barrier&)>& body) {
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return std::vector<int>(count, -1);
        std::vector<pid_t> children;
        for (int i = 0; i < count; ++i) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(ready[0]);
                ::close(go[1]);
                const int status = body(Barrier(ready[1], go[0]));
                ::_exit(status);
            }
            if (child > 0) children.push_back(child);
        }
        ::close(ready[1]);
        ::close(go[0]);
        // Everyone ready, then everyone goes. When one never gets there (it died: its end of the pipe
        // closes), the others read the end of the pipe instead and give up.
        int arrived = 0;
        char mark = 0;
        while (arrived < static_cast<int>(children.size()) && ::read(ready[0], &mark, 1) == 1) ++arrived;
        bool released = false;
        if (arrived == static_cast<int>(children.size())) {
            const std::string marks(children.size(), 'g');
            released = ::write(go[1], marks.data(), marks.size()) == static_cast<ssize_t>(marks.size());
        }
        ::close(ready[0]);
        ::close(go[1]);
        std::vector<int> statuses;
        for (pid_t child : children) {
            int status = 0;
            const bool ended = ::waitpid(child, &status, 0) == child;
            statuses.push_back(released && ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        statuses.resize(static_cast<std::size_t>(count), -1);
        return statuses;
    }
};

}  // namespace reliability::testing
