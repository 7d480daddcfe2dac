/*
 * Draws each plan's cumulative hit rate against the rate random draws would give, with its 95 %
 * range, as one SVG picture of fixed size. plotSvg divides the area into a grid with a cell for
 * each plan and adds the title, legend and axis names. For each cell, panel turns the plan's
 * settled rows into running sums, chooses the axes from them and then samples the sums into paths.
 * Rates stay fractions between 0 and 1 throughout and become percentages only for the tick labels.
 */
#include "tools/plan-backtest/plot.h"

#include "text/markup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace backtest {
namespace {

// The SVG header in plotSvg repeats this size as literal numbers, and the rotation of the vertical
// axis name uses half the height, so a change here has to be made there as well.
constexpr double kWidth = 800;
constexpr double kHeight = 500;
constexpr double kBandZ = 1.96; // the two-sided 95 % range of the normal law
// The range of the rates is chosen over the rows from this share on: the first few rows swing wide.
constexpr double kSettledShare = 0.1;

// Goes into a double-quoted attribute as it stands, so it must not contain a double quote.
constexpr const char* kFont = "Noto Sans CJK SC, Noto Sans SC, Microsoft YaHei, sans-serif";
constexpr const char* kHitColour = "#08519c";
constexpr const char* kExpectedColour = "#525252";
constexpr const char* kBandColour = "#9ecae1";

// In SVG pixels, where y grows downwards, so bottom() is the larger y.
struct Box {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// Where a value lands on an axis: [lo, hi] onto [from, to] pixels.
struct Axis {
    // lo and hi must differ, or at() divides by zero. from may exceed to, which turns the axis
    // over: with [0.2, 0.4] onto 300 to 100, the value 0.3 lands at 200. Values outside the range
    // are not clamped and land outside the pixels.
    double lo = 0;
    double hi = 1;
    double from = 0;
    double to = 1;
    double at(double value) const { return from + (value - lo) / (hi - lo) * (to - from); }
};

// Fractions of the rows so far. halfBand is the distance from expected to either edge of the band.
struct Running {
    double hitRate = 0;
    double expected = 0;
    double halfBand = 0;
};

// The running rates after each number of rows, from sums over the rows before.
class RunningRates {
public:
    // Each vector holds one entry more than there are rows, starting with 0, so entry n is the sum
    // over the first n rows and after() needs no loop. Rows hit, miss, hit with chance 0.5 each
    // give hits 0, 1, 1, 2, expected 0, 0.5, 1, 1.5 and variance 0, 0.25, 0.5, 0.75.
    explicit RunningRates(const std::vector<RowOutcome>& rows) {
        hits_.assign(1, 0);
        expected_.assign(1, 0);
        variance_.assign(1, 0);
        for (const RowOutcome& row : rows) {
            hits_.push_back(hits_.back() + (row.hit ? 1 : 0));
            expected_.push_back(expected_.back() + row.chance);
            // A row that hits with chance p has variance p(1 - p), and for independent rows the
            // variances add up, even when the chances differ.
            variance_.push_back(variance_.back() + row.chance * (1 - row.chance));
        }
    }
    size_t rows() const { return hits_.size() - 1; }
    // After the first `count` rows, count >= 1.
    Running after(size_t count) const {
        const auto n = static_cast<double>(count);
        // The root gives the deviation of the number of hits, and dividing by n turns it into that
        // of the rate. For 100 rows with chance 0.5 the variance is 25 and the half band 1.96 * 5
        // / 100 = 0.098.
        return {hits_[count] / n, expected_[count] / n, kBandZ * std::sqrt(variance_[count]) / n};
    }

private:
    std::vector<double> hits_;
    std::vector<double> expected_;
    std::vector<double> variance_;
};

std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

// A text element around markup already escaped.
std::string textMarkup(double x, double y, double size, std::string_view anchor, std::string_view markup,
                       std::string_view extra = "") {
    // Neither the markup nor `extra` is escaped here. `extra` holds further attributes and has to
    // begin with a blank.
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + number(size) +
           "\" text-anchor=\"" + std::string(anchor) + "\"" + std::string(extra) + ">" + std::string(markup) +
           "</text>\n";
}

std::string textAt(double x, double y, double size, std::string_view anchor, std::string_view content,
                   std::string_view extra = "") {
    // Plain text such as a plan's name has to go through here, so that characters like < and &
    // don't break the document.
    return textMarkup(x, y, size, anchor, text::escapeMarkup(content), extra);
}

std::string line(double x1, double y1, double x2, double y2, std::string_view style) {
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" +
           number(y2) + "\" " + std::string(style) + "/>\n";
}

// At most `most` round values (1, 2 or 5 times a power of ten apart) between lo and hi.
std::vector<double> niceTicks(double lo, double hi, int most) {
    // The lower limit keeps the logarithm below defined when lo and hi are equal.
    const double span = std::max(hi - lo, 1e-9);
    // Starts from the power of ten at or below the ideal spacing and widens it until the steps
    // fit. For 0 to 37 with most = 8 the ideal is 4.6, so step starts at 1; factors 1 and 2 give
    // 37 and 18.5 steps, and 5 gives 7.4, so the ticks are 0, 5, up to 35. Factor 10 fits in any
    // case.
    double step = std::pow(10, std::floor(std::log10(span / most)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (span / (step * factor) <= most) {
            step *= factor;
            break;
        }
    }
    std::vector<double> ticks;
    // Begins at the first multiple of step not below lo. The small slack at the end keeps a last
    // tick that repeated adding has pushed just past hi.
    for (double tick = std::ceil(lo / step) * step; tick <= hi + step * 1e-9; tick += step) {
        // Rounding can leave a tiny remainder where zero is meant, which would otherwise be
        // labelled as such or as -0.
        ticks.push_back(std::fabs(tick) < step * 1e-9 ? 0 : tick);
    }
    return ticks;
}

std::string tickText(double value) {
    char buffer[32];
    // Rounding to three decimals removes the noise of repeated adding, and %g drops trailing
    // zeros: 12.5 stays "12.5" and 20.0 becomes "20".
    std::snprintf(buffer, sizeof buffer, "%g", std::round(value * 1000) / 1000);
    return buffer;
}

// The rates' range over the settled part of the rows, with a margin, within 0..1.
Axis rateAxis(const RunningRates& rates, const Box& box) {
    const size_t rows = rates.rows();
    // Starts inside out, so the first rate looked at replaces both ends. This needs at least one
    // row, which panel makes sure of.
    double lo = 1;
    double hi = 0;
    // With 200 rows the range is taken from row 20 on; with 5 the share rounds down to 0 and is
    // raised to 1, because after() can't take 0.
    for (size_t count = std::max<size_t>(1, static_cast<size_t>(kSettledShare * static_cast<double>(rows)));
         count <= rows; ++count) {
        const Running at = rates.after(count);
        lo = std::min({lo, at.hitRate, at.expected - at.halfBand});
        hi = std::max({hi, at.hitRate, at.expected + at.halfBand});
    }
    // A tenth of the range, but at least half a percentage point, so that the axis keeps some
    // height even when the rates don't vary.
    const double margin = std::max((hi - lo) * 0.1, 0.005);
    // The low end maps to the bottom of the box, since y grows downwards, so higher rates are
    // drawn higher up.
    return {std::max(0.0, lo - margin), std::min(1.0, hi + margin), box.bottom(), box.top};
}

// The paths of one panel, sampled once a pixel column.
std::string panelPaths(const RunningRates& rates, const Axis& x, const Axis& y, const std::string& clip) {
    const size_t rows = rates.rows();
    // Whichever is fewer, rows or pixel columns, and at least 1: 5000 rows across 700 pixels take
    // 700 steps, so 701 points.
    const auto samples =
        static_cast<size_t>(std::max(1.0, std::min<double>(static_cast<double>(rows), x.to - x.from)));
    std::string hitPath;
    std::string expectedPath;
    std::string upper;
    std::string lower;
    for (size_t i = 0; i <= samples; ++i) {
        // Spreads the samples evenly over the rows. The first would be row 0 and is raised to 1,
        // so with 3 rows the counts are 1, 1, 2, 3 and the last sample always falls on the last
        // row.
        const auto count = std::max<size_t>(
            1, static_cast<size_t>(std::llround(static_cast<double>(i) / static_cast<double>(samples) *
                                                static_cast<double>(rows))));
        const Running at = rates.after(count);
        const std::string px = number(x.at(static_cast<double>(count)));
        const char* move = i == 0 ? "M" : "L";
        hitPath.append(move).append(px).append(",").append(number(y.at(at.hitRate))).append(" ");
        expectedPath.append(move).append(px).append(",").append(number(y.at(at.expected))).append(" ");
        upper.append(move).append(px).append(",").append(number(y.at(at.expected + at.halfBand))).append(" ");
        // Points are put in front, so the lower edge runs from right to left. Following the upper
        // edge, it carries the outline back to the start, where Z closes it into one area;
        // appended in the usual order, the edges would cross.
        lower.insert(0, "L" + px + "," + number(y.at(at.expected - at.halfBand)) + " ");
    }
    // The early rows had no say in the range of the axis and can lie outside it; the clip cuts
    // them off at the frame.
    const std::string clipped = " clip-path=\"url(#" + clip + ")\"";
    return "<path class=\"band\" d=\"" + upper + lower + "Z\" fill=\"" + kBandColour +
           "\" fill-opacity=\"0.6\"" + clipped + "/>\n" + "<path class=\"expected\" d=\"" + expectedPath +
           "\" fill=\"none\" stroke=\"" + kExpectedColour +
           "\" stroke-width=\"1.2\" stroke-dasharray=\"5 3\"" + clipped + "/>\n" +
           "<path class=\"hit-rate\" d=\"" + hitPath + "\" fill=\"none\" stroke=\"" + kHitColour +
           "\" stroke-width=\"1.6\"" + clipped + "/>\n";
}

std::string_view verdictColour(Verdict verdict) {
    // Above and below chance share one colour; the verdict's words tell them apart.
    return verdict == Verdict::Consistent ? "#2f6f3e" : "#c0392b";
}

// One plan's panel inside its cell: its name and verdict (the summary's, after Holm's adjustment),
// frame, grid and ticks, then the three paths.
std::string panel(const PlanTally& plan, Verdict verdict, const Box& cell, size_t index, double fontSize) {
    // The margins grow with the font, to leave room for the title and tick labels. At size 13 they
    // are 54.6 on the left, 28.6 at the top, 15.6 on the right and 23.4 at the bottom.
    const Box box{cell.left + 4.2 * fontSize, cell.top + 2.2 * fontSize, cell.width - 5.4 * fontSize,
                  cell.height - 4.0 * fontSize};
    std::string out = "<g class=\"plan\">\n";
    const double titleY = cell.top + 1.3 * fontSize;
    out += textAt(cell.left + 0.6 * fontSize, titleY, fontSize * 1.1, "start", plan.name(),
                  " font-weight=\"bold\"");
    out += textAt(box.right(), titleY, fontSize * 1.1, "end", verdictText(verdict),
                  " font-weight=\"bold\" fill=\"" + std::string(verdictColour(verdict)) + "\"");
    out += "<rect x=\"" + number(box.left) + "\" y=\"" + number(box.top) + "\" width=\"" + number(box.width) +
           "\" height=\"" + number(box.height) + "\" fill=\"white\" stroke=\"#bdbdbd\"/>\n";
    const RunningRates rates(plan.outcomes());
    // Without settled rows both axes would be meaningless and the x axis would have no length to
    // divide by, so the panel ends with a message and closes its group here.
    if (rates.rows() == 0) {
        return out +
               textAt(box.left + box.width / 2, box.top + box.height / 2, fontSize, "middle",
                      "没有已结算的期") +
               "</g>\n";
    }
    const Axis y = rateAxis(rates, box);
    const Axis x{0, static_cast<double>(rates.rows()), box.left, box.right()};
    // Ticks are chosen in percent, so that the labels are round, and divided by 100 again to be
    // placed on the axis. The font size also tells a single large panel from one in a grid, which
    // has room for fewer ticks.
    for (const double tick : niceTicks(y.lo * 100, y.hi * 100, fontSize > 11 ? 8 : 4)) {
        const double py = y.at(tick / 100);
        out += line(box.left, py, box.right(), py, "stroke=\"#eeeeee\"");
        out += textAt(box.left - 0.3 * fontSize, py + 0.35 * fontSize, fontSize, "end", tickText(tick) + "%");
    }
    for (const double tick : niceTicks(0, x.hi, fontSize > 11 ? 8 : 3)) {
        out += line(x.at(tick), box.bottom(), x.at(tick), box.bottom() + 3, "stroke=\"#737373\"");
        out += textAt(x.at(tick), box.bottom() + 1.3 * fontSize, fontSize, "middle", tickText(tick));
    }
    // Ids are shared by the whole SVG document, so each panel needs its own; otherwise panels
    // would be clipped to another one's frame.
    const std::string clip = "panel" + std::to_string(index);
    out += "<clipPath id=\"" + clip + "\"><rect x=\"" + number(box.left) + "\" y=\"" + number(box.top) +
           "\" width=\"" + number(box.width) + "\" height=\"" + number(box.height) + "\"/></clipPath>\n";
    return out + panelPaths(rates, x, y, clip) + "</g>\n";
}

// Above the panels: what the three marks are.
std::string legend(double y) {
    // y is the baseline of the text, and the sample lines sit 4 pixels above it, near the middle
    // of the characters. The offsets are fixed to the widths of these labels, so a longer label
    // needs a larger step after it.
    std::string out = "<g class=\"legend\" font-size=\"13\">\n";
    double x = 170;
    out += line(x, y - 4, x + 28, y - 4, "stroke=\"" + std::string(kHitColour) + "\" stroke-width=\"2\"");
    out += textAt(x + 34, y, 13, "start", "实际中奖率");
    x += 140;
    out +=
        line(x, y - 4, x + 28, y - 4,
             "stroke=\"" + std::string(kExpectedColour) + "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\"");
    out += textAt(x + 34, y, 13, "start", "随机开奖的理论中奖率");
    x += 200;
    out += "<rect x=\"" + number(x) + "\" y=\"" + number(y - 11) + "\" width=\"28\" height=\"12\" fill=\"" +
           kBandColour + "\" fill-opacity=\"0.6\"/>\n";
    out += textAt(x + 34, y, 13, "start", "随机开奖的 95% 区间");
    return out + "</g>\n";
}

} // namespace

std::string plotSvg(const Summary& summary) {
    // Counted as at least one, so that a summary without plans still gives a grid and no division
    // by zero.
    const size_t plans = std::max<size_t>(1, summary.plans.size());
    const size_t columns = plans == 1 ? 1 : plans <= 4 ? 2 : plans <= 9 ? 3 : 4;
    // Rounds up, so a partly filled last row gets its space: 11 plans take 4 columns and 3 rows, 5
    // plans take 3 columns and 2 rows.
    const size_t gridRows = (plans + columns - 1) / columns;
    const double fontSize = plans == 1 ? 13 : 10;
    // Leaves 66 pixels above for the title and legend and 30 below for the name of the horizontal
    // axis, which gives a grid of 768 by 404.
    const Box grid{24, 66, kWidth - 32, kHeight - 66 - 30};

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"500\" "
                      "viewBox=\"0 0 800 500\" font-family=\"" +
                      std::string(kFont) + "\">\n<rect width=\"800\" height=\"500\" fill=\"#fafafa\"/>\n";
    out += textAt(kWidth / 2, 26, 17, "middle",
                  "计划的实际中奖率与随机开奖的理论中奖率（" + std::to_string(summary.draws) +
                      " 期开奖，公式期数 " +
                      std::to_string(summary.plans.empty() ? 0 : summary.plans.front().window()) + "）",
                  " font-weight=\"bold\"");
    out += legend(50);
    // Asked for once for the whole summary, because the adjustment depends on how many plans are
    // compared. Entry i must belong to plan i.
    const std::vector<Verdict> verdicts = summary.verdicts();
    for (size_t i = 0; i < summary.plans.size(); ++i) {
        const size_t column = i % columns;
        const size_t row = i / columns;
        const Box cell{grid.left + static_cast<double>(column) * grid.width / static_cast<double>(columns),
                       grid.top + static_cast<double>(row) * grid.height / static_cast<double>(gridRows),
                       grid.width / static_cast<double>(columns),
                       grid.height / static_cast<double>(gridRows)};
        out += panel(summary.plans[i], verdicts[i], cell, i, fontSize);
    }
    out += textAt(kWidth / 2, kHeight - 10, 13, "middle", "已结算的计划期数（中或挂）");
    // The rotation is about the text's own anchor point, so the name turns in place and reads
    // upwards.
    out += textAt(14, kHeight / 2, 13, "middle", "中奖率", " transform=\"rotate(-90 14 250)\"");
    return out + "</svg>\n";
}

} // namespace backtest
