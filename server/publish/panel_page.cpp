#include "server/publish/panel_page.h"

#include "net/cipher.h"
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

// The client's panel column (259 px, a mouse) sets the sizes below; a phone (a coarse pointer: a
// finger) gets larger text and marks, and a wide window (a desktop browser) a column of readable width.
// The client's engine honours no viewport meta, so only a browser that does lays the page out at the
// phone's own width. Colours are variables so that the dark scheme only changes them.
constexpr const char* kStyle = R"css(
:root{color-scheme:light dark;--text:13px;--cell:12px;--small:11px;--h1:16px;--h2:14px;--ball:24px;
 --mark:14px;--pad:1px 2px;--page:#fff8f0;--paper:#fff;--ink:#333;--muted:#666;--faint:#777;--line:#f0d8c8;
 --head:#fbe9dd;--sep:#d8a080;--red:#d8262f;--deep:#b3141c;--big:#d8262f;--small-ink:#1565c0;
 --shade1:#fde3cc;--shade2:#f6a870}
@media (pointer:coarse){:root{--text:16px;--cell:14px;--small:14px;--h1:18px;--h2:16px;--ball:32px;
 --mark:22px;--pad:3px 4px}}
@media (min-width:760px){:root{--text:15px;--cell:14px;--small:13px;--h1:20px;--h2:17px;--ball:32px;
 --mark:20px;--pad:2px 4px;--frame:#f1e4d8}}
@media (prefers-color-scheme:dark){:root{--page:#1d1817;--paper:#272120;--ink:#e8e0dc;--muted:#b4aaa6;
 --faint:#a39995;--line:#4b3834;--head:#3a2a27;--sep:#8c5c48;--deep:#ff8f85;--big:#ff7b73;
 --small-ink:#82b4ff;--shade1:#4f3223;--shade2:#8e4c26;--frame:#141110}}
body{margin:0;font:var(--text)/1.5 "Noto Sans CJK SC","Microsoft YaHei",sans-serif;color:var(--ink);
 background:var(--page)}
header{background:linear-gradient(#d8262f,#b3141c);color:#fff;padding:10px 12px}
h1{font-size:var(--h1);margin:0}
.latest{display:flex;flex-wrap:wrap;align-items:center;gap:6px;margin-top:6px}
.ball{flex:none;display:inline-block;width:var(--ball);height:var(--ball);line-height:var(--ball);
 border-radius:50%;text-align:center;background:#fff;color:#c8161e;font-weight:bold}
.next{font-size:var(--cell);opacity:.9}
section{padding:6px 8px}
h2{font-size:var(--h2);margin:4px 0;color:var(--deep)}
.wide{overflow-x:auto}
table{border-collapse:collapse;width:100%;background:var(--paper)}
th,td{border:1px solid var(--line);text-align:center;padding:var(--pad);font-size:var(--cell)}
th{background:var(--head)}
td.hit b{display:inline-block;width:var(--mark);height:var(--mark);line-height:var(--mark);
 border-radius:50%;background:var(--red);color:#fff;vertical-align:middle}
td.sep,th.sep{border-left:2px solid var(--sep)}
table.trend td{width:var(--mark);height:calc(var(--mark) + 2px);padding:0}
td.big{color:var(--big)}
td.small{color:var(--small-ink)}
tr.count td{background:var(--head);font-weight:bold}
footer{padding:6px 12px 12px;font-size:var(--cell)}
a{color:var(--deep)}
@media (min-width:760px){html{background:var(--frame)}body{max-width:720px;margin:0 auto}}
)css";

// The tab's icon, inside the page as everything else: a red ball.
constexpr std::string_view kIconSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 32 32'><circle cx='16' cy='16' r='15' "
    "fill='#d8262f'/><circle cx='16' cy='16' r='8' fill='#fff'/><circle cx='16' cy='16' r='4' "
    "fill='#d8262f'/></svg>";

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
    const size_t rows = std::min(draws.size(), kTrendRows);
    std::array<int, 10> counts{};
    std::string html = "<div class=\"wide\"><table class=\"trend\"><tr><th>期</th>";
    for (int digit = 0; digit < 10; ++digit) {
        html += "<th>" + std::to_string(digit) + "</th>";
    }
    html += "<th class=\"sep\">大小</th><th>单双</th></tr>";
    for (size_t row = 0; row < rows; ++row) {
        const auto& draw = draws[row];
        const int drawn = digitAt(draw, kLastPosition);
        html += "<tr><td>" + text::escapeMarkup(draw.sequence) + "</td>";
        for (int digit = 0; digit < 10; ++digit) {
            html +=
                digit == drawn ? "<td class=\"hit\"><b>" + std::to_string(digit) + "</b></td>" : "<td></td>";
        }
        if (drawn >= 0) {
            ++counts[size_t(drawn)];
            html += std::string("<td class=\"sep ") + (drawn > 4 ? "big\">大" : "small\">小") + "</td><td>" +
                    (drawn % 2 == 0 ? "双" : "单") + "</td>";
        } else {
            html += "<td class=\"sep\"></td><td></td>";
        }
        html += "</tr>";
    }
    html += "<tr class=\"count\"><td>次</td>";
    for (int count : counts) {
        html += "<td>" + std::to_string(count) + "</td>";
    }
    return html + "<td class=\"sep\"></td><td></td></tr></table></div>";
}

// The time of day of a draw time written "YYYY-MM-DD HH:MM:SS": HH:MM.
std::string timeOfDay(const std::string& time) {
    // "2019-07-09 13:30:40" gives "13:30". Text without a space is shown whole.
    const size_t space = time.find(' ');
    return space == std::string::npos ? time : time.substr(space + 1, 5);
}

TodayRow todayRow(const draws::DrawRecord& draw) {
    return {draw.issueNumber(), "<tr><td>" + text::escapeMarkup(draw.displayIssue()) + "</td><td>" +
                                    text::escapeMarkup(timeOfDay(draw.time)) + "</td><td>" +
                                    text::escapeMarkup(draw.result) + "</td></tr>"};
}

std::string drawList(const std::vector<TodayRow>& rows) {
    std::string html = "<div class=\"wide\"><table><tr><th>期号</th><th>时间</th><th>开奖号码</th></tr>";
    for (const auto& row : rows) {
        html += row.markup;
    }
    return html + "</table></div>";
}

// Asks for the state (the body's data-state, beside the page) every data-poll-ms with the issue the
// body's data-issue names, and puts a newer draw's parts in place: today's list gains the rows above
// the draw it shows (or comes whole on a new day), the other parts are replaced. A failed request is
// tried again at the next turn; rows that cannot be placed make the next request ask for everything.
constexpr const char* kLiveScript = R"js((function () {
  var body = document.body;
  var every = Number(body.getAttribute('data-poll-ms'));
  function part(id) { return document.getElementById(id); }
  function showToday(state) {
    var today = part('today');
    if (typeof state.today === 'string') {
      today.innerHTML = state.today;
      return true;
    }
    var heading = today.querySelector('h2');
    var titles = today.querySelector('tr');
    if (typeof state.todayAdded !== 'string' || !heading || !titles) return false;
    titles.insertAdjacentHTML('afterend', state.todayAdded);
    heading.textContent = state.todayHeading;
    return true;
  }
  function show(state) {
    if (!state || state.latest === body.getAttribute('data-issue') || typeof state.draw !== 'string') return;
    part('draw').innerHTML = state.draw;
    part('trend').innerHTML = state.trend;
    part('stats').innerHTML = state.stats;
    body.setAttribute('data-issue', showToday(state) ? state.latest : '');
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
std::string bodyAttributes(const draws::DrawPair& pair, int pollMs) {
    const std::string_view stateName = kPanelStatePath.substr(kPanelStatePath.rfind('/') + 1);
    return " data-issue=\"" + text::escapeMarkup(pair.latest.issueNumber()) + "\" data-state=\"" +
           std::string(stateName) + "\" data-poll-ms=\"" + std::to_string(pollMs) + "\"";
}

// What a phone's browser needs to lay the page out at its own width, and the tab's icon.
std::string headExtras() {
    return "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
           "<meta name=\"theme-color\" content=\"#b3141c\"><link rel=\"icon\" href=\"data:image/svg+xml," +
           net::urlEscape(kIconSvg) + "\">";
}

} // namespace

PanelParts panelParts(const draws::DrawPair& pair, const std::vector<draws::DrawRecord>& todayNewestFirst,
                      const draws::DrawStatistics& statistics, std::string_view lotteryName, bool madeUp) {
    PanelParts parts;
    parts.draw = "<h1>" + text::escapeMarkup(madeUp ? kMadeUpHeading : lotteryName) + " · 第" +
                 text::escapeMarkup(pair.latest.displayIssue()) + "期</h1><div class=\"latest\">" +
                 balls(pair.latest.result) + "</div><div class=\"next\">下一期 " +
                 text::escapeMarkup(pair.next.displayIssue()) + " 预计 " +
                 text::escapeMarkup(pair.next.time) + " 开奖</div>";
    parts.trend = "<h2>个位走势（最近" + std::to_string(std::min(todayNewestFirst.size(), kTrendRows)) +
                  "期）</h2>" + trendTable(todayNewestFirst);
    parts.todayHeading = "今日开奖（共" + std::to_string(todayNewestFirst.size()) + "期）";
    for (const auto& draw : todayNewestFirst) {
        parts.todayRows.push_back(todayRow(draw));
    }
    parts.today = "<h2>" + parts.todayHeading + "</h2>" + drawList(parts.todayRows);
    parts.statistics = statisticsSection(statistics);
    return parts;
}

std::string panelPage(const draws::DrawPair& pair, const std::vector<draws::DrawRecord>& todayNewestFirst,
                      const draws::DrawStatistics& statistics, std::string_view lotteryName, bool madeUp,
                      int pollMs) {
    const PanelParts parts = panelParts(pair, todayNewestFirst, statistics, lotteryName, madeUp);
    std::string html = "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">" + headExtras() +
                       "<title>" + text::escapeMarkup(lotteryName) + " 开奖公告</title><style>";
    html += kStyle;
    html += statisticsStyle();
    html += "</style></head><body" + bodyAttributes(pair, pollMs) + "><header id=\"draw\">" + parts.draw +
            "</header>";
    html += "<section id=\"trend\">" + parts.trend + "</section>";
    html += "<section id=\"today\">" + parts.today + "</section>";
    html += "<section id=\"stats\">" + parts.statistics + "</section>";
    html += "<footer>开奖结果以官方公告为准。 <a href=\"https://www.cwl.gov.cn/\">中国福利彩票</a> · "
            "<a href=\"https://www.zhcw.com/\">中彩网</a></footer><script>";
    html += kLiveScript;
    html += "</script></body></html>";
    return html;
}

std::string panelState(const std::string& latestIssue, const std::optional<PanelParts>& parts,
                       const std::optional<std::string>& shownIssue) {
    nlohmann::ordered_json state;
    state["latest"] = latestIssue;
    if (!parts) {
        return jsonText(state);
    }
    state["draw"] = parts->draw;
    state["trend"] = parts->trend;
    const auto& rows = parts->todayRows;
    const auto shown = std::find_if(rows.begin(), rows.end(), [&](const TodayRow& row) {
        return shownIssue && row.issue == *shownIssue;
    });
    if (shown == rows.end()) {
        state["today"] = parts->today;
    } else {
        std::string added;
        for (auto row = rows.begin(); row != shown; ++row) {
            added += row->markup;
        }
        state["todayHeading"] = parts->todayHeading;
        state["todayAdded"] = added;
    }
    state["stats"] = parts->statistics;
    return jsonText(state);
}

} // namespace server
