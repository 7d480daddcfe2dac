// One upstream is one source: the normal form of a source's address, and which two sources are one
// upstream (the hosts here resolve through the machine's own files: localhost and numeric addresses).

#include "server/sources/source_address.h"

#include <gtest/gtest.h>

namespace {

using server::normalSourceAddress;
using server::sameUpstream;

TEST(SourceAddress, TheNormalForm) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://example.com/feed.json", "http://example.com/feed.json"},
        {"HTTP://Example.COM/feed.json", "http://example.com/feed.json"},
        {"http://example.com./feed.json", "http://example.com/feed.json"},
        {"http://example.com:80/feed.json", "http://example.com/feed.json"},
        {"https://example.com:443/feed.json", "https://example.com/feed.json"},
        {"http://example.com:0080/feed.json", "http://example.com/feed.json"},
        {"https://example.com:80/feed.json", "https://example.com:80/feed.json"},
        {"http://example.com:19200/feed.json", "http://example.com:19200/feed.json"},
        {"http://example.com/%66%65%65%64.json", "http://example.com/feed.json"},
        {"http://example.com/a%2fb%3f", "http://example.com/a%2Fb%3F"},
        {"http://example.com/%%65", "http://example.com/%25e"},
        {"http://example.com//feed.json", "http://example.com/feed.json"},
        {"http://example.com/./a/../feed.json/", "http://example.com/feed.json"},
        {"http://example.com", "http://example.com/"},
        {"http://user:secret@example.com/feed.json?rows=2000#top", "http://example.com/feed.json"},
        {"http://[::1]:19200/feed", "http://[::1]:19200/feed"},
        {"http://0x7f.1/feed", "http://127.0.0.1/feed"},
        {"http://2./feed", "http://0.0.0.2/feed"},
    };
    for (const auto& [given, normal] : cases) {
        EXPECT_EQ(normalSourceAddress(given), normal) << given;
    }
    const std::vector<std::string> notOnes = {"",
                                              "feed.json",
                                              "ftp://example.com/feed",
                                              "http://",
                                              std::string("http://a\0b/feed", 15),
                                              "http://a/f\x7f",
                                              "http://a/caf\xc3\xa9"};
    for (const std::string& notOne : notOnes) {
        EXPECT_EQ(normalSourceAddress(notOne), std::nullopt) << notOne;
    }
}

TEST(SourceAddress, OneUpstreamHoweverItIsWritten) {
    const std::string feed = "http://localhost:19200/feed.json";
    for (const char* same :
         {"http://LOCALHOST:19200/feed.json", "http://localhost.:19200/feed.json",
          "http://localhost:19200/fe%65d.json", "http://localhost:19200//feed.json",
          "http://localhost:19200/feed.json?rows=20", "http://127.0.0.1:19200/feed.json"}) {
        EXPECT_TRUE(sameUpstream(feed, same)) << same;
    }
    for (const char* other : {"http://localhost:19201/feed.json", "https://localhost:19200/feed.json",
                              "http://localhost:19200/other.json", "http://127.0.0.2:19200/feed.json"}) {
        EXPECT_FALSE(sameUpstream(feed, other)) << other;
    }
    EXPECT_TRUE(sameUpstream("http://a.example/f", "http://A.EXAMPLE:80/f")) << "no address needed";
    EXPECT_EQ(server::findRepeatedSource({"http://a/f", "http://b/f", "http://B/f"}),
              std::pair(size_t{1}, size_t{2}));
    EXPECT_EQ(server::findRepeatedSource({"http://a/f", "http://b/f"}), std::nullopt);
}

} // namespace
