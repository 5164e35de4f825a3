#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace engine::testing {

// Collects the engine's log lines while it lives (the engine logs through SDL), then puts the previous
// log output back.
class LogCapture {
public:
    LogCapture() {
        SDL_LogGetOutputFunction(&previous_, &previousData_);
        SDL_LogSetOutputFunction(&LogCapture::Collect, this);
    }
    ~LogCapture() { SDL_LogSetOutputFunction(previous_, previousData_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    int CountContaining(const std::string& text) const {
        int count = 0;
        for (const std::string& line : lines_)
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }

private:
    static void Collect(void* self, int, SDL_LogPriority, const char* message) {
        static_cast<LogCapture*>(self)->lines_.emplace_back(message);
    }

    SDL_LogOutputFunction previous_ = nullptr;
    void* previousData_ = nullptr;
    std::vector<std::string> lines_;
};

}  // namespace engine::testing
