// Request keys and the decoding of bodies, below HTTP.

#include "net/cipher.h"
#include "server/protocol/request_decoder.h"
#include "server/protocol/request_keys.h"

#include <gtest/gtest.h>

namespace {

using server::BodyKind;
using server::CallError;
using server::RequestKeys;

TEST(RequestKeys, ServeOneCallOfTheirOwnPeerBeforeTheyExpire) {
    RequestKeys keys(8, 120);
    const auto first = keys.issue("127.0.0.1", 1000);
    const auto second = keys.issue("127.0.0.1", 1001);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), RequestKeys::kKeyLength);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(keys.candidates("127.0.0.1", 1002), (std::vector<std::string>{*second, *first}));
    EXPECT_TRUE(keys.candidates("127.0.0.2", 1002).empty());
    EXPECT_FALSE(keys.consume("127.0.0.2", *first, 1002)) << "another peer's key";
    EXPECT_TRUE(keys.consume("127.0.0.1", *first, 1002));
    EXPECT_FALSE(keys.consume("127.0.0.1", *first, 1002)) << "used twice";
    EXPECT_TRUE(keys.consume("127.0.0.1", *second, 1001 + 120)) << "still live at its lifetime";

    const auto late = keys.issue("127.0.0.1", 2000);
    EXPECT_FALSE(keys.consume("127.0.0.1", *late, 2121)) << "expired";
    EXPECT_EQ(keys.outstanding(), 0u);
}

TEST(RequestKeys, AnAddressPushesOutOnlyItsOwnOldestKey) {
    RequestKeys keys(3, 120);
    const auto another = keys.issue("a", 1);
    const auto oldest = keys.issue("b", 1);
    for (int i = 0; i < 3; ++i) {
        keys.issue("b", 2);
    }
    EXPECT_EQ(keys.outstanding(), 4u);
    EXPECT_FALSE(keys.consume("b", *oldest, 3)) << "its own oldest gave way";
    EXPECT_TRUE(keys.consume("a", *another, 3)) << "no other address's key is pushed out";
}

TEST(RequestKeys, AnAddressAsksAtABoundedRateAndTheTableIsBounded) {
    server::KeyLimits limits;
    limits.burstRequests = 5;
    limits.requestsPerSecond = 2;
    limits.maxKeys = 8;
    RequestKeys keys(limits);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(keys.issue("a", 100));
    }
    server::KeyRefusal refusal = server::KeyRefusal::None;
    EXPECT_FALSE(keys.issue("a", 100, &refusal));
    EXPECT_EQ(refusal, server::KeyRefusal::TooFast);
    EXPECT_TRUE(keys.issue("b", 100)) << "another address is not slowed";
    EXPECT_TRUE(keys.issue("a", 101));
    EXPECT_TRUE(keys.issue("a", 101));
    EXPECT_FALSE(keys.issue("a", 101)) << "a second brings back two";

    EXPECT_EQ(keys.outstanding(), 8u);
    EXPECT_FALSE(keys.issue("c", 101, &refusal));
    EXPECT_EQ(refusal, server::KeyRefusal::Full) << "a full table refuses rather than pushes out";
    EXPECT_TRUE(keys.issue("c", 100 + limits.lifetimeSeconds + 1)) << "once the old keys expire";
}

TEST(RequestBodies, AreKeyRequestsCallsOrNeither) {
    const std::pair<const char*, BodyKind> cases[] = {
        {"DATA=GETRAND?1765000000", BodyKind::KeyRequest},
        {"DATA=GETRAND?", BodyKind::Unknown},
        {"DATA=GETRAND?12a", BodyKind::Unknown},
        {"DATA=GETRAND?123456789012345678901", BodyKind::Unknown},
        {"DATA=0A1B", BodyKind::Call},
        {"DATA=", BodyKind::Call},
        {"data=0A1B", BodyKind::Unknown},
        {"", BodyKind::Unknown},
    };
    for (const auto& [body, kind] : cases) {
        EXPECT_EQ(server::classifyBody(body), kind) << body;
    }
}

TEST(RequestBodies, EnvelopesAreCheckedMemberByMember) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"rand":"7","funname":"init","appid":"1011","param":[]})", true},
        {R"({"rand":"9999","funname":"x","appid":"1011","param":["a","中"]})", true},
        {R"({"rand":7,"funname":"x","appid":1011})", true},
        {R"({"rand":"10000","funname":"x","appid":"1011","param":[]})", false},
        {R"({"rand":"-1","funname":"x","appid":"1011","param":[]})", false},
        {R"({"rand":"","funname":"x","appid":"1011","param":[]})", false},
        {R"({"rand":"7","funname":"","appid":"1011","param":[]})", false},
        {R"({"rand":"7","funname":3,"appid":"1011","param":[]})", false},
        {R"({"rand":"7","appid":"1011","param":[]})", false},
        {R"({"rand":"7","funname":"x","param":[]})", false},
        {R"({"rand":"7","funname":"x","appid":"1011","param":[1]})", false},
        {R"({"rand":"7","funname":"x","appid":"1011","param":"a"})", false},
        {R"(["rand","7"])", false},
        {R"({"rand":"7","funname":"x","appid":"1011","param":[]} trailing)", false},
    };
    for (const auto& [json, accepted] : cases) {
        server::Envelope envelope;
        EXPECT_EQ(server::parseEnvelope(json, envelope), accepted) << json;
    }
    server::Envelope envelope;
    ASSERT_TRUE(
        server::parseEnvelope(R"({"rand":"0042","funname":"f","appid":"1011","param":["a",""]})", envelope));
    EXPECT_EQ(envelope.rand, 42);
    EXPECT_EQ(envelope.function, "f");
    EXPECT_EQ(envelope.params, (std::vector<std::string>{"a", ""}));
}

TEST(RequestBodies, ACallOpensWithTheKeyItWasEncipheredWith) {
    const std::string fixedKey = "0abc1de2fg3hi45";
    const std::string escaped =
        net::urlEscape(R"({"rand":"12","funname":"getInit","appid":"1011","param":["令牌"]})");
    const auto body = [&](const std::string& key) {
        return "DATA=" + net::bytesToHex(net::rc4(net::bytesToHex(net::rc4(escaped, fixedKey)), key));
    };
    const auto decoded = server::decodeCall(body("right"), {"wrong1", "right", "wrong2"}, fixedKey);
    ASSERT_EQ(decoded.error, CallError::None);
    EXPECT_EQ(decoded.key, "right");
    EXPECT_EQ(decoded.envelope.function, "getInit");
    EXPECT_EQ(decoded.envelope.params, std::vector<std::string>{"令牌"});

    EXPECT_EQ(server::decodeCall(body("other"), {"right"}, fixedKey).error, CallError::NoMatchingKey);
    EXPECT_EQ(server::decodeCall(body("right"), {}, fixedKey).error, CallError::NoMatchingKey);
    // Lower-case hex is hex too.
    std::string lower = body("right");
    std::transform(lower.begin() + 5, lower.end(), lower.begin() + 5, ::tolower);
    EXPECT_EQ(server::decodeCall(lower, {"right"}, fixedKey).error, CallError::None);

    const std::string notEnvelope =
        "DATA=" + net::bytesToHex(net::rc4(net::bytesToHex(net::rc4("not json", fixedKey)), "right"));
    const auto bad = server::decodeCall(notEnvelope, {"right"}, fixedKey);
    EXPECT_EQ(bad.error, CallError::BadEnvelope);
    EXPECT_EQ(bad.key, "right") << "the key is known, so it can be spent";

    for (const char* garbage : {"DATA=", "DATA=ABC", "DATA=XY", "DATA=12 4", "nothing"}) {
        EXPECT_EQ(server::decodeCall(garbage, {"right"}, fixedKey).error, CallError::NotHex) << garbage;
    }
}

} // namespace
