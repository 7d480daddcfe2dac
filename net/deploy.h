#pragma once
// The operator's deployment settings: deploy.ini, section [deploy], read by the client, its tools and
// the reference server. Nothing secret is compiled into the programs.

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// The first design's 120 draws a day.
inline constexpr std::string_view kStandardLotteryTimetable = "00:05-01:55/5,10:00-22:00/10,22:05-24:00/5";

inline constexpr std::string_view kDefaultLotteryName = "重庆时时彩";
inline constexpr size_t kMaxLotteryNameChars = 20;

struct DeploySettings {
    std::string initHost;              // host of the primary app-init endpoint; empty skips it
    std::string fixedKey;              // the 15-character RC4 key shared with the server
    int64_t answerFactor = 0;          // rand × answerFactor is the key of the answer data
    std::string accessToken;           // first parameter of every draw call
    int lotteryUtcOffsetMinutes = 480; // the lottery's local time is UTC + this
    // The day's draw times, HH:MM-HH:MM/M ranges in lottery time, as written: read and checked where
    // a timetable is built (draws/deployment.h), so that net/ needs nothing of the lottery calendar.
    std::string lotteryTimetable{kStandardLotteryTimetable};
    // The lottery's name wherever the panel and the client name it: 1 to kMaxLotteryNameChars
    // characters of UTF-8, no control characters.
    std::string lotteryName{kDefaultLotteryName};
    // The server's: where its clients reach it (http://front.example:19200), the start of the addresses
    // "init" announces; empty: the server's own address.
    std::string publicBaseUrl;
    // The server's: the proxies (addresses and prefixes, net/address_ranges.h) whose X-Forwarded-For
    // names the client; every other peer is the client itself.
    std::string trustedProxies;
};

struct DeployLoad {
    bool ok = false;
    DeploySettings settings;
    std::string error; // names the file and the key when ok is false
};

// $SSC_DEPLOY when set and not empty, else deploy.ini in the given directory.
std::string deployPath(const std::string& executableDir);

// Where an installed server or tool finds its package's installed.ini, from the program's directory
// (bin/): it names the system's folder of deploy.ini, written at install time (packaging/).
extern const char* const kInstalledMarkFromProgram;

// deploy.ini of the server and the tools when no --deploy is given: $SSC_DEPLOY when set and not empty;
// else, when the program is installed, deploy.ini in the folder its package's installed.ini names;
// else deploy.ini beside the program.
std::string programDeployPath(const std::string& programDirectory);

// Reads and checks the file. initHost, accessToken, lotteryUtcOffset, lotteryTimetable, lotteryName,
// publicBaseUrl and trustedProxies have defaults; a missing file, a missing fixedKey or answerFactor, or a
// value of the wrong form is an error. lotteryTimetable is taken as written: programs load deploy.ini with
// draws::loadDeployment, which also checks it.
DeployLoad loadDeploySettings(const std::string& path);

// The message for a bad setting: names the file, the section and the key, then the problem.
std::string deploySettingError(const std::string& path, std::string_view key, std::string_view problem);

// Largest answerFactor for which rand (at most 9999) × factor stays within 64 bits.
inline constexpr int64_t kMaxAnswerFactor = 922'337'203'685'477;

} // namespace net
