// What the HTTP layer reads from a request's headers itself, case by case: the body's framing, the client
// behind a trusted proxy, and a byte range.

#include "server/http/byte_range.h"
#include "server/http/request_reading.h"

#include <gtest/gtest.h>

namespace {

using server::ByteRange;
using server::HttpFields;

TEST(RequestFraming, OneWayOfFramingTheBodyOnly) {
    const struct {
        const char* name;
        HttpFields headers;
        bool oneFraming;
    } cases[] = {
        {"no body", {{"Host", "a"}}, true},
        {"a length", {{"Content-Length", "23"}}, true},
        {"chunks", {{"Transfer-Encoding", "chunked"}}, true},
        {"the same length twice", {{"Content-Length", "23"}, {"content-length", " 23 "}}, true},
        {"two lengths that differ", {{"Content-Length", "23"}, {"Content-Length", "5"}}, false},
        {"a length and chunks", {{"Content-Length", "23"}, {"Transfer-Encoding", "chunked"}}, false},
        {"chunks in lower case, before the length",
         {{"transfer-encoding", "chunked"}, {"Content-Length", "1"}},
         false},
        {"a name with a space before its colon", {{"Transfer-Encoding ", "chunked"}}, false},
        {"a name with a tab in it", {{"Content\tLength", "23"}}, false},
        {"any other name with white space", {{"X Thing", "1"}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(server::hasOneFraming(c.headers), c.oneFraming) << c.name;
    }
}

TEST(ClientAddress, IsThePeersUnlessATrustedProxyNamesTheClient) {
    const auto proxies = *net::AddressRanges::parse("10.0.0.0/8, ::1");
    const struct {
        const char* name;
        std::string peer;
        bool peerTrusted;
        HttpFields headers;
        std::string client;
    } cases[] = {
        {"a peer that is no proxy: its word counts for nothing",
         "192.0.2.9",
         false,
         {{"X-Forwarded-For", "198.51.100.1"}},
         "192.0.2.9"},
        {"a proxy without the header", "10.0.0.1", true, {}, "10.0.0.1"},
        {"a proxy names the client", "10.0.0.1", true, {{"X-Forwarded-For", "198.51.100.1"}}, "198.51.100.1"},
        {"the last hop that is no proxy",
         "10.0.0.1",
         true,
         {{"X-Forwarded-For", "203.0.113.5, 198.51.100.1, 10.0.0.2"}},
         "198.51.100.1"},
        {"headers taken together in order",
         "10.0.0.1",
         true,
         {{"X-Forwarded-For", "203.0.113.5"}, {"x-forwarded-for", "198.51.100.1"}},
         "198.51.100.1"},
        {"blanks around the hops",
         "10.0.0.1",
         true,
         {{"X-Forwarded-For", " 198.51.100.1 ,\t10.0.0.3 "}},
         "198.51.100.1"},
        {"an IPv6 client", "::1", true, {{"X-Forwarded-For", "2001:db8::7"}}, "2001:db8::7"},
        {"a hop that is no address ends what can be believed",
         "10.0.0.1",
         true,
         {{"X-Forwarded-For", "198.51.100.1, unknown"}},
         "10.0.0.1"},
        {"an address with a port is no address",
         "10.0.0.1",
         true,
         {{"X-Forwarded-For", "198.51.100.1:4711"}},
         "10.0.0.1"},
        {"an address and more after a NUL is no address",
         "10.0.0.1",
         true,
         {{"X-Forwarded-For", std::string("198.51.100.1\0/x", 15)}},
         "10.0.0.1"},
        {"every hop a proxy", "10.0.0.1", true, {{"X-Forwarded-For", "10.0.0.2, 10.0.0.3"}}, "10.0.0.1"},
        {"an empty header", "10.0.0.1", true, {{"X-Forwarded-For", ""}}, "10.0.0.1"},
        {"an empty hop", "10.0.0.1", true, {{"X-Forwarded-For", "198.51.100.1,,"}}, "10.0.0.1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(server::clientAddress(c.peer, c.peerTrusted, c.headers, proxies), c.client) << c.name;
    }
}

TEST(ByteRanges, OneRangeIsHonouredAndEveryOtherFormGivesTheWhole) {
    constexpr uint64_t kSize = 1000;
    const ByteRange whole{};
    const ByteRange unsatisfiable{ByteRange::Kind::Unsatisfiable};
    const auto part = [](uint64_t first, uint64_t last) {
        return ByteRange{ByteRange::Kind::Part, first, last};
    };
    const struct {
        std::string header;
        uint64_t sizeBytes;
        ByteRange range;
    } cases[] = {
        {"bytes=0-99", kSize, part(0, 99)},
        {"bytes=100-", kSize, part(100, 999)},
        {"bytes=990-5000", kSize, part(990, 999)},
        {"bytes=999-999", kSize, part(999, 999)},
        {"bytes=-100", kSize, part(900, 999)},
        {"bytes=-5000", kSize, part(0, 999)},
        {"bytes=1000-", kSize, unsatisfiable},
        {"bytes=5000-6000", kSize, unsatisfiable},
        {"bytes=-0", kSize, unsatisfiable},
        {"bytes=-1", 0, unsatisfiable},
        {"bytes=0-", 0, unsatisfiable},
        {"bytes=0-0,2-2", kSize, whole},
        {"bytes=5-4", kSize, whole},
        {"bytes=-", kSize, whole},
        {"bytes=a-b", kSize, whole},
        {"bytes=+1-2", kSize, whole},
        {"bytes=-1-2", kSize, whole},
        {"bytes= 1-2", kSize, whole},
        {"bytes=99999999999999999999-", kSize, whole},
        {"items=0-1", kSize, whole},
        {"", kSize, whole},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(server::parseByteRange(c.header, c.sizeBytes), c.range)
            << c.header << " of " << c.sizeBytes;
    }
    EXPECT_EQ(server::contentRange(part(0, 99), kSize), "bytes 0-99/1000");
    EXPECT_EQ(server::contentRange(unsatisfiable, kSize), "bytes */1000");
}

} // namespace
