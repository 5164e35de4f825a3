#pragma once

#include <string>
#include <string_view>

namespace engine {

// Plain text lines to the platform log (standard error on desktop). Standard output is kept for the
// program's own results (the autoplay lines).
void LogInfo(std::string_view line);
void LogWarning(std::string_view line);
void LogError(std::string_view line);

// An error line that may come again and again (a step failing at every retry): logged in full the first
// time; its repeats are only counted, and the count is logged once, when another line comes, Flush() is
// called (the step went through) or this object goes. A run that retries for an hour then writes two
// lines, not hundreds. A copy (a cloned component) starts with nothing counted.
class RepeatedError {
public:
    RepeatedError() = default;
    RepeatedError(const RepeatedError&) {}
    RepeatedError& operator=(const RepeatedError&) {
        Flush();
        return *this;
    }
    ~RepeatedError() { Flush(); }

    void Log(std::string_view line);
    void Flush();

private:
    std::string last_;
    int repeats_ = 0;
};

}  // namespace engine
