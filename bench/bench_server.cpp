// Timings of pillarhop-server as the game's network clients would see it, each operation at 1 and 32
// concurrent clients (threads, each with its own keep-alive connection and its own player): a device
// sign-in, a coin transaction on the player's document (batchGet opening a transaction, then commit;
// run again on ABORTED) and the top 50 of a board of 100,000 players. Beside each: the same work as a
// bare libpqxx transaction on the same database (the floor the server's HTTP, JSON and checks sit on),
// and the embedded service of one process (SQLite). Each row reports p50 and p99 latency per client
// and the throughput of all clients together (items_per_second).
//
// Needs a database and a server: scripts/with-test-server.sh --build build/release build/release/bench_server
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/backend/BackendServer.h"
#include "platform/backend/EmbeddedGameBackend.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "PILLARHOP";
// Also the sign that the database is seeded: SeedBoard does nothing when a statistic of this name
// exists. Under a new name it would seed again.
constexpr const char* kBoard = "BenchTrophies";
constexpr int kBoardPlayers = 100000;
// The number of clients made, and the highest thread count in Concurrent. Each thread takes its
// client by thread index without a bounds check, so no benchmark may run more threads than this.
constexpr int kMaxClients = 32;
// The request path of the documents. The names that MakeClients builds repeat it without the
// leading "/v1/", so a change of project or database has to be made in both places.
constexpr const char* kRoot = "/v1/projects/bench/databases/(default)/documents";

// Filled once in main, in this order of fields, before any benchmark thread starts. The threads
// only read it, so it has no lock.
struct Environment {
    std::string url;
    std::string secretKey;
    std::string database;
};
Environment environment;

// One benchmark client: a player with a device, a session ticket and a document of its own.
struct BenchClient {
    std::string device;
    std::string ticket;
    std::string playFabId;
    std::string document;
};
// Indexed by thread, and unchanged once MakeClients has returned. The same player serves the same
// thread index in each benchmark, so its document and device link carry over from one to the next.
std::vector<BenchClient> clients;

// Sends at most four times, and again only when no HTTP answer came at all. An answer with an
// error status is parsed and returned like any other, so callers must look for the field that
// marks success, such as "data" or "commitTime". Throws when the last try gets no answer or when
// the body is not JSON.
Json PostJson(httplib::Client& client, const std::string& path, const Json& body,
              const httplib::Headers& headers = {}) {
    // A failed connection is tried again, as the game's clients try their repeatable calls again.
    auto result = client.Post(path.c_str(), headers, body.dump(), "application/json");
    for (int retry = 0; !result && retry < 3; ++retry) {
        result = client.Post(path.c_str(), headers, body.dump(), "application/json");
    }
    if (!result) throw std::runtime_error(path + ": " + httplib::to_string(result.error()));
    return Json::parse(result->body);
}

// The board's players go straight into the tables, with the server's own shapes of ids.
void SeedBoard() {
    pqxx::connection connection(environment.database);
    pqxx::work tx(connection);
    // One row is proof enough, because everything below is committed in a single transaction: an
    // interrupted seeding leaves nothing behind.
    if (!tx.exec_params("SELECT 1 FROM statistics WHERE name = $1 LIMIT 1", kBoard).empty()) return;
    // The ids are "BE" and 14 hexadecimal digits: i = 255 gives BE000000000000FF. The names run
    // from Guest10000 to Guest99998 and then repeat, so i = 1 and i = 90000 are both Guest10001;
    // only the ids tell such players apart.
    tx.exec_params(
        "INSERT INTO players (playfab_id, display_name, created_us, last_login_us)"
        " SELECT 'BE' || lpad(upper(to_hex(i)), 14, '0'), 'Guest' || (10000 + i % 89999), i, i"
        " FROM generate_series(1, $1) AS i",
        kBoardPlayers);
    // The mask keeps the score between 0 and 4095, for negative hashes too, and the same id gets
    // the same score. With 100,000 players on 4,096 values about 24 share each score, so ties are
    // common.
    tx.exec_params(
        "INSERT INTO statistics (player, name, value)"
        " SELECT key, $1, (hashtext(playfab_id) & 4095) FROM players WHERE playfab_id LIKE 'BE%'",
        kBoard);
    // Documents enough that each client's lies apart from the others' in the indexes, as with real players.
    for (const char* project : {"bench", "floor"}) {
        // Runs once per project with the same number of documents. The server's transactions work
        // in "bench" and the bare ones in "floor", so they meet equally large sets without
        // touching each other's documents.
        tx.exec_params(
            "INSERT INTO documents (project, path, parent, id, fields, create_us, update_us, version)"
            " SELECT $1, 'PlayerId/Guest' || i || '_' || md5(i::text), 'PlayerId', 'Guest' || i || '_' || "
            "md5(i::text),"
            " '{\"TotalCoin\":{\"integerValue\":\"0\"}}', 0, 0, nextval('document_versions')"
            " FROM generate_series(1, $2) AS i",
            project, kBoardPlayers);
    }
    // Gives the planner statistics that include the rows just inserted. PostgreSQL allows ANALYZE
    // inside a transaction, and it sees the transaction's own rows.
    tx.exec("ANALYZE documents");
    tx.exec("ANALYZE players");
    tx.exec("ANALYZE statistics");
    tx.commit();
}

// Signs in one device per possible thread, one after another. The random run number makes the
// devices new in each run, so their players are new too and have no document until the first coin
// transaction writes one.
void MakeClients() {
    httplib::Client client(environment.url);
    std::random_device random;
    const std::string run = std::to_string(random());
    for (int i = 0; i < kMaxClients; ++i) {
        BenchClient bench;
        bench.device = "bench-" + run + "-" + std::to_string(i);
        const Json login =
            PostJson(client, "/Client/LoginWithAndroidDeviceID",
                     {{"TitleId", kTitle}, {"AndroidDeviceId", bench.device}, {"CreateAccount", true}});
        bench.ticket = login["data"]["SessionTicket"];
        bench.playFabId = login["data"]["PlayFabId"];
        bench.document = "projects/bench/databases/(default)/documents/PlayerId/Bench_" + bench.playFabId;
        clients.push_back(bench);
    }
}

// Latencies of one thread, reported as per-client p50 and p99 (averaged over the threads) and the
// throughput of all threads.
class Latencies {
public:
    template <class Work>
    void Run(benchmark::State& state, Work work) {
        // Reserved before the timed loop starts. If the vector still has to grow, that happens
        // after the sample's end time was taken, so no latency includes it.
        samples_.reserve(4096);
        for (auto _ : state) {
            const auto started = Clock::now();
            // One call is one sample and one item. Retries and waits inside the work therefore
            // lengthen its latency and do not add to the throughput.
            work();
            samples_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
        }
        std::sort(samples_.begin(), samples_.end());
        // The index is the share of the sample count, rounded down. Of 250 sorted samples, p50 is
        // index 125 and p99 index 247 (from 247.5). The limit to the last index keeps a share of 1
        // in range, and no samples at all give 0.
        const auto at = [&](double share) {
            return samples_.empty() ? 0.0
                                    : samples_[std::min(samples_.size() - 1,
                                                        static_cast<std::size_t>(share * samples_.size()))];
        };
        state.counters["p50_us"] = benchmark::Counter(at(0.5), benchmark::Counter::kAvgThreads);
        state.counters["p99_us"] = benchmark::Counter(at(0.99), benchmark::Counter::kAvgThreads);
        state.SetItemsProcessed(state.iterations());
    }

private:
    std::vector<double> samples_;
};

httplib::Client Connect() {
    httplib::Client client(environment.url);
    // The connection is kept between requests, so the samples after the first do not pay for a new
    // one. TCP_NODELAY stops small requests from being held back to be merged. The 30 s read
    // timeout leaves room for a slow answer under load, which PostJson would otherwise take for a
    // failure and send again.
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(30, 0);
    return client;
}

void BM_ServerSignIn(benchmark::State& state) {
    const BenchClient& me = clients[static_cast<std::size_t>(state.thread_index())];
    httplib::Client client = Connect();
    // MakeClients has already signed this device in, so despite CreateAccount each pass is the
    // sign-in of a returning player.
    Latencies().Run(state, [&] {
        const Json login =
            PostJson(client, "/Client/LoginWithAndroidDeviceID",
                     {{"TitleId", kTitle}, {"AndroidDeviceId", me.device}, {"CreateAccount", true}});
        if (!login.contains("data")) state.SkipWithError("a sign-in failed");
    });
}

// The operator's bearer key stands in for the player's ID token: the same commit, without the token
// check's one extra query.
void BM_ServerCoinTransaction(benchmark::State& state) {
    const BenchClient& me = clients[static_cast<std::size_t>(state.thread_index())];
    httplib::Client client = Connect();
    const httplib::Headers auth = {{"Authorization", "Bearer " + environment.secretKey}};
    int aborted = 0;
    Latencies().Run(state, [&] {
        // An attempt repeats the read as well as the write, because the balance and the
        // transaction id are both out of date after an abort. Ten failed attempts end the
        // benchmark with an error instead of a misleading time.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const Json read = PostJson(
                client, std::string(kRoot) + ":batchGet",
                {{"documents", {me.document}}, {"newTransaction", {{"readWrite", Json::object()}}}}, auth);
            const Json& first = read.at(0);
            // Stays 0 when the document does not exist yet, which is the case for a new player's
            // first transaction. Integers travel as decimal strings in this JSON, so "120" is
            // parsed to 120 and written back as "130".
            long long balance = 0;
            if (first.contains("found")) {
                balance =
                    std::stoll(first["found"]["fields"]["TotalCoin"]["integerValue"].get<std::string>());
            }
            // Carries the transaction id from the read, which ties this write to the document as
            // it was then and lets the server refuse it if the document has changed.
            const Json committed = PostJson(
                client, std::string(kRoot) + ":commit",
                {{"writes",
                  {{{"update",
                     {{"name", me.document},
                      {"fields", {{"TotalCoin", {{"integerValue", std::to_string(balance + 10)}}}}}}}}}},
                 {"transaction", first["transaction"]}},
                auth);
            if (committed.contains("commitTime")) return;
            // ABORTED (the read changed) or UNAVAILABLE (the database kept meeting concurrent commits).
            ++aborted;
        }
        state.SkipWithError("a coin transaction never committed");
    });
    state.counters["aborted"] = benchmark::Counter(aborted, benchmark::Counter::kAvgThreads);
}

void BM_ServerTop50(benchmark::State& state) {
    const BenchClient& me = clients[static_cast<std::size_t>(state.thread_index())];
    httplib::Client client = Connect();
    Latencies().Run(state, [&] {
        // This call is authorised by the player's session ticket from MakeClients, not by the
        // operator's key.
        const Json board =
            PostJson(client, "/Client/GetLeaderboard",
                     {{"StatisticName", kBoard},
                      {"MaxResultsCount", 50},
                      {"ProfileConstraints", {{"ShowDisplayName", true}, {"ShowAvatarUrl", true}}}},
                     {{"X-Authorization", me.ticket}});
        if (board["data"]["Leaderboard"].size() != 50) state.SkipWithError("the board did not have 50 rows");
    });
}

// The floors: the server's own statements for the same work, straight through libpqxx, one connection
// per client.
void BM_PqxxSignIn(benchmark::State& state) {
    const BenchClient& me = clients[static_cast<std::size_t>(state.thread_index())];
    pqxx::connection connection(environment.database);
    std::mt19937_64 random(std::random_device{}());
    Latencies().Run(state, [&] {
        pqxx::work tx(connection);
        // Finds the device link that the server stored during MakeClients. exec_params1 throws
        // unless exactly one row comes back, so this benchmark depends on that set-up.
        const pqxx::row player = tx.exec_params1(
            "SELECT p.key FROM device_links l JOIN players p ON p.key = l.player WHERE l.device_id = $1",
            me.device);
        tx.exec_params("UPDATE players SET last_login_us = $2 WHERE key = $1", player[0].as<long long>(), 1);
        // A random 64-bit number keeps the stored values distinct across threads and passes. The
        // "bench-" prefix is what the clean-up below finds them by.
        tx.exec_params("INSERT INTO sessions (ticket_hash, player, expires_us) VALUES ($1, $2, 0)",
                       "bench-" + std::to_string(random()), player[0].as<long long>());
        tx.commit();
    });
    // Runs after the timed loop. The transactions above have ended by then, as they must, since a
    // connection can have only one open at a time. It deletes by prefix, so it also takes rows
    // left by other threads.
    pqxx::work cleanup(connection);
    cleanup.exec("DELETE FROM sessions WHERE ticket_hash LIKE 'bench-%'");
    cleanup.commit();
}

// The commit's own statements: the version check of the document read and the write, SERIALIZABLE, run
// again on a serialization failure after a short wait.
void BM_PqxxCoinTransaction(benchmark::State& state) {
    const BenchClient& me = clients[static_cast<std::size_t>(state.thread_index())];
    const std::string path = "PlayerId/Floor_" + me.playFabId;
    pqxx::connection connection(environment.database);
    std::mt19937 random(std::random_device{}());
    int retried = 0;
    Latencies().Run(state, [&] {
        for (int attempt = 1; attempt <= 20; ++attempt) {
            try {
                // Lives inside the try block, so it is rolled back and gone before the handler
                // sleeps. The next attempt can then open a new transaction on the same connection.
                pqxx::transaction<pqxx::serializable> tx(connection);
                const pqxx::result found = tx.exec_params(
                    "SELECT fields::text, version FROM documents WHERE project = 'floor' AND path = $1",
                    path);
                long long balance = 0;
                if (!found.empty()) {
                    balance =
                        std::stoll(Json::parse(found[0][0].as<std::string>())["TotalCoin"]["integerValue"]
                                       .get<std::string>());
                }
                const Json fields = {{"TotalCoin", {{"integerValue", std::to_string(balance + 10)}}}};
                // The first transaction of a player inserts the document and later ones replace
                // its fields; both take a new version from the sequence. substr(9) drops
                // "PlayerId/", nine characters, and leaves the document's id.
                tx.exec_params(
                    "INSERT INTO documents (project, path, parent, id, fields, create_us, update_us, version)"
                    " VALUES ('floor', $1, 'PlayerId', $2, $3::jsonb, 0, 0, nextval('document_versions'))"
                    " ON CONFLICT (project, path) DO UPDATE SET fields = excluded.fields, version = "
                    "excluded.version",
                    path, path.substr(9), fields.dump());
                tx.commit();
                return;
            } catch (const pqxx::transaction_rollback&) {
                // Only rollbacks such as serialization failures and deadlocks come here; other
                // database errors leave the function.
                ++retried;
                // The wait is random so that clients that collided do not return in step, and its
                // upper limit grows with each attempt: 1 to 5 ms after the first, 1 to 100 ms
                // after the twentieth. It counts towards the latency of the pass.
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::uniform_int_distribution<int>(1, 5 * attempt)(random)));
            }
        }
        state.SkipWithError("a floor transaction never committed");
    });
    state.counters["retried"] = benchmark::Counter(retried, benchmark::Counter::kAvgThreads);
}

void BM_PqxxTop50(benchmark::State& state) {
    pqxx::connection connection(environment.database);
    Latencies().Run(state, [&] {
        pqxx::work tx(connection);
        // Ties are common on this board, so the player key as second sort column is what makes the
        // order definite. The transaction only reads and is left to roll back when it goes out of
        // scope.
        const pqxx::result rows = tx.exec_params(
            "SELECT s.value, p.key, p.playfab_id, p.display_name, p.avatar_url FROM statistics s"
            " JOIN players p ON p.key = s.player WHERE s.name = $1 ORDER BY s.value DESC, s.player LIMIT 50",
            kBoard);
        if (rows.size() != 50) state.SkipWithError("the board did not have 50 rows");
    });
}

// The embedded services of one process: one client only, as in the game.
template <class Done>
void Pump(engine::MainThreadQueue& queue, Done done) {
    // Checks first, so an answer that has already arrived costs no wait. The callbacks that change
    // the condition run inside Drain on this thread, which is why the callers' plain bool flags
    // are enough. The 50 ms limits a single sleep, not the whole wait.
    while (!done()) {
        queue.WaitForWork(std::chrono::milliseconds(50));
        queue.Drain();
    }
}

std::filesystem::path FreshFolder(const std::string& name) {
    auto folder = std::filesystem::temp_directory_path() / name;
    // The library may call a benchmark function several times while it looks for an iteration
    // count, so each call starts from an empty folder and not from the last one's data.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void BM_EmbeddedSignIn(benchmark::State& state) {
    // Declared before the backend so that it is destroyed after it. The same order holds in the
    // other embedded benchmarks.
    engine::MainThreadQueue queue;
    platform::backend::EmbeddedGameBackend backend(queue,
                                                   {FreshFolder("pillarhop-bench-server-signin"), kTitle});
    Latencies().Run(state, [&] {
        // Both callbacks set the flag, so a failure ends the wait as well and is timed like a
        // success.
        bool done = false;
        backend.LoginWithAndroidDeviceID(
            {kTitle, "device", true, {}}, [&](const auto&) { done = true; },
            [&](const auto&) { done = true; });
        Pump(queue, [&] { return done; });
    });
}

void BM_EmbeddedCoinTransaction(benchmark::State& state) {
    using platform::docdb::DocMap;
    using platform::docdb::DocValue;
    using platform::docdb::TransactionDecision;
    engine::MainThreadQueue queue;
    platform::docdb::EmbeddedDocumentDatabase database(
        queue, {FreshFolder("pillarhop-bench-server-coins"), PILLARHOP_ASSETS_DIR,
                std::vector<std::filesystem::path>{}});
    // A missing field or one that is not an integer counts as 0. The new balance comes from the
    // snapshot passed in, not from anything kept between calls, so the function gives the right
    // result for whatever state it is handed.
    const auto addTen = [](const platform::docdb::DocumentSnapshot& snapshot) {
        const DocValue* coins = snapshot.Field("TotalCoin");
        const long long balance = coins && coins->AsInteger() ? *coins->AsInteger() : 0;
        return TransactionDecision::Merge(DocMap{{"TotalCoin", DocValue(balance + 10)}});
    };
    Latencies().Run(state, [&] {
        bool done = false;
        database.RunTransaction(
            "PlayerId", "Bench_0", addTen, [&](const auto&) { done = true; },
            [&](const auto&) { done = true; });
        Pump(queue, [&] { return done; });
    });
}

void BM_EmbeddedTop50(benchmark::State& state) {
    const auto folder = FreshFolder("pillarhop-bench-server-board");
    {
        // The inner scope closes this database before the backend opens the same file. The fixed
        // seed gives the same scores on each call, in the same 0 to 4095 range as the server's
        // board.
        platform::backend::BackendDatabase database(folder / platform::backend::BackendServer::kFileName);
        std::mt19937 random(7);
        std::uniform_int_distribution<std::int32_t> score(0, 4095);
        database.ImportPlayers(kBoardPlayers, [&](std::int64_t index) {
            return platform::backend::BackendDatabase::ImportedPlayer{
                "Guest" + std::to_string(10000 + index % 89999),
                "",
                "bench-" + std::to_string(index),
                {{kBoard, score(random)}}};
        });
    }
    engine::MainThreadQueue queue;
    platform::backend::EmbeddedGameBackend backend(queue, {folder, kTitle});
    // A sign-in comes before the timed loop because the board is asked for as a player. The device
    // has the form of the imported ones, "bench-" and a number.
    bool signedIn = false;
    backend.LoginWithAndroidDeviceID(
        {kTitle, "bench-0", false, {}}, [&](const auto&) { signedIn = true; },
        [&](const auto&) { signedIn = true; });
    Pump(queue, [&] { return signedIn; });
    Latencies().Run(state, [&] {
        bool done = false;
        backend.GetLeaderboard(
            {kBoard, 0, 50, {true, true}}, [&](const auto&) { done = true; },
            [&](const auto&) { done = true; });
        Pump(queue, [&] { return done; });
    });
}

void Concurrent(benchmark::internal::Benchmark* benchmark) {
    // Real time, because these threads mostly wait for the server or the database; CPU time would
    // hide that wait and inflate the throughput.
    benchmark->Threads(1)->Threads(kMaxClients)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
}

// Registration order is report order: each operation's server, bare libpqxx and embedded rows
// stand together. The embedded ones skip Concurrent, since they have one client, but keep its
// clock, unit and minimum time.
BENCHMARK(BM_ServerSignIn)->Apply(Concurrent);
BENCHMARK(BM_PqxxSignIn)->Apply(Concurrent);
BENCHMARK(BM_EmbeddedSignIn)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_ServerCoinTransaction)->Apply(Concurrent);
BENCHMARK(BM_PqxxCoinTransaction)->Apply(Concurrent);
BENCHMARK(BM_EmbeddedCoinTransaction)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_ServerTop50)->Apply(Concurrent);
BENCHMARK(BM_PqxxTop50)->Apply(Concurrent);
BENCHMARK(BM_EmbeddedTop50)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    // getenv gives null for a variable that is not set. Any of the three missing ends the program
    // with code 2, while a failed set-up below ends it with code 1.
    const char* url = std::getenv("PILLARHOP_TEST_SERVER_URL");
    const char* key = std::getenv("PILLARHOP_TEST_SECRET_KEY");
    const char* database = std::getenv("PILLARHOP_TEST_DB");
    if (!url || !key || !database) {
        std::cerr << "bench_server needs a server: scripts/with-test-server.sh --build build/release "
                     "build/release/bench_server\n";
        return 2;
    }
    environment = {url, key, database};
    // Set-up runs once here and not inside a benchmark, so it is in no timing, and the shared data
    // is complete before the first thread reads it.
    try {
        SeedBoard();
        MakeClients();
    } catch (const std::exception& error) {
        std::cerr << "bench_server: cannot set up: " << error.what() << '\n';
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
