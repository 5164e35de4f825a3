#pragma once

#include <mutex>
#include <string>

namespace engine {

// A library loaded at run time, one of the program's own or a system one by the name of its ABI: it and
// the libraries it pulls in load only when one of its functions is first asked for. It stays loaded for the
// rest of the process, since what it made may live until the end.
class LoadedModule {
public:
    explicit LoadedModule(std::string path) : path_(std::move(path)) {}
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // The address of the exported function `name`; null with `error` saying why (the library cannot be
    // loaded, or does not export it). Safe from any thread; the library is loaded once.
    void* Function(const char* name, std::string& error);
    // Sets `into` to the function `name`, unless `error` already says why an earlier one failed: a table
    // of functions is taken in a row, and the first failure is the one reported.
    template <typename Pointer>
    void Take(Pointer& into, const char* name, std::string& error) {
        if (error.empty()) into = reinterpret_cast<Pointer>(Function(name, error));
    }

private:
    std::string path_;
    std::once_flag loaded_;
    void* handle_ = nullptr;
    std::string loadError_;
};

}  // namespace engine
