/*
 * Runs RpcClient against a loopback HTTP server and compares what travels in both directions. A
 * successful call takes two round trips: the client asks for a key, then sends its call as an
 * enciphered envelope, and the server's handler tells the two apart with isKeyRequest. Client,
 * canned answers and envelope decoding share testDeploy() and kRequestKey, and a fixed clock
 * settles the rand, so whole texts can be compared. The last tests do without a server and check
 * an unreachable address, the rand and the cipher layers.
 */
#include "net/cipher.h"
#include "net/rpc_client.h"
#include "tests/net/envelope_helpers.h"
#include "tests/net/raw_http_server.h"

#include <gtest/gtest.h>

namespace {

using net::RpcClient;
using net::ServerAnswer;
using nettest::RawHttpServer;

// Both ends must use the same settings, or neither can read the other. The expected answer key
// text in EnvelopeLayersRoundTrip also depends on answerFactor.
net::DeploySettings testDeploy() {
    net::DeploySettings deploy;
    deploy.fixedKey = "12ab345cd6ef7gh";
    deploy.answerFactor = 7919;
    return deploy;
}

constexpr int64_t kNowSeconds = 1486188000; // ends in 8000
constexpr uint32_t kTickMs = 2007;          // sum ends in 0007
// Follows from the two constants above and must change with them: 1486188000 + 2007 = 1486190007,
// whose last four digits 0007 give the number 7. The envelope therefore carries "7", without
// leading zeros.
constexpr int kRand = 7;
const std::string kRequestKey = "k3y-of-one-call";

clocks::ManualClock fixedClock(uint32_t tickMs = kTickMs) {
    return clocks::ManualClock(kNowSeconds, tickMs);
}

std::string json(int status, const std::string& body) {
    return RawHttpServer::response(status, body, "application/json");
}

std::string keyAnswer() {
    return json(200, nettest::keyAnswerBody(testDeploy(), kRequestKey));
}

// The rand has to be the one the client derives from its clock for that call, since data
// enciphered under another rand does not decipher to the same text.
std::string encipheredData(const std::string& innerJson, int rand) {
    return nettest::encipheredData(testDeploy(), innerJson, rand);
}

// A server that hands out kRequestKey and answers every call with `callAnswer`.
RawHttpServer serverAnswering(const std::string& callAnswer) {
    // Captures by value because the handler outlives this function and the caller's temporary
    // string. The server can be returned although it is not copyable, as the returned temporary is
    // built directly in the caller's variable.
    return RawHttpServer([=](const std::string& request) -> std::optional<std::string> {
        return nettest::isKeyRequest(request) ? keyAnswer() : callAnswer;
    });
}

// Works only on the second request of a call, which is enciphered with kRequestKey; the first one
// is the plain GETRAND request.
std::string escapedEnvelopeOf(const std::string& request) {
    return nettest::escapedEnvelopeOf(testDeploy(), kRequestKey, request);
}

RpcClient clientFor(const RawHttpServer& server) {
    // Static, so that the clock is still there for as long as the returned client may refer to it.
    static const clocks::ManualClock clock = fixedClock();
    RpcClient client(testDeploy(), clock);
    client.setup(server.url("/draw"), 1011);
    return client;
}

TEST(RpcClient, SendsTheKeyRequestThenTheEnvelopeCutAtTheFirstEmptyParameter) {
    struct Case {
        std::vector<std::string> params;
        const char* envelope;
    };
    // The first empty parameter ends the list and everything after it is dropped: "a", "", "c"
    // sends only "a", and "", "x" sends the same empty array as no parameters at all.
    const Case cases[] = {
        {{"a", "", "c"}, R"({"rand":"7","funname":"newestdraw","appid":"1011","param":["a"]})"},
        {{"", "x"}, R"({"rand":"7","funname":"newestdraw","appid":"1011","param":[]})"},
        {{}, R"({"rand":"7","funname":"newestdraw","appid":"1011","param":[]})"},
        {{"t", "50"}, R"({"rand":"7","funname":"newestdraw","appid":"1011","param":["t","50"]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.envelope);
        RawHttpServer server = serverAnswering(json(200, R"({"errcode":0,"msg":"","data":""})"));
        RpcClient client = clientFor(server);
        ServerAnswer answer;
        EXPECT_TRUE(client.call(answer, "newestdraw", c.params));
        const auto requests = server.requests();
        // Must hold before the two requests are indexed below.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_TRUE(requests[0].ends_with("\r\n\r\nDATA=GETRAND?1486188000"));
        EXPECT_EQ(net::urlUnescape(escapedEnvelopeOf(requests[1])), c.envelope);
    }
}

TEST(RpcClient, ANonAsciiParameterTravelsAsPercentEscapesOfUtf8) {
    RawHttpServer server = serverAnswering(json(200, R"({"errcode":0,"msg":"","data":""})"));
    RpcClient client = clientFor(server);
    ServerAnswer answer;
    // Unlike call(), this keeps the empty first parameter, which shows up as %22%22 in the escaped
    // list. The comma stays literal and a space becomes %20, not a plus sign.
    ASSERT_TRUE(client.callWithList(answer, "getforecast", {"", "中文 a/b?"}, true));
    const std::string escaped = escapedEnvelopeOf(server.requests().at(1));
    EXPECT_NE(escaped.find("%5B%22%22,%22%E4%B8%AD%E6%96%87%20a%2Fb%3F%22%5D"), std::string::npos) << escaped;
    // Raw UTF-8 bytes fail here whether char is signed or not: they are either negative or above
    // 0x7F.
    for (char c : escaped) {
        EXPECT_TRUE(c > 0x20 && c < 0x7F);
    }
}

TEST(RpcClient, DeciphersTheDataOrTakesItPlain) {
    const std::string inner = R"({"data":"20170204|开奖"})";
    {
        // errcode arrives as the text "0" here and as the number 0 in the blocks below; both count
        // as success.
        RawHttpServer server = serverAnswering(
            json(200, R"({"errcode":"0","msg":"","data":")" + encipheredData(inner, kRand) + "\"}"));
        RpcClient client = clientFor(server);
        ServerAnswer answer;
        ASSERT_TRUE(client.call(answer, "newestdraw", {"token"}));
        EXPECT_EQ(answer.toText(), inner);
        EXPECT_EQ(answer.errorCode(), ""); // the outer members are gone
    }
    {
        // The data is itself the text of a JSON object, so it is taken as it stands, without
        // deciphering.
        RawHttpServer server = serverAnswering(json(200, R"({"errcode":0,"msg":"","data":"{\"k\":\"v\"}"})"));
        RpcClient client = clientFor(server);
        ServerAnswer answer;
        ASSERT_TRUE(client.callWithList(answer, "getforecast", {"t", "x", "k"}, true));
        EXPECT_EQ(answer.get("k"), "v");
    }
    {
        // With empty data there is nothing to put in place of the outer object, so the answer
        // keeps it whole.
        RawHttpServer server = serverAnswering(json(200, R"({"errcode":0,"msg":"","data":""})"));
        RpcClient client = clientFor(server);
        ServerAnswer answer;
        ASSERT_TRUE(client.call(answer, "getInit", {}));
        EXPECT_EQ(answer.toText(), R"({"errcode":0,"msg":"","data":""})");
    }
}

struct FailureCase {
    const char* name;
    std::optional<std::string> keyAnswer; // nullopt: the good key answer
    std::string callAnswer;
    const char* code;
    const char* message;
};

// A refusal by the server keeps the server's own code and message, while failures found by the
// client get 9999. Empty key data fails the call even though its errcode is 0, so the code alone
// does not tell success from failure; the return value does.
TEST(RpcClient, EveryFailureLeavesItsCodeAndMessage) {
    const std::string html = "<html><body><h1>500 Internal Server Error</h1></body></html>";
    const FailureCase cases[] = {
        {"no key answer", json(200, ""), "", "9999", "服务器访问失败!"},
        {"key answer is a page", json(500, html), "", "9999", "服务器访问错误!"},
        {"key refused", json(200, R"({"errcode":3,"msg":"拒绝"})"), "", "3", "拒绝"},
        {"key data empty", json(200, R"({"errcode":0,"msg":"","data":""})"), "", "0", ""},
        {"no call answer", std::nullopt, json(200, ""), "9999", "服务器访问失败!"},
        {"call answer is a page", std::nullopt, json(404, html), "9999", "服务器访问错误!"},
        {"call answer is no object", std::nullopt, json(200, "[0]"), "9999", "服务器访问错误!"},
        {"call refused", std::nullopt, json(200, R"({"errcode":"12","msg":"口令错误","data":""})"), "12",
         "口令错误"},
        {"data undecipherable", std::nullopt, json(200, R"({"errcode":0,"msg":"","data":"0A1B2C3D"})"),
         "9999", "服务器访问错误!2"},
        {"data deciphers to no object", std::nullopt,
         json(200, R"({"errcode":0,"msg":"","data":")" + encipheredData("123", kRand) + "\"}"), "9999",
         "服务器访问错误!2"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer server([&](const std::string& request) -> std::optional<std::string> {
            if (nettest::isKeyRequest(request)) {
                // A case with its own key answer fails at the key step; the others get the good
                // key and fail at the call.
                return c.keyAnswer.value_or(keyAnswer());
            }
            return c.callAnswer;
        });
        RpcClient client = clientFor(server);
        ServerAnswer answer;
        EXPECT_FALSE(client.call(answer, "newestdraw", {"t"}));
        EXPECT_EQ(answer.errorCode(), c.code);
        EXPECT_EQ(answer.message(), c.message);
        if (std::string(c.code) == "9999") {
            // Only a failure for want of an answer says why none came: here an empty body.
            const std::string cause = c.message == net::kNoAnswerMessage ? R"(,"cause":"应答为空")" : "";
            // For an empty body the whole text is
            // {"errcode":"9999","msg":"服务器访问失败!","data":"","cause":"应答为空"}; the other 9999 cases
            // end after data.
            EXPECT_EQ(answer.toText(), std::string(R"({"errcode":"9999","msg":")") + c.message +
                                           R"(","data":"")" + cause + "}");
        }
        // The call itself is never made without a key.
        EXPECT_EQ(server.requests().size(), c.keyAnswer ? 1u : 2u);
    }
}

TEST(RpcClient, AnUnreachableServerFailsAtOnce) {
    RpcClient client(testDeploy());
    client.setup("http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/", 1011);
    ServerAnswer answer;
    EXPECT_FALSE(client.call(answer, "init", {}));
    EXPECT_EQ(answer.message(), "服务器访问失败!");

    // A client that was never given an address reports the same failure as one whose server cannot
    // be reached.
    RpcClient unset(testDeploy());
    EXPECT_FALSE(unset.call(answer, "newestdraw", {}));
    EXPECT_EQ(answer.message(), "服务器访问失败!");
}

// The sum needs more than 32 bits: 4294967295 + 1486188000 = 5781155295 gives 5295, whereas a
// wrapped sum would end in 7999.
TEST(RpcClient, NewRandIsTheLastFourDigitsOfTickPlusSeconds) {
    const std::pair<uint32_t, int> cases[] = {
        {2007, 7}, {0, 8000}, {1999, 9999}, {2000, 0}, {4294967295u, 5295}};
    for (const auto& [tickMs, rand] : cases) {
        EXPECT_EQ(RpcClient(testDeploy(), fixedClock(tickMs)).newRand(), rand) << tickMs;
    }
    EXPECT_EQ(RpcClient(testDeploy(), fixedClock()).timestampText(), "1486188000");
}

TEST(RpcClient, EnvelopeLayersRoundTrip) {
    RpcClient client(testDeploy());
    // 7919 · 9999 = 79182081, the answerFactor times the rand.
    EXPECT_EQ(client.answerKeyText(9999), "79182081");
    const std::string inner = R"({"data":"a| |b"})";
    EXPECT_EQ(client.decodeData(encipheredData(inner, 9999), 9999), inner);
    EXPECT_NE(client.decodeData(encipheredData(inner, 9999), 9998), inner);
    EXPECT_EQ(client.decodeData("", 1), "");

    const std::string sent = client.encodeRequest("%7B%7D", "key");
    // Undoes the layers from the outside in: hex, RC4 with the request key, hex again, RC4 with
    // the fixed key. RC4 is its own inverse, so the same function deciphers.
    EXPECT_EQ(net::rc4(net::hexToBytes(net::rc4(net::hexToBytes(sent), "key")), testDeploy().fixedKey),
              "%7B%7D");
}

} // namespace
