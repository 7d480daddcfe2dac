#pragma once
// The server's side of the envelope, for tests that stand in for the server on a raw socket.

#include "net/deploy.h"

#include <optional>
#include <string>

namespace nettest {

// A key-request answer that hands out `requestKey`.
std::string keyAnswerBody(const net::DeploySettings& deploy, const std::string& requestKey);

// Answer data as the server enciphers it for the call's rand.
std::string encipheredData(const net::DeploySettings& deploy, const std::string& innerJson, int rand);

// The envelope JSON text of a recorded call request (head and body), both layers undone and unescaped.
std::string envelopeOf(const net::DeploySettings& deploy, const std::string& requestKey,
                       const std::string& request);
// As envelopeOf, but still URL-escaped as it travels.
std::string escapedEnvelopeOf(const net::DeploySettings& deploy, const std::string& requestKey,
                              const std::string& request);

bool isKeyRequest(const std::string& request);

// A stand-in server's answer to the key request (handing out `requestKey`) and to "init" (the draw
// address in the outer answer, no data to decipher), as a whole HTTP response; nothing for any other
// request.
std::optional<std::string> keyOrInitAnswer(const net::DeploySettings& deploy, const std::string& requestKey,
                                           const std::string& request, const std::string& drawUrl);

} // namespace nettest
