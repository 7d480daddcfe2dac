/*
 * Builds the HTML panel for a lottery's latest draw and the JSON state that keeps an open page
 * current. panelParts renders four fragments; panelPage wraps them in elements with fixed ids,
 * together with the styles and a polling script, and panelState sends the same fragments to that
 * script. The element ids, the JSON keys and the body's data attributes are a contract between the
 * C++ and the script, so they have to change together.
 */
#include "server/publish/panel_page.h"

#include "server/protocol/answer.h"
#include "server/publish/statistics_section.h"
#include "server/routes.h"
#include "text/markup.h"

#include <algorithm>
#include <array>

namespace server {
namespace {

constexpr size_t kTrendRows = 20;
// Counted from 0, so this is the fifth digit: 5 in "53665".
constexpr size_t kLastPosition = 4;

// The class names here are the ones the table and ball builders below write, so a rename has to be
// made in both places.
constexpr const char* kStyle = R"css(
body{margin:0;font:13px/1.5 "Noto Sans CJK SC","Microsoft YaHei",sans-serif;color:#333;background:#fff8f0}
header{background:linear-gradient(#d8262f,#b3141c);color:#fff;padding:10px 12px}
h1{font-size:16px;margin:0}
.latest{display:flex;align-items:center;gap:6px;margin-top:6px}
.ball{display:inline-block;width:24px;height:24px;line-height:24px;border-radius:50%;text-align:center;
 background:#fff;color:#c8161e;font-weight:bold}
.next{font-size:12px;opacity:.9}
section{padding:6px 8px}
h2{font-size:14px;margin:4px 0;color:#b3141c}
table{border-collapse:collapse;width:100%;background:#fff}
th,td{border:1px solid #f0d8c8;text-align:center;padding:1px 2px;font-size:12px}
th{background:#fbe9dd}
td.hit{background:#d8262f;color:#fff;border-radius:50%;font-weight:bold}
td.sep,th.sep{border-left:2px solid #d8a080}
table.trend td{width:14px;height:16px;padding:0}
td.big{color:#d8262f}
td.small{color:#1565c0}
tr.count td{background:#fbe9dd;font-weight:bold}
footer{padding:6px 12px 12px;font-size:12px}
a{color:#b3141c}
)css";

// Gives -1 for a result that is too short or has no digit at that place, so callers must check
// before using it as an index.
int digitAt(const draws::DrawRecord& record, size_t position) {
    if (position >= record.result.size() || record.result[position] < '0' || record.result[position] > '9') {
        return -1;
    }
    return record.result[position] - '0';
}

// One ball for each byte of the result, in order; an empty result gives no balls.
std::string balls(const std::string& result) {
    std::string html;
    for (char c : result) {
        html += "<span class=\"ball\">" + text::escapeMarkup(std::string(1, c)) + "</span>";
    }
    return html;
}

// The last digit (the digit this client's plans follow) of the newest draws: one row per draw with the
// digit marked among 0..9, its 大小 and 单双, and a last row that counts each digit. Narrow enough for
// the client's web-panel column.
std::string trendTable(const std::vector<draws::DrawRecord>& draws) {
    // The list comes newest first, so this takes the latest draws, or fewer when the day has not
    // had that many yet.
    const size_t rows = std::min(draws.size(), kTrendRows);
    std::array<int, 10> counts{};
    std::string html = "<table class=\"trend\"><tr><th>期</th>";
    for (int digit = 0; digit < 10; ++digit) {
        html += "<th>" + std::to_string(digit) + "</th>";
    }
    html += "<th class=\"sep\">大小</th><th>单双</th></tr>";
    for (size_t row = 0; row < rows; ++row) {
        const auto& draw = draws[row];
        const int drawn = digitAt(draw, kLastPosition);
        html += "<tr><td>" + text::escapeMarkup(draw.sequence) + "</td>";
        for (int digit = 0; digit < 10; ++digit) {
            // A missing digit is -1, which matches no column, so such a row stays without a mark.
            html += digit == drawn ? "<td class=\"hit\">" + std::to_string(digit) + "</td>" : "<td></td>";
        }
        // A row without a digit is left out of the counts, so their sum can be smaller than the
        // number of rows.
        if (drawn >= 0) {
            ++counts[size_t(drawn)];
            // 5 to 9 is big and 0 to 4 small; 0 counts as even. A drawn 7 gives 大 and 单.
            html += std::string("<td class=\"sep ") + (drawn > 4 ? "big\">大" : "small\">小") + "</td><td>" +
                    (drawn % 2 == 0 ? "双" : "单") + "</td>";
        } else {
            // Two empty cells keep the row at the table's 13 columns: the issue, ten digits and
            // these two.
            html += "<td class=\"sep\"></td><td></td>";
        }
        html += "</tr>";
    }
    html += "<tr class=\"count\"><td>次</td>";
    for (int count : counts) {
        html += "<td>" + std::to_string(count) + "</td>";
    }
    return html + "<td class=\"sep\"></td><td></td></tr></table>";
}

// The time of day of a draw time written "YYYY-MM-DD HH:MM:SS": HH:MM.
std::string timeOfDay(const std::string& time) {
    // "2019-07-09 13:30:40" gives "13:30". Text without a space is shown whole.
    const size_t space = time.find(' ');
    return space == std::string::npos ? time : time.substr(space + 1, 5);
}

// Lists each draw it is given, in the order given; trendTable, by contrast, stops at kTrendRows.
std::string drawList(const std::vector<draws::DrawRecord>& draws) {
    std::string html = "<table><tr><th>期号</th><th>时间</th><th>开奖号码</th></tr>";
    for (const auto& draw : draws) {
        html += "<tr><td>" + text::escapeMarkup(draw.displayIssue()) + "</td><td>" +
                text::escapeMarkup(timeOfDay(draw.time)) + "</td><td>" + text::escapeMarkup(draw.result) +
                "</td></tr>";
    }
    return html + "</table>";
}

// Asks for the state (the body's data-state, beside the page) every data-poll-ms with the issue the
// body's data-issue names, and puts a newer draw's parts in place. A failed request is tried again at the
// next turn.
constexpr const char* kLiveScript = R"js((function () {
  var body = document.body;
  var every = Number(body.getAttribute('data-poll-ms'));
  function show(state) {
    if (!state || state.latest === body.getAttribute('data-issue') || typeof state.draw !== 'string') return;
    document.getElementById('draw').innerHTML = state.draw;
    document.getElementById('trend').innerHTML = state.trend;
    document.getElementById('today').innerHTML = state.today;
    document.getElementById('stats').innerHTML = state.stats;
    body.setAttribute('data-issue', state.latest);
  }
  function poll() {
    var since = encodeURIComponent(body.getAttribute('data-issue'));
    fetch(body.getAttribute('data-state') + '?since=' + since, {cache: 'no-store'})
      .then(function (answer) { return answer.ok ? answer.json() : null; })
      .then(show)
      .catch(function () {})
      .then(function () { setTimeout(poll, every); });
  }
  setTimeout(poll, every);
})();)js";

// The body's attributes the script reads: the issue shown, where the state is (relative to the page, so
// the page works under any prefix) and how often to ask.
std::string bodyAttributes(const draws::DrawPair& pair) {
    // Keeps what follows the last slash: a path such as /x/y gives "y". Without a slash, rfind
    // returns npos, and adding 1 wraps to 0, which keeps the whole name.
    const std::string_view stateName = kPanelStatePath.substr(kPanelStatePath.rfind('/') + 1);
    return " data-issue=\"" + text::escapeMarkup(pair.latest.issueNumber()) + "\" data-state=\"" +
           std::string(stateName) + "\" data-poll-ms=\"" + std::to_string(kPanelPollMs) + "\"";
}

} // namespace

// Each part is the inner content only, without the element that carries the id, because the script
// assigns it to innerHTML of an element already on the page. Text taken from the draws goes
// through escapeMarkup here and in the helpers, and a new field needs the same.
PanelParts panelParts(const draws::DrawPair& pair, const std::vector<draws::DrawRecord>& todayNewestFirst,
                      const draws::DrawStatistics& statistics, std::string_view lotteryName, bool madeUp) {
    PanelParts parts;
    // For made-up draws the fixed heading takes the place of the lottery's name, so the panel does
    // not present them under that name.
    parts.draw = "<h1>" + text::escapeMarkup(madeUp ? kMadeUpHeading : lotteryName) + " · 第" +
                 text::escapeMarkup(pair.latest.displayIssue()) + "期</h1><div class=\"latest\">" +
                 balls(pair.latest.result) + "</div><div class=\"next\">下一期 " +
                 text::escapeMarkup(pair.next.displayIssue()) + " 预计 " +
                 text::escapeMarkup(pair.next.time) + " 开奖</div>";
    // The same minimum as in trendTable, so the heading states the number of rows shown. With no
    // draws today it says 0, and the table holds just its header and a row of zero counts.
    parts.trend = "<h2>个位走势（最近" + std::to_string(std::min(todayNewestFirst.size(), kTrendRows)) +
                  "期）</h2>" + trendTable(todayNewestFirst);
    parts.today = "<h2>今日开奖（共" + std::to_string(todayNewestFirst.size()) + "期）</h2>" +
                  drawList(todayNewestFirst);
    parts.statistics = statisticsSection(statistics);
    return parts;
}

std::string panelPage(const draws::DrawPair& pair, const std::vector<draws::DrawRecord>& todayNewestFirst,
                      const draws::DrawStatistics& statistics, std::string_view lotteryName, bool madeUp) {
    // The first page and the later updates come from the same function, so an updated section has
    // the same markup as a freshly loaded one.
    const PanelParts parts = panelParts(pair, todayNewestFirst, statistics, lotteryName, madeUp);
    std::string html = "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" +
                       text::escapeMarkup(lotteryName) + " 开奖公告</title><style>";
    html += kStyle;
    // Comes after kStyle, so where two rules are equally specific, the statistics section's own
    // rule wins.
    html += statisticsStyle();
    html +=
        "</style></head><body" + bodyAttributes(pair) + "><header id=\"draw\">" + parts.draw + "</header>";
    // The ids on these sections and on the header above are the ones the script looks up; a
    // missing one would make its update throw partway through.
    html += "<section id=\"trend\">" + parts.trend + "</section>";
    html += "<section id=\"today\">" + parts.today + "</section>";
    html += "<section id=\"stats\">" + parts.statistics + "</section>";
    html += "<footer>开奖结果以官方公告为准。 <a href=\"https://www.cwl.gov.cn/\">中国福利彩票</a> · "
            "<a href=\"https://www.zhcw.com/\">中彩网</a></footer><script>";
    // Placed at the end of the body, so document.body and the sections exist when the script runs.
    html += kLiveScript;
    html += "</script></body></html>";
    return html;
}

// `latestIssue` has to be written the way bodyAttributes writes data-issue, that is as
// issueNumber(). The script compares the two as plain text, so another spelling of the same issue
// would look like a new draw.
std::string panelState(const std::string& latestIssue, const std::optional<PanelParts>& parts) {
    nlohmann::ordered_json state;
    state["latest"] = latestIssue;
    // Without parts only the issue is sent; the script finds no text under "draw" and leaves the
    // page alone. With parts all four go together, since the script replaces all four sections at
    // once.
    if (parts) {
        state["draw"] = parts->draw;
        state["trend"] = parts->trend;
        state["today"] = parts->today;
        // The key is "stats", after the element id, although the field is named statistics.
        state["stats"] = parts->statistics;
    }
    return jsonText(state);
}

} // namespace server
