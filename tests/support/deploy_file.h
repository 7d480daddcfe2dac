#pragma once
// deploy.ini for tests: one writer, so that every test that puts the operator's settings on disk writes
// them in the same form the programs read.

#include "net/deploy.h"

#include <cstdint>
#include <string>

namespace testsupport {

// Settings that load: a fixed key and answer factor of the right form, the rest at the readers' defaults.
net::DeploySettings usableDeploySettings();

// Fresh random secrets (fixed key, answer factor, access token), as the run script makes them.
net::DeploySettings randomDeploySettings();

// The settings as the text of deploy.ini, every key written.
std::string deployFileText(const net::DeploySettings& settings);

// A lotteryTimetable of one draw a minute around the moment, in the lottery's local time: at least seven
// hours of draws either side of it within its day (a day holds at most 999), so that a test waits
// seconds for the next draw, not hours.
std::string oneDrawAMinuteAround(int64_t unixSeconds, int utcOffsetMinutes = 480);

// Writes deploy.ini at `path` (any file name) and returns the path.
std::string writeDeployFile(const std::string& path,
                            const net::DeploySettings& settings = usableDeploySettings());

} // namespace testsupport
