/*
 * Checks queryRemoteLength() against a real loopback server: a length comes from HEAD alone, and
 * failures stay distinct from lengths.
 */
#include "tests/updater/file_server.h"
#include "updater/remote_length.h"

#include <gtest/gtest.h>

namespace updater {
namespace {

using testsupport::FileServer;
using testsupport::ServerFaults;

TEST(RemoteLength, HeadGivesTheContentLength) {
    FileServer server(std::string(123'456, 'x'));
    EXPECT_EQ(queryRemoteLength(server.url()), 123'456);
    // HEAD only: the server saw no GET.
    EXPECT_TRUE(server.rangeHeaders().empty());
}

TEST(RemoteLength, FailuresAreNotLengths) {
    FileServer server("content");
    server.setFaults({.status = 404});
    EXPECT_EQ(queryRemoteLength(server.url()), kLengthQueryFailed);
    server.setFaults({.status = 500});
    EXPECT_EQ(queryRemoteLength(server.url()), kLengthQueryFailed);
    // An answer without Content-Length is a success of unknown length, so it gives 0 and not the
    // failure value.
    server.setFaults({.noLength = true});
    EXPECT_EQ(queryRemoteLength(server.url()), 0);
    EXPECT_EQ(queryRemoteLength("file:///etc/passwd"), kLengthQueryFailed);
}

TEST(RemoteLength, NobodyListening) {
    std::string closedUrl;
    {
        // Leaving the block destroys the server, so its address is well formed but nothing listens
        // there.
        FileServer gone("content");
        closedUrl = gone.url();
    }
    EXPECT_EQ(queryRemoteLength(closedUrl), kLengthQueryFailed);
}

} // namespace
} // namespace updater
