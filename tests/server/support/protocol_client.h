#pragma once
// The client's side of the protocol for testing the server, built from the shared cipher primitives
// and a plain HTTP client: key requests, enciphered calls, and the reading of the answers.

#include "net/deploy.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace servertest {

struct HttpAnswer {
    int status = 0;      // 0: no answer at all
    std::string headers; // the status line and the headers, as received
    std::string body;
};

// A TCP connection to 127.0.0.1:port from a loopback source address; -1 when it cannot be made. The
// caller closes it. `receiveBufferBytes` (when not 0) keeps the kernel from taking much of an answer in
// for a client that reads slowly.
int connectFrom(int port, const std::string& sourceAddress, int receiveBufferBytes = 0);

// One POST with the given body, optionally from another loopback source address (127.0.0.2) and with
// headers of its own ("X-Forwarded-For: 10.0.0.1\r\n").
HttpAnswer postRaw(int port, const std::string& path, const std::string& body,
                   const std::string& sourceAddress = "127.0.0.1", const std::string& extraHeaders = "");
HttpAnswer getRaw(int port, const std::string& path, const std::string& extraHeaders = "");

class ProtocolClient {
public:
    ProtocolClient(int port, net::DeploySettings deploy, std::string path = "/draw.php");

    // A fresh request key, or "" when the key request failed.
    std::string requestKey(const std::string& sourceAddress = "127.0.0.1");
    // The call body for an envelope under a request key.
    std::string callBody(const std::string& key, const std::string& function,
                         const std::vector<std::string>& params, int rand = 1234) const;
    // Key request and call; the answer as JSON (discarded when it is not JSON).
    nlohmann::json call(const std::string& function, const std::vector<std::string>& params, int rand = 1234);
    // The same, returning the raw answer text.
    std::string callRaw(const std::string& function, const std::vector<std::string>& params, int rand = 1234);
    // Deciphers an enciphered "data" member with the answer key of `rand`.
    nlohmann::json decipher(const std::string& data, int rand = 1234) const;

    // The loopback address the client's calls come from (127.0.0.1 unless set).
    void setSourceAddress(std::string address) { sourceAddress_ = std::move(address); }

    const net::DeploySettings& deploy() const { return deploy_; }
    int port() const { return port_; }
    const std::string& path() const { return path_; }

private:
    int port_;
    net::DeploySettings deploy_;
    std::string path_;
    std::string sourceAddress_ = "127.0.0.1";
};

// The client's extraction of the inner draw table from a raw select_draw answer: from the first
// `data\"` and the last `"}"`, as the client computes the positions, with `\\r\\n` turned into CR LF.
std::string extractInnerData(const std::string& raw);

} // namespace servertest
