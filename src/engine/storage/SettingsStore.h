#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The device's persistent key-value store of 32-bit integers and texts, one SQLite file
// `<dataDir>/settings.sqlite`. Every write is its own committed statement with synchronous=FULL, so it
// is on the disk when the call returns and another handle on the same file reads it at once; Save() has
// nothing left to do and exists for callers that ask for a flush.
//
// A key holds one kind at a time: writing an integer over a text replaces it, and reading a key as the
// other kind answers the caller's default.
//
// A file that cannot be used (unreadable, not a database, failing its integrity check, or with a table of
// another shape) is logged, renamed aside as `settings.sqlite.corrupt-<unix time>` so nothing is lost,
// and a fresh empty store takes its place. When no file can be used at all (or it is locked by another
// program, or `dataDir` is empty) the store lives in memory for this run.
class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.sqlite";

    explicit SettingsStore(const std::filesystem::path& dataDir);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    ~SettingsStore();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    void Save();
    // Closes the file; nothing may be asked of the store afterwards. Every write was on the disk already,
    // so an exit that skips the rest of the teardown closes the store first and loses nothing.
    void Close();

    bool InMemory() const { return file_.empty(); }
    // The file in use; empty for an in-memory store.
    const std::filesystem::path& File() const { return file_; }

private:
    struct Statements;
    enum class Opening { Opened, Unusable, Busy };

    Opening OpenFile(const std::filesystem::path& file);
    bool OpenMemory();
    void SetAside(const std::filesystem::path& file) const;
    bool Prepare();
    bool Run(sqlite3_stmt* statement, const std::string& key, const char* what) const;
    template <class Read>
    void Lookup(const std::string& key, Read&& read) const;

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
};

}  // namespace engine
