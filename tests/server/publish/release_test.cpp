// The release file: announced by "init", served with HEAD, lengths and byte ranges.

#include "tests/server/support/protocol_client.h"
#include "tests/support/release_key.h"
#include "tests/support/server_process.h"
#include "text/digest.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

using servertest::ProtocolClient;
using testsupport::ServerOptions;
using testsupport::ServerProcess;

// Checks a release from its announcement to its download, against a real server that is given a
// generated file of this size. The fixture writes the file and keeps the same bytes in memory as
// the expected content. Each test then starts its own server, with release options and perhaps
// faults, and reads the address, digest and signature from the "init" record. Downloads are
// compared byte for byte with the content in memory.
constexpr size_t kFileBytes = 300'000;

class Release : public testing::Test {
protected:
    Release() {
        for (size_t i = 0; i < kFileBytes; ++i) {
            // The first term alone would repeat every 256 bytes. The second shifts the pattern, so
            // byte 0 is 0 but byte 256 is 1, and a range served from the wrong offset shows up.
            content[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
        }
        testsupport::writeFile(path, content);
    }
    // Each fault becomes its own --fault pair on the command line. The caller owns the process.
    std::unique_ptr<ServerProcess> start(std::vector<std::string> faults = {}) {
        std::vector<std::string> arguments = {"--release-version", "1.16", "--release-file", path};
        for (const auto& fault : faults) {
            arguments.insert(arguments.end(), {"--fault", fault});
        }
        return std::make_unique<ServerProcess>(ServerOptions{arguments});
    }
    static nlohmann::json initRecord(ServerProcess& server) {
        ProtocolClient rpc(server.port(), server.deploy(), "/appinit.php");
        return rpc.decipher(rpc.call("init", {})["data"]);
    }

    // Declared before path, which is built from it; members are initialised in this order, and the
    // constructor body writes the file after that.
    testsupport::TempDir directory;
    // A name outside ASCII makes the announced address need percent-encoding: four characters of
    // three UTF-8 bytes each become twelve escapes.
    std::string path = directory.file("新客户端");
    // Sized in advance because the constructor assigns by index.
    std::string content = std::string(kFileBytes, '\0');
};

TEST_F(Release, InitAnnouncesVersionAddressAndDigest) {
    auto server = start();
    const auto record = initRecord(*server);
    EXPECT_EQ(record["version"], "1.16");
    EXPECT_EQ(record["proupurl"], server->baseUrl() + "/release/%E6%96%B0%E5%AE%A2%E6%88%B7%E7%AB%AF");
    EXPECT_EQ(record["prosha256"], text::sha256Hex(content));
    EXPECT_EQ(record["prosignature"], ""); // an unsigned release
}

TEST_F(Release, InitPassesTheOperatorsSignatureOn) {
    const std::string signature =
        testsupport::signRelease(testsupport::testKeyPair().privatePem, content, "1.16").signature;
    // The file ends in a newline but the announced signature must not, so the server has to strip
    // it.
    testsupport::writeFile(path + ".sig", signature + "\n");
    ServerProcess server(ServerOptions{
        {"--release-version", "1.16", "--release-file", path, "--release-signature", path + ".sig"}});
    EXPECT_EQ(initRecord(server)["prosignature"], signature);
}

TEST_F(Release, ServesTheWholeFileItsLengthAndByteRanges) {
    auto server = start();
    httplib::Client http("127.0.0.1", server->port());
    // The announced address is absolute, while this client already has host and port, so the base
    // is cut off and the path from /release/ on remains.
    const std::string address =
        initRecord(*server)["proupurl"].get<std::string>().substr(server->baseUrl().size());

    const auto whole = http.Get(address);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, content);
    EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");

    const auto head = http.Head(address);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(kFileBytes));
    EXPECT_TRUE(head->body.empty());

    // Both ends are inclusive. An end past the file is cut to its last byte, 299999, and
    // "bytes=-5" means the last five bytes, 299995 to 299999.
    const struct {
        const char* range;
        size_t first;
        size_t last;
    } parts[] = {
        {"bytes=1000-", 1000, kFileBytes - 1},        {"bytes=10-19", 10, 19},
        {"bytes=299999-", 299'999, 299'999},          {"bytes=0-999999", 0, kFileBytes - 1},
        {"bytes=-5", kFileBytes - 5, kFileBytes - 1},
    };
    for (const auto& part : parts) {
        const auto answer = http.Get(address, {{"Range", part.range}});
        ASSERT_TRUE(answer) << part.range;
        EXPECT_EQ(answer->status, 206) << part.range;
        EXPECT_EQ(answer->get_header_value("Content-Range"), "bytes " + std::to_string(part.first) + "-" +
                                                                 std::to_string(part.last) + "/" +
                                                                 std::to_string(kFileBytes));
        // The 1 is added because last is inclusive: 10-19 is ten bytes.
        EXPECT_EQ(answer->body, content.substr(part.first, part.last - part.first + 1)) << part.range;
    }

    // Offset 300000 is one past the last byte, so nothing can be served; the 416 answer still
    // tells the file's length.
    for (const char* beyond : {"bytes=300000-", "bytes=400000-400010"}) {
        const auto answer = http.Get(address, {{"Range", beyond}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 416) << beyond;
        EXPECT_EQ(answer->get_header_value("Content-Range"), "bytes */300000");
    }
    EXPECT_EQ(http.Get("/release/other")->status, 404);
}

TEST_F(Release, FaultsLoseTheFileCutItOrMisstateItsDigest) {
    {
        // Each fault gets a block of its own, so its server is destroyed before the next one
        // starts.
        auto server = start({"release-404"});
        httplib::Client http("127.0.0.1", server->port());
        EXPECT_EQ(http.Head("/release/%E6%96%B0%E5%AE%A2%E6%88%B7%E7%AB%AF")->status, 404);
    }
    {
        auto server = start({"release-truncate=1000"});
        const auto answer =
            servertest::getRaw(server->port(), "/release/%E6%96%B0%E5%AE%A2%E6%88%B7%E7%AB%AF");
        // The status does not give the cut away: it is still 200, with only the first 1000 of
        // 300,000 bytes.
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, content.substr(0, 1000));
    }
    {
        auto server = start({"wrong-digest"});
        const auto digest = initRecord(*server)["prosha256"].get<std::string>();
        // The false digest is still 64 characters long, so only comparing it with the content's
        // own reveals it.
        EXPECT_EQ(digest.size(), 64u);
        EXPECT_NE(digest, text::sha256Hex(content));
    }
    {
        auto server = start({"release-slow=3000000"});
        // Only the completeness of the content is checked here, not how long it took.
        EXPECT_EQ(servertest::getRaw(server->port(), "/release/%E6%96%B0%E5%AE%A2%E6%88%B7%E7%AB%AF").body,
                  content);
    }
}

} // namespace
