/*
 * Runs the operator's commands on the service files of one data folder. Each command opens the
 * store or database it needs, turns the answer into JSON for the output stream, and closes it
 * again on return; nothing is kept open between commands. The work runs inside a common guard that
 * turns exceptions into an error line and a failure status. Commands that only read insist that
 * the file is already there, while writing a document may start a new store.
 */
#include "admin/AdminTool.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "admin/DocumentToWrite.h"
#include "admin/PlayerSeeder.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/backend/BackendServer.h"
#include "platform/docdb/DocumentStore.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"
#include "platform/social/SocialDatabase.h"

namespace admin {
namespace {

using platform::docdb::DocumentStore;
using platform::docdb::EmbeddedDocumentDatabase;

// The data key is left out for a document that does not exist, so a reader should look at "exists"
// first.
nlohmann::json SnapshotJson(const std::string& collection,
                            const platform::docdb::DocumentSnapshot& snapshot) {
    nlohmann::json json = {{"collection", collection}, {"id", snapshot.id}, {"exists", snapshot.exists}};
    if (snapshot.exists) json["data"] = platform::docdb::DocMapToJson(snapshot.data);
    return json;
}

}  // namespace

// Opens nothing yet. The two streams are kept by reference and must outlive the tool.
AdminTool::AdminTool(std::filesystem::path dataDir, std::ostream& out, std::ostream& err)
    : dataDir_(std::move(dataDir)), out_(out), err_(err) {}

namespace {

// Reading must not create a service file: a mistyped folder is an error, not an empty store.
const std::filesystem::path& Existing(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file))
        throw std::runtime_error("no " + file.filename().string() + " in " + file.parent_path().string());
    // Hands back the caller's own reference. Callers pass a temporary path, which lives until the
    // end of the full expression and so long enough for the constructor that receives it.
    return file;
}

}  // namespace

// Body returns the exit status. Stores are opened inside it, so a file that is missing or cannot
// be opened ends as a message and status 1 too. Only exceptions derived from std::exception are
// caught.
template <class Body>
int AdminTool::Guarded(Body&& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        err_ << "pillarhop-admin: " << error.what() << '\n';
        return kExitFailed;
    }
}

int AdminTool::DocGet(const std::string& collection, const std::string& id) {
    return Guarded([&] {
        DocumentStore store(Existing(dataDir_ / EmbeddedDocumentDatabase::kFileName));
        auto outcome = store.Get(collection, id);
        if (!outcome.Ok()) {
            err_ << "pillarhop-admin: " << outcome.Error().ErrorMessage << '\n';
            return kExitFailed;
        }
        out_ << SnapshotJson(collection, outcome.Value()).dump(2) << '\n';
        // The JSON with "exists": false has already been printed by now, so a missing document
        // gives output as well as status 1.
        if (!outcome.Value().exists) {
            err_ << "pillarhop-admin: no document " << collection << "/" << id << '\n';
            return kExitFailed;
        }
        return kExitOk;
    });
}

int AdminTool::DocList(const std::string& collection) {
    return Guarded([&] {
        DocumentStore store(Existing(dataDir_ / EmbeddedDocumentDatabase::kFileName));
        auto outcome = store.List(collection);
        if (!outcome.Ok()) {
            err_ << "pillarhop-admin: " << outcome.Error().ErrorMessage << '\n';
            return kExitFailed;
        }
        // Made an array explicitly: a default json value is null, so an empty collection would
        // print null instead of [].
        nlohmann::json list = nlohmann::json::array();
        for (const auto& snapshot : outcome.Value()) list.push_back(SnapshotJson(collection, snapshot));
        out_ << list.dump(2) << '\n';
        return kExitOk;
    });
}

int AdminTool::DocSet(const std::string& collection, const std::string& id, const std::string& json,
                      bool merge, bool force) {
    // Checked before the store is opened, so refused data leaves the folder untouched. It is given
    // the error stream to explain a refusal, and an empty result becomes status 2 without another
    // message.
    const auto data = DocumentToWrite(collection, id, json, force, err_);
    if (!data) return kExitBadArguments;
    return Guarded([&] {
        // No Existing here: the first document written to a folder may create its store.
        DocumentStore store(dataDir_ / EmbeddedDocumentDatabase::kFileName);
        auto written =
            store.Set(collection, id, *data,
                      merge ? platform::docdb::SetOptions::Merge : platform::docdb::SetOptions::Overwrite);
        if (!written.Ok()) {
            err_ << "pillarhop-admin: " << written.Error().ErrorMessage << '\n';
            // An invalid argument is a mistake on the command line and gives status 2; any other
            // error gives 1.
            return written.Error().code == platform::ErrorCode::InvalidArgument ? kExitBadArguments
                                                                                : kExitFailed;
        }
        // Prints what the store now holds rather than what was passed in, since after a merge the
        // document can have more fields than the command gave. If this read fails, the status is 1
        // although the write stands.
        auto stored = store.Get(collection, id);
        if (!stored.Ok()) {
            err_ << "pillarhop-admin: written, but reading it back failed: " << stored.Error().ErrorMessage
                 << '\n';
            return kExitFailed;
        }
        out_ << SnapshotJson(collection, stored.Value()).dump(2) << '\n';
        return kExitOk;
    });
}

int AdminTool::DocDelete(const std::string& collection, const std::string& id) {
    return Guarded([&] {
        DocumentStore store(dataDir_ / EmbeddedDocumentDatabase::kFileName);
        // Looked up before the delete, as afterwards nothing would tell whether the document was
        // there. A failed lookup does not stop the delete; it only makes the answer say "deleted":
        // false.
        auto existing = store.Get(collection, id);
        auto erased = store.Delete(collection, id);
        if (!erased.Ok()) {
            err_ << "pillarhop-admin: " << erased.Error().ErrorMessage << '\n';
            return erased.Error().code == platform::ErrorCode::InvalidArgument ? kExitBadArguments
                                                                               : kExitFailed;
        }
        const bool existed = existing.Ok() && existing.Value().exists;
        out_ << nlohmann::json{{"collection", collection}, {"id", id}, {"deleted", existed}}.dump(2) << '\n';
        // Deleting a document that was not there still ends with status 0 when the store reports
        // no error; only "deleted" shows the difference.
        return kExitOk;
    });
}

int AdminTool::BackendPlayers(std::int64_t limit) {
    return Guarded([&] {
        platform::backend::BackendDatabase database(
            Existing(dataDir_ / platform::backend::BackendServer::kFileName));
        nlohmann::json list = nlohmann::json::array();
        // Devices, statistics and the Facebook link are asked for separately for each player by
        // its key, so the number of queries grows with the limit.
        for (const auto& player : database.Players(limit)) {
            nlohmann::json entry = {{"PlayFabId", player.playFabId},
                                    {"DisplayName", player.displayName},
                                    {"AvatarUrl", player.avatarUrl},
                                    {"CreatedMs", player.createdMs},
                                    {"AndroidDeviceIds", database.DevicesOf(player.key)},
                                    {"Statistics", database.StatisticsOf(player.key)}};
            // Players without a linked account get no FacebookId key at all, rather than a null
            // one.
            if (auto facebook = database.FacebookOf(player.key)) entry["FacebookId"] = *facebook;
            list.push_back(std::move(entry));
        }
        out_ << list.dump(2) << '\n';
        return kExitOk;
    });
}

int AdminTool::BackendLeaderboard(const std::string& statistic, int top) {
    return Guarded([&] {
        platform::backend::BackendDatabase database(
            Existing(dataDir_ / platform::backend::BackendServer::kFileName));
        nlohmann::json list = nlohmann::json::array();
        for (const auto& row : database.Leaderboard(statistic, 0, top)) {
            // The position is the one the database reports, not a count made here.
            list.push_back({{"Position", row.position},
                            {"PlayFabId", row.player.playFabId},
                            {"DisplayName", row.player.displayName},
                            {"StatValue", row.value}});
        }
        out_ << list.dump(2) << '\n';
        return kExitOk;
    });
}

int AdminTool::BackendSeedPlayers(int count, std::uint64_t seed) {
    return Guarded([&] {
        const PlayerSeeder::Summary summary = PlayerSeeder(dataDir_, seed).Seed(count);
        // The seed is printed beside the counts, so the output holds what is needed to ask for the
        // same run again.
        out_ << nlohmann::json{{"players", summary.players}, {"created", summary.created}, {"seed", seed}}
                    .dump(2)
             << '\n';
        return kExitOk;
    });
}

int AdminTool::SocialAccounts() {
    return Guarded([&] {
        platform::social::SocialDatabase database(
            Existing(dataDir_ / platform::social::SocialDatabase::kFileName));
        nlohmann::json list = nlohmann::json::array();
        for (const auto& account : database.All()) {
            // Fields are picked by name, so anything else the account record holds stays out of
            // the output unless it is added here.
            list.push_back({{"id", account.id},
                            {"name", account.name},
                            {"createdMs", account.createdMs},
                            {"friends", account.friends},
                            {"posts", database.PostCount(account.id)}});
        }
        out_ << list.dump(2) << '\n';
        return kExitOk;
    });
}

int AdminTool::SocialBefriend(const std::string& a, const std::string& b) {
    return Guarded([&] {
        platform::social::SocialDatabase database(
            Existing(dataDir_ / platform::social::SocialDatabase::kFileName));
        // The id is tried before the name: if one account's id equals another's name, the id wins.
        auto find = [&database](const std::string& who) {
            auto account = database.ById(who);
            return account ? account : database.ByName(who);
        };
        const auto first = find(a);
        const auto second = find(b);
        // Both must be found before either is dereferenced below and before anything is changed.
        // The first one missing ends the command, so with two unknown names only the first is
        // reported.
        for (const auto& [who, account] : {std::pair{a, first}, std::pair{b, second}}) {
            if (!account) {
                err_ << "pillarhop-admin: no social account has the id or name '" << who << "'\n";
                return kExitBadArguments;
            }
        }
        // Reached with one account twice, for example when it is given once by id and once by
        // name.
        if (!database.Befriend(first->id, second->id)) {
            err_ << "pillarhop-admin: an account cannot befriend itself\n";
            return kExitBadArguments;
        }
        // Prints the ids even when the accounts were given by name.
        out_ << nlohmann::json{{"friends", {first->id, second->id}}}.dump(2) << '\n';
        return kExitOk;
    });
}

}  // namespace admin
