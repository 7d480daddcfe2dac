#include "net/http_transport.h"
#include "tests/net/raw_http_server.h"

#include <gtest/gtest.h>

namespace {

using nettest::RawHttpServer;

std::string host(const RawHttpServer& server) {
    return "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
}

// The handler copies status and body because it runs on the server's thread after this function
// has returned. The server is built directly in the caller's variable; it could not be moved,
// since its thread holds a pointer to it.
RawHttpServer answering(int status, const std::string& body) {
    return RawHttpServer([=](const std::string&) { return RawHttpServer::response(status, body); });
}

TEST(PostForm, SendsExactlyTheSevenHeadersInOrderAndNothingElse) {
    // The long body is where libcurl would otherwise add "Expect: 100-continue".
    for (const std::string& body :
         {std::string("DATA=GETRAND?1486188000"), "DATA=" + std::string(3000, 'A')}) {
        SCOPED_TRACE(body.size());
        RawHttpServer server = answering(200, "{}");
        EXPECT_EQ(net::postForm(server.url("/draw.php"), body), "{}");
        ASSERT_EQ(server.requests().size(), 1u);
        // Compares the whole request, so an added, missing or reordered header fails the test.
        EXPECT_EQ(server.requests()[0],
                  "POST /draw.php HTTP/1.1\r\n" + host(server) +
                      "Accept: */*\r\n"
                      "Accept-Language: zh-CN\r\n"
                      "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
                      "Content-Type: application/x-www-form-urlencoded\r\n"
                      "Accept-Encoding: deflate\r\n"
                      "Connection: Keep-Alive\r\n"
                      "Cache-Control: no-cache\r\n"
                      "Content-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n" + body);
    }
}

TEST(PlainGet, IsAnHttp10GetWithTheOldUserAgent) {
    RawHttpServer server = answering(200, "20170204053");
    EXPECT_EQ(net::plainGet(server.url("/newphase.txt")), "20170204053");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "GET /newphase.txt HTTP/1.0\r\n" + host(server) +
                                        "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
                                        "Accept: */*\r\n\r\n");
}

TEST(Transport, ErrorStatusesStillGiveTheirBody) {
    for (int status : {404, 500}) {
        SCOPED_TRACE(status);
        const std::string page = "<html><body>" + std::to_string(status) + "</body></html>";
        RawHttpServer server = answering(status, page);
        // An error page is returned like any other body, so the caller cannot learn the status
        // from the result.
        EXPECT_EQ(net::postForm(server.url(), "DATA=00"), page);
        EXPECT_EQ(net::plainGet(server.url()), page);
    }
}

TEST(PlainGet, CutsTheBodyAtTheFirstZeroByte) {
    // 19 bytes: eleven digits, the zero and "garbage". The explicit length carries the text past
    // the zero.
    RawHttpServer server = answering(200, std::string("20170204053\0garbage", 19));
    EXPECT_EQ(net::plainGet(server.url()), "20170204053");
}

TEST(PostForm, KeepsZeroBytesOfTheAnswer) {
    const std::string bytes("{\"a\":1}\0tail", 12);
    RawHttpServer server = answering(200, bytes);
    EXPECT_EQ(net::postForm(server.url(), "DATA="), bytes);
}

TEST(Transport, GivesTheEmptyResultWhenNoBodyCanBeHad) {
    const net::HttpTimeouts quick{100, 100};
    const std::string refused = "http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/";
    EXPECT_EQ(net::postForm(refused, "DATA=00"), "");
    EXPECT_EQ(net::plainGet(refused), "");

    RawHttpServer cut([](const std::string&) { return std::string(); });
    EXPECT_EQ(net::postForm(cut.url(), "DATA=00"), "");
    EXPECT_EQ(net::plainGet(cut.url()), "");

    RawHttpServer silent([](const std::string&) { return std::nullopt; });
    EXPECT_EQ(net::postForm(silent.url(), "DATA=00", quick), "");
    EXPECT_EQ(net::plainGet(silent.url(), quick), "");

    RawHttpServer empty = answering(200, "");
    EXPECT_EQ(net::postForm(empty.url(), "DATA=00"), "");
}

TEST(Transport, FetchesOnlyWebAddresses) {
    EXPECT_EQ(net::plainGet("file:///etc/hostname"), "");
    EXPECT_EQ(net::postForm("file:///etc/hostname", "DATA=00"), "");
    EXPECT_EQ(net::plainGet(""), "");
    EXPECT_EQ(net::postForm("not an address", "DATA=00"), "");
}

TEST(Transport, SaysWhyNoBodyCouldBeHad) {
    RawHttpServer cut([](const std::string&) { return std::string(); });
    RawHttpServer silent([](const std::string&) { return std::nullopt; });
    RawHttpServer huge = answering(200, std::string(net::kMaxGetBodyBytes + 1, '7'));
    const struct {
        std::string url;
        net::TransferCause cause;
        std::string text;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/", net::TransferCause::Refused,
         "连接被拒绝"},
        {silent.url(), net::TransferCause::TimedOut, "连接超时"},
        {cut.url(), net::TransferCause::Other, "连接被对方中断"},
        {huge.url(), net::TransferCause::TooLarge, "回答过长"},
        {"file:///etc/hostname", net::TransferCause::NotWeb, "不是网址（只访问 http 和 https）"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.url);
        net::TransferFailure failure;
        EXPECT_EQ(net::plainGet(each.url, {100, 100}, &failure), "");
        EXPECT_EQ(failure.cause, each.cause);
        EXPECT_EQ(failure.text, each.text);
    }
    net::TransferFailure failure;
    EXPECT_EQ(net::postForm(cases[0].url, "DATA=00", {}, &failure), "");
    EXPECT_EQ(failure.text, "连接被拒绝");
}

TEST(PlainGet, RefusesABodyBeyondItsLimit) {
    // One byte over the limit. The body is dropped as a whole, not cut to the limit.
    RawHttpServer server = answering(200, std::string(net::kMaxGetBodyBytes + 1, '7'));
    EXPECT_EQ(net::plainGet(server.url()), "");
}

} // namespace
