#pragma once
// The updater window's timing (updater_window.h), apart from the window so that it needs no Qt. The
// updater keeps the defaults; tests shorten them in code, and a test that runs the updater program (or
// the client that starts it) through one variable of the environment meant for tests only.

#include "updater/update_job.h"

namespace updater {

struct WindowOptions {
    // The transfer begins once the window has had time to appear.
    static constexpr int kStartDelayMs = 200;
    // The progress figures are per tick: per second.
    static constexpr int kProgressTickMs = 1000;

    int startDelayMs = kStartDelayMs;
    int progressTickMs = kProgressTickMs;
    JobOptions job;
};

// For tests only: a whole number of milliseconds from 1 to kProgressTickMs here shortens the progress
// tick to it and the start delay to at most it. Unset, as in every real run, or holding anything else,
// the defaults stand.
inline constexpr const char* kTestTickVariable = "SSC_TEST_ONLY_UPDATER_TICK_MS";

// The defaults, shortened as kTestTickVariable says.
WindowOptions windowOptionsFromEnvironment();

} // namespace updater
