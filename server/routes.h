#pragma once
// The addresses the server answers at. The app-init call is served at "/" and "/appinit.php"; "init"
// announces the others.

#include <array>
#include <string_view>

namespace server {

inline constexpr std::string_view kRootPath = "/";
inline constexpr std::string_view kAppInitPath = "/appinit.php";
inline constexpr std::string_view kDrawPath = "/draw.php";
// Where the enciphered calls are posted.
inline constexpr std::array<std::string_view, 3> kProtocolPaths = {kRootPath, kAppInitPath, kDrawPath};
inline constexpr std::string_view kLatestIssuePath = "/newphase";
inline constexpr std::string_view kPanelPath = "/panel";
// What the panel page's script polls for: the latest issue, and the page's parts once a newer draw is made.
inline constexpr std::string_view kPanelStatePath = "/panel.json";
inline constexpr std::string_view kReleasePrefix = "/release/";
inline constexpr std::string_view kFeedPath = "/feed.json";
// A relay's open disputes (publish/dispute_list.h).
inline constexpr std::string_view kDisputesPath = "/disputes.json";
// For a load balancer's health checks: 200 while the store answers, holds a draw and the newest draw is
// not late.
inline constexpr std::string_view kHealthPath = "/healthz";
// Served on the metrics listener only.
inline constexpr std::string_view kMetricsPath = "/metrics";
inline constexpr std::string_view kControlRequestsPath = "/control/requests";
inline constexpr std::string_view kControlDrawPath = "/control/draw";
inline constexpr std::string_view kControlCutPath = "/control/cut";
inline constexpr std::string_view kControlRelayPath = "/control/relay";
// The HTTP layer's deadlines, for a test that would otherwise wait for them.
inline constexpr std::string_view kControlDeadlinesPath = "/control/deadlines";

} // namespace server
