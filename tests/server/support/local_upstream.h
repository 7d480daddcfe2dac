#pragma once
// An upstream results feed the test answers for, on a loopback port: a fixed answer the test changes as
// it goes, and the feed texts it answers with.

#include "tests/net/raw_http_server.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace servertest {

class LocalUpstream {
public:
    LocalUpstream();

    std::string url() const { return server_.url("/feed"); }
    int port() const { return server_.port(); }
    // A whole HTTP answer; nothing: the connection is held without a word; empty: closed at once.
    void answerWith(std::optional<std::string> answer);

private:
    std::mutex mutex_;
    std::optional<std::string> answer_ = std::string();
    nettest::RawHttpServer server_;
};

// One row of a feed: an issue number, its five digits and, when not empty, its origin.
struct FeedRowText {
    std::string issue;
    std::string result;
    std::string origin;
};

// A feed of the rows in the order given, as public feeds write them: no time, no seedBase. `padBytes`
// adds a member of that many bytes before the rows.
std::string feedText(const std::vector<FeedRowText>& rows, size_t padBytes = 0);

// A 200 answer carrying the feed.
std::string feedAnswer(const std::vector<FeedRowText>& rows);

} // namespace servertest
