/*
 * Examines a fixed set of SQLite files in a data folder and reports the state of each as JSON.
 * Check and Repair both start from Inspect, which runs Examine on the files in turn; Examine
 * settles what the file system can tell and leaves the rest to SQLite's quick check. Repair
 * differs in that it sets damaged files aside afterwards.
 */
#include "admin/StoreCheck.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/storage/SetAside.h"
#include "engine/storage/SettingsStore.h"
#include "platform/accounts/EmbeddedAccountService.h"
#include "platform/backend/BackendServer.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"
#include "platform/social/SocialDatabase.h"

namespace admin {
namespace {

// The order here is the order of the reports. Each name must be an SQLite file, since the same
// check is run on all of them.
constexpr const char* kFiles[] = {
    platform::backend::BackendServer::kFileName,
    platform::docdb::EmbeddedDocumentDatabase::kFileName,
    platform::accounts::EmbeddedAccountService::kFileName,
    platform::social::SocialDatabase::kFileName,
    engine::SettingsStore::kFileName,
};

const char* StateName(StoreCheck::State state) {
    switch (state) {
        case StoreCheck::State::Ok:
            return "ok";
        case StoreCheck::State::Damaged:
            return "damaged";
        case StoreCheck::State::Missing:
            return "missing";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when a new state is not handled.
    return "unknown";
}

// The file as an SQLite address for reading only. Without a write-ahead log beside it (no game has it
// open) the file is read as it stands, so not even the log's shared-memory index is made; with one, the
// log is read too and both are left as they were.
std::string ReadOnlyAddress(const std::filesystem::path& file) {
    std::string address = "file:";
    for (char c : std::filesystem::absolute(file).string()) {
        // In a file address '?' starts the parameters, '#' the fragment and '%' an escape, so
        // these are written in hex: "a#b" becomes "a%23b". Otherwise the path would be cut short
        // or misread.
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            address += '%';
            address += kHex[static_cast<unsigned char>(c) >> 4];
            address += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            address += c;
        }
    }
    std::error_code ignored;
    const bool logged = std::filesystem::exists(file.string() + "-wal", ignored);
    return address + (logged ? "?mode=ro" : "?mode=ro&immutable=1");
}

// What is wrong with an SQLite file, or empty when it opens and passes its quick check. A check never
// creates, converts or repairs anything.
std::string Problem(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string problem;
    if (sqlite3_open_v2(ReadOnlyAddress(file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle that holds the message and must be closed;
        // it is null when SQLite could not allocate one.
        problem = std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : "out of memory");
    } else {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr) != SQLITE_OK ||
            sqlite3_step(statement) != SQLITE_ROW) {
            problem = sqlite3_errmsg(db);
        } else {
            const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // The check answers with a single row "ok" or with rows of problems, of which the
            // first is reported. The text belongs to the statement, so it is copied before the
            // statement is finalized.
            if (!verdict || std::string(verdict) != "ok")
                problem = std::string("quick check: ") + (verdict ? verdict : "");
        }
        // Finalizing must come before closing, as sqlite3_close refuses a connection with open
        // statements. Both calls accept null, so the failed paths can share them.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return problem;
}

StoreCheck::Report Examine(const std::filesystem::path& dataDir, const char* name) {
    const auto file = dataDir / name;
    struct stat status {};
    // lstat looks at the entry itself, so a symbolic link is reported as not a regular file even
    // if its target is sound.
    if (::lstat(file.c_str(), &status) != 0) return {name, StoreCheck::State::Missing, "no such file"};
    if (!S_ISREG(status.st_mode)) return {name, StoreCheck::State::Damaged, "not a regular file"};
    // Decided before SQLite is asked, so an empty file counts as sound and Repair leaves it in
    // place.
    if (status.st_size == 0) return {name, StoreCheck::State::Ok, "empty: the game starts it afresh"};
    const std::string problem = Problem(file);
    if (!problem.empty()) return {name, StoreCheck::State::Damaged, problem};
    return {name, StoreCheck::State::Ok, "quick check passed"};
}

nlohmann::json ReportJson(const StoreCheck::Report& report) {
    return {{"file", report.file}, {"state", StateName(report.state)}, {"detail", report.detail}};
}

}  // namespace

StoreCheck::StoreCheck(std::filesystem::path dataDir, std::ostream& out, std::ostream& err)
    : dataDir_(std::move(dataDir)), out_(out), err_(err) {}

std::vector<StoreCheck::Report> StoreCheck::Inspect() const {
    std::vector<Report> reports;
    for (const char* name : kFiles) reports.push_back(Examine(dataDir_, name));
    return reports;
}

// Missing files do not affect the status, so a folder with no stores at all still gives 0.
int StoreCheck::Check() {
    nlohmann::json list = nlohmann::json::array();
    bool damaged = false;
    for (const Report& report : Inspect()) {
        damaged = damaged || report.state == State::Damaged;
        list.push_back(ReportJson(report));
    }
    out_ << list.dump(2) << '\n';
    return damaged ? 1 : 0;
}

int StoreCheck::Repair() {
    nlohmann::json list = nlohmann::json::array();
    bool failed = false;
    // Inspect finishes all its checks before the loop begins, so no file is set aside while others
    // are still being examined.
    for (const Report& report : Inspect()) {
        nlohmann::json entry = ReportJson(report);
        if (report.state == State::Damaged) {
            std::error_code error;
            if (const auto aside = engine::SetAside(dataDir_ / report.file, error)) {
                // The entry keeps the state "damaged" as found; this key is what shows that the
                // file was dealt with.
                entry["setAsideAs"] = aside->filename().string();
            } else {
                err_ << "pillarhop-admin: cannot set " << report.file << " aside: " << error.message()
                     << '\n';
                // The loop goes on to the remaining files. The status is 1 only if some damaged
                // file could not be set aside, so damage that was dealt with gives 0.
                failed = true;
            }
        }
        list.push_back(std::move(entry));
    }
    out_ << list.dump(2) << '\n';
    return failed ? 1 : 0;
}

}  // namespace admin
