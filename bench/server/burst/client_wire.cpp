/*
 * Builds the requests of a simulated client as raw HTTP text and sorts each answer into a value or
 * a cause of failure. A call needs a key first: keyRequest asks for it, readKey takes it out, and
 * callRequest encodes the call with it. All readers pass a transport failure through unchanged
 * before they look at the body, then tell an error code sent by the server from an answer that
 * could not be read.
 */
#include "bench/server/burst/client_wire.h"

#include "draws/server_api.h"
#include "net/cipher.h"
#include "net/server_answer.h"

namespace burst {
namespace {

// The client's transport writes these, in this order (net/http_transport.cpp); curl adds Host first.
constexpr const char* kPostHeaders = "Accept: */*\r\n"
                                     "Accept-Language: zh-CN\r\n"
                                     "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; "
                                     "Trident/5.0)\r\n"
                                     "Content-Type: application/x-www-form-urlencoded\r\n"
                                     "Accept-Encoding: deflate\r\n"
                                     "Connection: Keep-Alive\r\n"
                                     "Cache-Control: no-cache\r\n";
constexpr const char* kGetUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

} // namespace

ClientWire::ClientWire(const net::DeploySettings& deploy) : deploy_(deploy), rpc_(deploy) {}

std::string ClientWire::latestIssueRequest(const Endpoint& target) const {
    // A GET has no body, so the empty line ends the request.
    return "GET " + target.path + " HTTP/1.0\r\nHost: " + target.hostHeader +
           "\r\nUser-Agent: " + kGetUserAgent + "\r\nAccept: */*\r\n\r\n";
}

std::string ClientWire::post(const Endpoint& target, const std::string& body) const {
    // Content-Length is taken from the finished body, after any encoding, as the server reads
    // exactly that many bytes.
    return "POST " + target.path + " HTTP/1.1\r\nHost: " + target.hostHeader + "\r\n" + kPostHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string ClientWire::keyRequest(const Endpoint& target) const {
    return post(target, "DATA=GETRAND?" + rpc_.timestampText());
}

std::string ClientWire::callRequest(const Endpoint& target, const std::string& key,
                                    const std::string& function, const std::vector<std::string>& params,
                                    int rand) const {
    // The order counts: the envelope is escaped as plain text first, and the escaped text is then
    // encoded with the key.
    return post(target,
                "DATA=" + rpc_.encodeRequest(net::urlEscape(rpc_.envelopeText(rand, function, params)), key));
}

Failure ClientWire::readKey(const Answer& answer, std::string& key) const {
    if (answer.failure != Failure::None) {
        return answer.failure;
    }
    net::ServerAnswer read;
    key = rpc_.readKeyAnswer(answer.body, read);
    if (!key.empty()) {
        return Failure::None;
    }
    // Without a key, a code other than the client's own failure code and "0" came from the server
    // and counts as Errcode. With either of those two the server named no error, so the answer
    // itself was bad.
    return read.errorCode() != net::kClientFailureCode && read.errorCode() != "0" ? Failure::Errcode
                                                                                  : Failure::BadAnswer;
}

Failure ClientWire::readCall(const Answer& answer, int rand, std::string& data) const {
    if (answer.failure != Failure::None) {
        return answer.failure;
    }
    net::ServerAnswer read;
    if (!rpc_.readCallAnswer(answer.body, read)) {
        return read.errorCode() != net::kClientFailureCode ? Failure::Errcode : Failure::BadAnswer;
    }
    // The rand must be the one the request was built with. If the data cannot be taken out, the
    // answer is bad even though its envelope was read.
    if (!rpc_.takeAnswerData(read, rand, false)) {
        return Failure::BadAnswer;
    }
    data = read.get("data");
    return Failure::None;
}

Failure ClientWire::readTable(const Answer& answer, draws::DrawTable& table) const {
    if (answer.failure != Failure::None) {
        return answer.failure;
    }
    net::ServerAnswer read;
    if (!rpc_.readCallAnswer(answer.body, read)) {
        return read.errorCode() != net::kClientFailureCode ? Failure::Errcode : Failure::BadAnswer;
    }
    // The table is taken from the raw body; the envelope read above serves only to detect a failed
    // call.
    const auto inner = draws::ServerApi::findInnerData(answer.body);
    if (!inner || !draws::parseDrawTable(*inner, table)) {
        return Failure::BadAnswer;
    }
    return Failure::None;
}

} // namespace burst
