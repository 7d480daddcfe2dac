#pragma once
// The length of the file to download, asked with a HEAD request before the transfer starts.

#include <cstdint>
#include <string>

namespace updater {

inline constexpr int64_t kLengthQueryUnavailable = -2; // no request could be made
inline constexpr int64_t kLengthQueryFailed = -1;      // no answer, or a status other than 200

// Time-outs of the length query, in milliseconds: connecting (name resolution included) and the whole
// request.
inline constexpr long kConnectTimeoutMs = 5000;
inline constexpr long kRequestTimeoutMs = 15000;

// Synchronous HEAD. Status 200 gives the Content-Length header as a whole number (0 when it is missing
// or not a number); anything else gives one of the negative values above.
int64_t queryRemoteLength(const std::string& url);

} // namespace updater
