#pragma once
// The operator's deployment settings: deploy.ini, section [deploy], read by the client, its tools and
// the reference server. Nothing secret is compiled into the programs.

#include <cstdint>
#include <string>

namespace net {

struct DeploySettings {
    std::string initHost;              // host of the primary app-init endpoint; empty skips it
    std::string fixedKey;              // the 15-character RC4 key shared with the server
    int64_t answerFactor = 0;          // rand × answerFactor is the key of the answer data
    std::string accessToken;           // first parameter of every draw call
    int lotteryUtcOffsetMinutes = 480; // the lottery's local time is UTC + this
};

struct DeployLoad {
    bool ok = false;
    DeploySettings settings;
    std::string error; // names the file and the key when ok is false
};

// $SSC_DEPLOY when set and not empty, else deploy.ini in the given directory.
std::string deployPath(const std::string& executableDir);

// Reads and checks the file. initHost, accessToken and lotteryUtcOffset have defaults; a missing file,
// a missing fixedKey or answerFactor, or a value of the wrong form is an error.
DeployLoad loadDeploySettings(const std::string& path);

// Largest answerFactor for which rand (at most 9999) × factor stays within 64 bits.
inline constexpr int64_t kMaxAnswerFactor = 922'337'203'685'477;

} // namespace net
