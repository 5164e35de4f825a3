/*
 * Starts a server twice on the same database and project with two seed files, changing the seeded
 * documents in between. The first run shows how plain JSON seeds become typed document fields; the
 * second shows that a restart restores neither a deleted document nor an edited one.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/TempDir.h"
#include "server/ServerProcess.h"
#include "server/TestServer.h"

namespace server::testing {
namespace {

using Json = nlohmann::json;

class SeedsServer : public ServerTest {
protected:
    // Both seed files must be written before this is called. Each call uses the same database,
    // project and options, so a second call acts as a restart; port 0 means that the address has
    // to be taken from the returned object's url.
    std::unique_ptr<ServerProcess> Start() {
        return std::make_unique<ServerProcess>(
            servers.binary,
            std::vector<std::string>{"--port", "0", "--db", servers.database, "--project", project, "--seed",
                                     (dir.Path() / "prices.json").string(), "--seed",
                                     (dir.Path() / "games.json").string(), "--assets", dir.Path().string()},
            std::vector<std::string>{"PILLARHOP_SECRET_KEY=" + servers.secretKey}, dir.Path() / "server.log");
    }
    Reply Read(const std::string& url, const std::string& path) {
        return Send(url, "GET", "/v1/projects/" + project + "/databases/(default)/documents/" + path, "", "",
                    Bearer(servers.secretKey));
    }

    platform::testing::TempDir dir;
    // Fixed for the whole test so that the restarted server finds the first one's documents, and
    // unique so that other tests on the shared database don't meet them.
    std::string project = Unique("seeds");
};

TEST_F(SeedsServer, ShippedDocumentsAreWrittenOnceAndNeverOverAnOperatorsChoice) {
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the server reads it.
    std::ofstream(dir.Path() / "prices.json")
        << R"({"collection":"Catalog","id":"Items","fields":{"Cube":{"Cube02":{"Price":100}},"Rate":0.5,"Tags":["a"]}})";
    std::ofstream(dir.Path() / "games.json")
        << R"({"collection":"OurGame","id":"Games","fields":{"One":{"Image":"asset:clips/a b.mp4","On":true}}})";
    {
        // The block ends this server's life: its destructor stops the process before the second
        // one starts.
        const auto server = Start();
        const Reply prices = Read(server->url, "Catalog/Items");
        ASSERT_EQ(prices.status, 200) << prices.raw;
        // Whole numbers are stored as integers and written as strings, so 100 reads back as "100",
        // while 0.5 stays a JSON number under doubleValue.
        EXPECT_EQ(
            prices.body["fields"]["Cube"]["mapValue"]["fields"]["Cube02"]["mapValue"]["fields"]["Price"],
            (Json{{"integerValue", "100"}}));
        EXPECT_EQ(prices.body["fields"]["Rate"], (Json{{"doubleValue", 0.5}}));
        EXPECT_EQ(prices.body["fields"]["Tags"]["arrayValue"]["values"][0], (Json{{"stringValue", "a"}}));
        const Reply games = Read(server->url, "OurGame/Games");
        ASSERT_EQ(games.status, 200) << games.raw;
        const std::string image = games.body["fields"]["One"]["mapValue"]["fields"]["Image"]["stringValue"];
        EXPECT_EQ(image.rfind("file://", 0), 0u) << image;
        // The "asset:" prefix is replaced by a file address under the assets directory, with the
        // space in "a b.mp4" escaped as %20.
        EXPECT_NE(image.find("/clips/a%20b.mp4"), std::string::npos) << image;
        // The operator removes one and changes the other.
        EXPECT_EQ(Send(server->url, "DELETE",
                       "/v1/projects/" + project + "/databases/(default)/documents/OurGame/Games", "", "",
                       Bearer(servers.secretKey))
                      .status,
                  200);
        // The patch names no field mask, so it replaces the whole document: Cube and Tags go and
        // only Rate is left, as the last check expects.
        EXPECT_EQ(
            Send(server->url, "PATCH",
                 "/v1/projects/" + project + "/databases/(default)/documents/Catalog/Items",
                 R"({"fields":{"Rate":{"doubleValue":2.5}}})", "application/json", Bearer(servers.secretKey))
                .status,
            200);
    }
    const auto restarted = Start();
    // A missing document is therefore not enough reason for the server to write a seed again.
    EXPECT_EQ(Read(restarted->url, "OurGame/Games").status, 404) << "a deleted seed stays deleted";
    const Reply prices = Read(restarted->url, "Catalog/Items");
    EXPECT_EQ(prices.body["fields"], (Json{{"Rate", {{"doubleValue", 2.5}}}}))
        << "a changed seed stays changed";
}

}  // namespace
}  // namespace server::testing
