#pragma once
// The web-panel page the client shows beside its plans: the latest draw, the next issue, today's draws
// with a small trend chart, and below them the statistics views with their chances
// (statistics_section.h). Self-contained (its style, its small script and its icon are inside it; no
// scripts, fonts or pictures from elsewhere); its links lead to other sites, which the client opens in
// the browser.
//
// The page keeps itself up to date without navigating: every kPanelPollMs (a test may ask for a shorter
// pace) its script asks for the panel
// state (the server's kPanelStatePath, beside the page) with the issue it shows, and when a newer draw
// has been made it puts the parts of the state in place of its own, today's list growing by its new
// rows. Without script the page shows the state it was served with.
//
// One page for every screen: the client's narrow panel, a phone (laid out at its own width, larger
// text for a finger's reach), a desktop browser (a column of readable width), in light or dark.

#include "draws/draw_record.h"
#include "draws/draw_statistics.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

inline constexpr int kPanelPollMs = 1000;

// One row of today's list, as markup, with the issue number of its draw.
struct TodayRow {
    std::string issue;
    std::string markup;
};

// The parts of the page that change with each draw, as markup: the draw band (the latest draw and the
// next issue), the trend of the last digit, today's list (its heading and every row), and the
// statistics of the whole history. The list's heading text and its rows, newest first, are kept apart
// too, for a page that only adds the rows it lacks.
struct PanelParts {
    std::string draw;
    std::string trend;
    std::string today;
    std::string statistics;
    std::string todayHeading;
    std::vector<TodayRow> todayRows;
};

// `todayNewestFirst`: the draws of the latest draw's day, newest first; `statistics`: the figures of
// every stored draw up to the latest. `lotteryName`: the deployment's (net::DeploySettings::lotteryName),
// in the heading and the page's title. `madeUp`: the draws are a demonstration's, and the heading says
// so (kMadeUpHeading in place of the lottery's name), never passing them off as real results.
PanelParts panelParts(const draws::DrawPair& pair, const std::vector<draws::DrawRecord>& todayNewestFirst,
                      const draws::DrawStatistics& statistics, std::string_view lotteryName,
                      bool madeUp = false);

// `pollMs`: how often the page's script asks for the state.
std::string panelPage(const draws::DrawPair& pair, const std::vector<draws::DrawRecord>& todayNewestFirst,
                      const draws::DrawStatistics& statistics, std::string_view lotteryName,
                      bool madeUp = false, int pollMs = kPanelPollMs);

inline constexpr std::string_view kMadeUpHeading = "模拟开奖 · 非真实结果";

// The state the page's script reads, as JSON: {"latest": the latest issue number} alone when the page
// already shows that draw (no parts), followed by "draw", "trend", "today" and "stats" otherwise.
// `shownIssue` is the issue the asking page shows: when it is one of today's draws, "today" gives way to
// "todayHeading" (the list's heading as text) and "todayAdded" (the rows above it, newest first), which
// the page puts above its own rows, so that its list grows by the new rows rather than being rebuilt.
std::string panelState(const std::string& latestIssue, const std::optional<PanelParts>& parts,
                       const std::optional<std::string>& shownIssue = std::nullopt);

} // namespace server
