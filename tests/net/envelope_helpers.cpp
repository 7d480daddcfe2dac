/*
 * Plays the server's half of the envelope for tests: it builds enciphered answers and opens
 * recorded requests. A key answer hands out the request key under the fixed key; later requests
 * are then undone with the request key first and the fixed key second. Both sides must share the
 * same deploy settings, or the text comes out as noise.
 */
#include "tests/net/envelope_helpers.h"

#include "net/cipher.h"
#include "tests/net/raw_http_server.h"

#include <nlohmann/json.hpp>

namespace nettest {

std::string keyAnswerBody(const net::DeploySettings& deploy, const std::string& requestKey) {
    return R"({"errcode":0,"msg":"","data":")" + net::bytesToHex(net::rc4(requestKey, deploy.fixedKey)) +
           "\"}";
}

// The inner layer uses the decimal text of rand times the factor as its key: rand 7 and factor 3
// give "21". Its hex text, not its raw bytes, is what the fixed key enciphers.
std::string encipheredData(const net::DeploySettings& deploy, const std::string& innerJson, int rand) {
    const std::string answerKey = std::to_string(rand * deploy.answerFactor);
    return net::bytesToHex(net::rc4(net::bytesToHex(net::rc4(innerJson, answerKey)), deploy.fixedKey));
}

std::string escapedEnvelopeOf(const net::DeploySettings& deploy, const std::string& requestKey,
                              const std::string& request) {
    // The marker is 9 bytes long, four for the blank line and five for "DATA=", hence the 9
    // skipped below.
    const size_t bodyAt = request.find("\r\n\r\nDATA=");
    if (bodyAt == std::string::npos) {
        return {};
    }
    const std::string inner = net::rc4(net::hexToBytes(request.substr(bodyAt + 9)), requestKey);
    return net::rc4(net::hexToBytes(inner), deploy.fixedKey);
}

std::string envelopeOf(const net::DeploySettings& deploy, const std::string& requestKey,
                       const std::string& request) {
    return net::urlUnescape(escapedEnvelopeOf(deploy, requestKey, request));
}

bool isKeyRequest(const std::string& request) {
    // Key requests travel in the clear, so they can be recognised before any key is known.
    return request.find("\r\n\r\nDATA=GETRAND?") != std::string::npos;
}

std::optional<std::string> keyOrInitAnswer(const net::DeploySettings& deploy, const std::string& requestKey,
                                           const std::string& request, const std::string& drawUrl) {
    if (isKeyRequest(request)) {
        return RawHttpServer::response(200, keyAnswerBody(deploy, requestKey));
    }
    // Parsing without exceptions: a text that does not parse is no object and ends in the empty
    // result.
    const auto envelope = nlohmann::json::parse(envelopeOf(deploy, requestKey, request), nullptr, false);
    if (envelope.is_object() && envelope.value("funname", "") == "init") {
        return RawHttpServer::response(200,
                                       R"({"errcode":0,"msg":"","data":"","drawurl":")" + drawUrl + "\"}");
    }
    return std::nullopt;
}

} // namespace nettest
