#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace admin {

// The operator's look at the store files of one data folder (the backend's accounts, the documents, the
// account service's and the settings): `check` opens each read-only and runs SQLite's quick check,
// changing nothing; `repair` sets each damaged one aside as `<file>.corrupt-<unix time>`, as the game
// itself does at its next start, so the game starts that store afresh and the file is kept to look at.
// Each prints a JSON array of {"file", "state": "ok" | "damaged" | "missing", "detail"} on `out` (repair
// adds "setAsideAs") and returns the exit status: 1 when check finds a damaged store or repair cannot
// move one.
class StoreCheck {
public:
    enum class State { Ok, Damaged, Missing };
    struct Report {
        std::string file;
        State state = State::Missing;
        std::string detail;
    };

    StoreCheck(std::filesystem::path dataDir, std::ostream& out, std::ostream& err);

    int Check();
    int Repair();

    // The state of every store file of the folder, in a fixed order.
    std::vector<Report> Inspect() const;

private:
    std::filesystem::path dataDir_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace admin
