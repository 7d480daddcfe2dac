#pragma once
// plan-backtest --plot: each plan's running hit rate over its settled rows against the running rate
// random draws give the same rows, with that rate's 95 % band, as a standalone SVG of 800 × 500 that any
// browser shows. One panel a plan (a grid of them for several plans), each with its axes, its verdict (the
// summary's, after Holm's adjustment) and three paths: the band (class "band"), the rate of chance (class
// "expected") and the hit rate (class "hit-rate"); a legend above them.

#include "tools/plan-backtest/summary.h"

#include <string>

namespace backtest {

// The summary's tallies must keep their rows (PlanTally's keepRows). The plans share one window (the
// run's), written in the title.
std::string plotSvg(const Summary& summary);

} // namespace backtest
