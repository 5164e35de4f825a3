/*
 * Parses the operator's command line and runs the one command it names. Run binds options and
 * nested subcommands to local variables, lets CLI11 fill them, and then picks a target: a server
 * URL leads to RemoteAdminTool, a data folder to StoreCheck or AdminTool. Those objects get the
 * standard streams to write to, and the value their method returns becomes the exit status. Bad
 * combinations that the option table can't express are refused by hand after the parse.
 */
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>

#include "admin/AdminTool.h"
#include "admin/RemoteAdminTool.h"
#include "admin/StoreCheck.h"

namespace {

// CLI11 keeps references to the variables bound below and writes them during parse, so they have
// to live in this function until the dispatch has read them. A subcommand pointer, dereferenced as
// a bool, is true when that command was given. Each path returns an exit status.
int Run(int argc, char** argv) {
    CLI::App app(
        "Inspect and repair the online services of Pillar Hop: the embedded ones of a data folder, or "
        "a pillarhop-server's",
        "pillarhop-admin");
    std::string dataDir;
    std::string serverUrl;
    std::string secretKey;
    CLI::Option* folder =
        app.add_option("--data-dir", dataDir, "the game's data folder")->check(CLI::ExistingDirectory);
    // Giving both targets is a parse error through excludes. Giving neither passes the parser and
    // is caught after it.
    CLI::Option* server =
        app.add_option("--server", serverUrl, "a pillarhop-server's address (http://HOST:PORT)")
            ->excludes(folder);
    app.add_option(
           "--secret-key", secretKey,
           "the server's operator key (default: $PILLARHOP_SECRET_KEY, which keeps it off the command line)")
        ->needs(server);
    // Exactly one command must be given, and the groups doc, backend and social ask the same of
    // their own subcommands, so "doc" alone is refused. The dispatch relies on this: at most one
    // of its tests can be true.
    app.require_subcommand(1);

    // The four doc commands share these variables, which works because only one of them can be
    // parsed in a run.
    std::string collection;
    std::string id;
    std::string json;
    bool merge = false;
    bool force = false;
    CLI::App* doc = app.add_subcommand("doc", "documents of the document database");
    doc->require_subcommand(1);
    CLI::App* docGet = doc->add_subcommand("get", "print one document");
    docGet->add_option("COLLECTION", collection)->required();
    docGet->add_option("ID", id)->required();
    CLI::App* docList = doc->add_subcommand("list", "print every document of a collection");
    docList->add_option("COLLECTION", collection)->required();
    CLI::App* docSet = doc->add_subcommand("set", "write a document from a JSON object");
    docSet->add_option("COLLECTION", collection)->required();
    docSet->add_option("ID", id)->required();
    docSet->add_option("JSON", json)->required();
    docSet->add_flag("--merge", merge, "merge into the stored document instead of replacing it");
    docSet->add_flag("--force", force,
                     "write player document fields even when their type is not the one the game reads");
    CLI::App* docDelete = doc->add_subcommand("delete", "delete a document");
    docDelete->add_option("COLLECTION", collection)->required();
    docDelete->add_option("ID", id)->required();

    std::string statistic;
    std::int64_t limit = 1000;
    int top = 10;
    CLI::App* backend = app.add_subcommand("backend", "accounts and statistics of the game backend");
    backend->require_subcommand(1);
    CLI::App* players = backend->add_subcommand("players", "print the players");
    // The upper bound is 2^40, far above what an int holds, hence the 64-bit type on both ends of
    // the range.
    players->add_option("--limit", limit, "at most this many players (default 1000)")
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{1} << 40));
    CLI::App* leaderboard = backend->add_subcommand("leaderboard", "print the top of a statistic's board");
    leaderboard->add_option("STATISTIC", statistic)->required();
    leaderboard->add_option("--top", top, "number of rows (default 10)")->check(CLI::Range(1, 1000000));

    int seedCount = 0;
    CLI::App* seedPlayers = backend->add_subcommand(
        "seed-players", "make N players with names, pictures, statistics and documents, for a full board");
    // The starting 0 never reaches the tool: the argument is required and its range starts at 1.
    seedPlayers->add_option("N", seedCount, "how many players")->required()->check(CLI::Range(1, 100000));
    // Read as text: CLI11 would take "-1" as the largest seed and clamp one past it.
    std::string seedText = "1";
    seedPlayers->add_option("--seed", seedText, "the same seed makes the same players (default 1)")
        ->check([](const std::string& text) {
            // This value is only a scratch result for the check; the accepted text is converted
            // again when seed-players runs.
            std::uint64_t value = 0;
            const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
            // from_chars stops at the first character that is no digit, so "12x" yields 12 with
            // end at the x, and comparing end with the end of the text refuses it. "-1" fails
            // because an unsigned parse takes no minus sign, and 18446744073709551616 fails as out
            // of range.
            const bool whole = !text.empty() && problem == std::errc{} && end == text.data() + text.size();
            // To CLI11 an empty string from a check means accepted; other text is the error
            // message.
            return whole ? std::string{}
                         : "'" + text + "' is not a whole number from 0 to 18446744073709551615";
        });
    std::string first;
    std::string second;
    CLI::App* social = app.add_subcommand(
        "social", "accounts and friends of the embedded social network, or tokens of a pillarhop-server's");
    social->require_subcommand(1);
    CLI::App* socialAccounts = social->add_subcommand("accounts", "print the accounts and their friends");
    CLI::App* befriend = social->add_subcommand("befriend", "make two accounts (by id or name) friends");
    befriend->add_option("A", first)->required();
    befriend->add_option("B", second)->required();
    std::string name;
    CLI::App* socialToken = social->add_subcommand(
        "token", "make (or reuse) a social account on the server and print a fresh access token for it");
    socialToken->add_option("NAME", name)->required();

    CLI::App* check = app.add_subcommand(
        "check", "report the state of each store file (ok, damaged, missing); status 1 when one is damaged");
    CLI::App* repair = app.add_subcommand(
        "repair", "set each damaged store file aside as FILE.corrupt-TIME, for the game to start it afresh");

    // CallForHelp derives from ParseError, so it has to be caught first, or asking for help would
    // end as a bad argument.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        // Called for the message it prints; its own status is dropped so that parse errors and the
        // refusals below share one exit status.
        app.exit(error);
        return admin::kExitBadArguments;
    }

    // The server branch returns on every path, so the code after it deals only with a data folder.
    // An empty URL counts as not given.
    if (!serverUrl.empty()) {
        if (secretKey.empty()) {
            // The option wins over the environment. getenv returns null for an unset variable, and
            // building a string from null is undefined, hence the test.
            if (const char* fromEnvironment = std::getenv("PILLARHOP_SECRET_KEY"))
                secretKey = fromEnvironment;
        }
        if (secretKey.empty()) {
            std::cerr << "pillarhop-admin: --server needs the operator key (--secret-key or "
                         "$PILLARHOP_SECRET_KEY)\n";
            return admin::kExitBadArguments;
        }
        // Refused before a remote tool is made, with a more exact message than the general one at
        // the end of this branch.
        if (*check || *repair) {
            std::cerr
                << "pillarhop-admin: check and repair look at a data folder's files; a server keeps none\n";
            return admin::kExitBadArguments;
        }
        admin::RemoteAdminTool remote(serverUrl, secretKey, std::cout, std::cerr);
        if (*docGet) return remote.DocGet(collection, id);
        if (*docList) return remote.DocList(collection);
        if (*docSet) return remote.DocSet(collection, id, json, merge, force);
        if (*docDelete) return remote.DocDelete(collection, id);
        if (*players) return remote.BackendPlayers(limit);
        if (*leaderboard) return remote.BackendLeaderboard(statistic, top);
        if (*socialToken) return remote.SocialToken(name);
        // Reached by the commands without a remote counterpart here: seed-players, social accounts
        // and social befriend.
        std::cerr
            << "pillarhop-admin: this command works on a data folder's files (--data-dir), not on a server\n";
        return admin::kExitBadArguments;
    }
    if (dataDir.empty()) {
        std::cerr << "pillarhop-admin: give --data-dir DIR or --server URL\n";
        return admin::kExitBadArguments;
    }
    // The opposite case: the token command exists only for a server, so it is refused before the
    // folder is used.
    if (*socialToken) {
        std::cerr << "pillarhop-admin: social token asks a server for a token: give --server URL\n";
        return admin::kExitBadArguments;
    }
    admin::StoreCheck stores(dataDir, std::cout, std::cerr);
    // Check and repair return before an AdminTool is made for the same folder.
    if (*check) return stores.Check();
    if (*repair) return stores.Repair();
    admin::AdminTool tool(dataDir, std::cout, std::cerr);
    if (*docGet) return tool.DocGet(collection, id);
    if (*docList) return tool.DocList(collection);
    if (*docSet) return tool.DocSet(collection, id, json, merge, force);
    if (*docDelete) return tool.DocDelete(collection, id);
    if (*players) return tool.BackendPlayers(limit);
    if (*leaderboard) return tool.BackendLeaderboard(statistic, top);
    if (*seedPlayers) {
        std::uint64_t seed = 0;
        // The result needs no test: the text is either the default "1" or has passed the option's
        // check.
        std::from_chars(seedText.data(), seedText.data() + seedText.size(), seed);
        return tool.BackendSeedPlayers(seedCount, seed);
    }
    if (*socialAccounts) return tool.SocialAccounts();
    if (*befriend) return tool.SocialBefriend(first, second);
    // Every declared command is handled above, so this only gives the function a value on its last
    // path.
    return admin::kExitBadArguments;
}

}  // namespace

// pillarhop-admin --data-dir DIR COMMAND ... | --server URL [--secret-key K] COMMAND ...: inspect and
// repair the embedded services of a data folder, or a pillarhop-server's over the wire.
// Each command reports its own failures; this catch is for what escapes them (no memory, a broken
// option table), so the operator still gets a line instead of an abort.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "pillarhop-admin: " << error.what() << '\n';
        return admin::kExitFailed;
    }
}
