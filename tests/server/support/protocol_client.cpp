#include "tests/server/support/protocol_client.h"

#include "net/cipher.h"
#include "text/split.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace servertest {
namespace {

constexpr int kTimeoutSeconds = 20;

// Sends a whole request and reads until the server closes (the request asks it to).
HttpAnswer exchange(int port, const std::string& request, const std::string& sourceAddress) {
    HttpAnswer answer;
    const int socket = connectFrom(port, sourceAddress);
    std::string received;
    if (socket >= 0) {
        timeval timeout{kTimeoutSeconds, 0};
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        size_t sent = 0;
        while (sent < request.size()) {
            const ssize_t count = send(socket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) {
                break;
            }
            sent += static_cast<size_t>(count);
        }
        char buffer[16384];
        ssize_t count = 0;
        while ((count = recv(socket, buffer, sizeof buffer, 0)) > 0) {
            received.append(buffer, static_cast<size_t>(count));
        }
        close(socket);
    }
    const size_t headerEnd = received.find("\r\n\r\n");
    if (received.starts_with("HTTP/1.1 ") && headerEnd != std::string::npos) {
        answer.status = std::stoi(received.substr(9, 3));
        answer.headers = received.substr(0, headerEnd + 2);
        answer.body = received.substr(headerEnd + 4);
    }
    return answer;
}

} // namespace

int connectFrom(int port, const std::string& sourceAddress, int receiveBufferBytes) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return -1;
    }
    if (receiveBufferBytes > 0) {
        setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    }
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    if (bind(socket, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        connect(socket, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        close(socket);
        return -1;
    }
    return socket;
}

HttpAnswer postRaw(int port, const std::string& path, const std::string& body,
                   const std::string& sourceAddress, const std::string& extraHeaders) {
    const std::string request = "POST " + path +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n" +
                                extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                body;
    return exchange(port, request, sourceAddress);
}

HttpAnswer getRaw(int port, const std::string& path, const std::string& extraHeaders) {
    return exchange(
        port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders + "\r\n",
        "127.0.0.1");
}

ProtocolClient::ProtocolClient(int port, net::DeploySettings deploy, std::string path)
    : port_(port), deploy_(std::move(deploy)), path_(std::move(path)) {}

std::string ProtocolClient::requestKey(const std::string& sourceAddress) {
    const auto answer = postRaw(port_, path_, "DATA=GETRAND?1765000000", sourceAddress);
    const auto json = nlohmann::json::parse(answer.body, nullptr, false);
    if (!json.is_object() || json.value("errcode", -1) != 0 || !json["data"].is_string()) {
        return "";
    }
    return std::string(
        net::untilZero(net::rc4(net::hexToBytes(json["data"].get<std::string>()), deploy_.fixedKey)));
}

std::string ProtocolClient::callBody(const std::string& key, const std::string& function,
                                     const std::vector<std::string>& params, int rand) const {
    nlohmann::ordered_json envelope;
    envelope["rand"] = std::to_string(rand);
    envelope["funname"] = function;
    envelope["appid"] = "1011";
    envelope["param"] = params;
    const std::string escaped = net::urlEscape(envelope.dump());
    return "DATA=" + net::bytesToHex(net::rc4(net::bytesToHex(net::rc4(escaped, deploy_.fixedKey)), key));
}

std::string ProtocolClient::callRaw(const std::string& function, const std::vector<std::string>& params,
                                    int rand) {
    const std::string key = requestKey(sourceAddress_);
    return postRaw(port_, path_, callBody(key, function, params, rand), sourceAddress_).body;
}

nlohmann::json ProtocolClient::call(const std::string& function, const std::vector<std::string>& params,
                                    int rand) {
    return nlohmann::json::parse(callRaw(function, params, rand), nullptr, false);
}

nlohmann::json ProtocolClient::decipher(const std::string& data, int rand) const {
    const std::string middle(net::untilZero(net::rc4(net::hexToBytes(data), deploy_.fixedKey)));
    const std::string answerKey = std::to_string(int64_t{rand} * deploy_.answerFactor);
    const std::string plain(net::untilZero(net::rc4(net::hexToBytes(middle), answerKey)));
    return nlohmann::json::parse(plain, nullptr, false);
}

std::string extractInnerData(const std::string& raw) {
    const size_t p = raw.find("data\\\"");
    const size_t q = raw.rfind("\"}\"");
    if (p == std::string::npos || q == std::string::npos || q < p + 10) {
        return "";
    }
    // 1-based positions p + 1 and q + 1 in the client's terms: q - p - 10 characters from p + 9.
    return text::replaceAll(raw.substr(p + 9, q - p - 10), "\\\\r\\\\n", "\r\n");
}

} // namespace servertest
