/*
 * Turns a plan's type text into a configured forecaster, or into a null one when the text cannot
 * work. The text is compared as a whole with the fixed names, then read for its place in the draw,
 * and last searched for a bet keyword that picks the forecaster class. Keywords are matched as
 * substrings and some contain others, so the order of the tests is part of the grammar. A refusal
 * at any stage reaches the caller as a null pointer, not as an exception.
 */
#include "plans/plan_name_grammar.h"

#include "plans/front_middle_back_group_three_forecaster.h"
#include "plans/group_six_forecaster.h"
#include "plans/group_three_forecaster.h"
#include "plans/position_big_small_forecaster.h"
#include "plans/position_digits_forecaster.h"
#include "plans/position_odd_even_forecaster.h"
#include "plans/positional_compound_forecaster.h"
#include "plans/single_bets_forecaster.h"
#include "plans/sum_big_small_forecaster.h"
#include "plans/sum_odd_even_forecaster.h"
#include "plans/sure_digit_forecaster.h"
#include "text/number.h"
#include "text/split.h"
#include "text/utf8.h"

#include <array>

namespace plans {
namespace {

// One position can show ten different digits, 0 to 9, so a larger count could not be filled.
constexpr int32_t kMaxDistinctDigits = 10;

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Where the bet type looks in the draw.
struct Extent {
    int32_t position = 0;   // the single digit of the 单双, 大小 and 码 bets
    int32_t sliceStart = 0; // the run of the group, single and compound bets
    int32_t length = 0;     // N: digits in the run
};

// Compares the whole name, so a fixed name with more text around it falls through to the keyword
// reading.
std::unique_ptr<Forecaster> fixedForecaster(std::string_view name) {
    if (name == "五星独胆") {
        return std::make_unique<SureDigitForecaster>();
    }
    if (name == "前中后组三复式") {
        return std::make_unique<FrontMiddleBackGroupThreeForecaster>();
    }
    if (name == "五星和值单双") {
        return std::make_unique<SumOddEvenForecaster>();
    }
    if (name == "五星和值大小") {
        return std::make_unique<SumBigSmallForecaster>();
    }
    return nullptr;
}

// Orientation and extent; false when the name names no usable part of the draw.
bool readExtent(std::string_view name, Extent& extent) {
    const bool front = contains(name, "前");
    if (front || contains(name, "后")) {
        // The numeral is taken by place, as the second character, not by where 前 or 后 stands. A
        // character that is no numeral gives -1 and 零 gives 0, so the one lower bound refuses
        // both.
        const int32_t n = numeralValue(text::utf8Mid(name, 1, 1));
        if (n < 1 || n > kDrawDigitCount) {
            return false;
        }
        // The sign carries the end that is counted from: 前三 gives position 3 and slice start 1, 后三
        // gives position -3 and slice start -1, both with length 3.
        extent = front ? Extent{n, 1, n} : Extent{-n, -1, n};
        return true;
    }
    if (contains(name, "五星")) {
        extent = Extent{1, 1, kDrawDigitCount};
        return true;
    }
    return false;
}

// The text between the end of `keyword` and the first 注 after it; false without such a 注.
bool textBeforeBetMark(std::string_view name, std::string_view keyword, std::string_view& between) {
    // The name must contain the keyword, since the result of find is used unchecked;
    // configuredForecaster tests for it before calling. The text handed back is a view into name
    // and lives no longer than it.
    const size_t from = name.find(keyword) + keyword.size();
    const size_t mark = name.find("注", from);
    if (mark == std::string_view::npos) {
        return false;
    }
    between = name.substr(from, mark - from);
    return true;
}

std::unique_ptr<Forecaster> positionDigits(std::string_view name, const Extent& extent,
                                           std::string_view planName) {
    const size_t characters = text::utf8Length(name);
    // The count is the last character but one: 后一五码 has four characters, so index 2 gives 五, which
    // is 5. The length test keeps the unsigned subtraction from wrapping.
    const int32_t count = characters < 2 ? -1 : numeralValue(text::utf8Mid(name, characters - 2, 1));
    if (count < 1 || count > kMaxDistinctDigits) {
        return nullptr;
    }
    auto forecaster = std::make_unique<PositionDigitsForecaster>();
    forecaster->configure(extent.position, count, std::string(planName));
    return forecaster;
}

std::unique_ptr<Forecaster> singleBets(std::string_view name, const Extent& extent,
                                       std::string_view planName) {
    std::string_view countText;
    if (!textBeforeBetMark(name, "单式", countText)) {
        return nullptr;
    }
    const int32_t count = text::textToInt(countText);
    // The upper bound depends on the run's length, so a count accepted for three digits may be
    // refused for two.
    if (count < 1 || count > SingleBetsForecaster::maxNumberCount(extent.length)) {
        return nullptr;
    }
    auto forecaster = std::make_unique<SingleBetsForecaster>();
    forecaster->configure(extent.sliceStart, extent.length, count, std::string(planName));
    return forecaster;
}

std::unique_ptr<Forecaster> positionalCompound(std::string_view name, const Extent& extent,
                                               std::string_view planName) {
    std::string_view pattern;
    if (!textBeforeBetMark(name, "复式", pattern)) {
        return nullptr;
    }
    auto forecaster = std::make_unique<PositionalCompoundForecaster>();
    // The pattern is parsed by configure, so the checks can only come after it and read the parsed
    // counts back. The extent supplies just the end of the draw; how many positions are covered
    // comes from the pattern.
    forecaster->configure(extent.sliceStart, pattern, std::string(planName));
    const auto positions = static_cast<int32_t>(forecaster->digitCounts().size());
    if (positions < 1 || positions > kDrawDigitCount) {
        return nullptr;
    }
    for (const int32_t count : forecaster->digitCounts()) {
        if (count < 1 || count > kMaxDistinctDigits) {
            return nullptr;
        }
    }
    return forecaster;
}

std::unique_ptr<Forecaster> configuredForecaster(std::string_view name, const Extent& extent,
                                                 std::string_view planName) {
    // The first matching keyword wins, and a name that matches none ends in the null return at the
    // bottom.
    if (contains(name, "单双")) {
        auto forecaster = std::make_unique<PositionOddEvenForecaster>();
        forecaster->configure(extent.position, std::string(planName));
        return forecaster;
    }
    if (contains(name, "大小")) {
        auto forecaster = std::make_unique<PositionBigSmallForecaster>();
        forecaster->configure(extent.position, std::string(planName));
        return forecaster;
    }
    if (contains(name, "码")) {
        return positionDigits(name, extent, planName);
    }
    if (contains(name, "组六复式")) {
        auto forecaster = std::make_unique<GroupSixForecaster>();
        forecaster->configure(extent.sliceStart, extent.length, std::string(planName));
        return forecaster;
    }
    if (contains(name, "组三复式")) {
        auto forecaster = std::make_unique<GroupThreeForecaster>();
        forecaster->configure(extent.sliceStart, extent.length, std::string(planName));
        return forecaster;
    }
    if (contains(name, "单式")) {
        return singleBets(name, extent, planName);
    }
    // Must stay behind the two group tests: 组六复式 and 组三复式 also contain 复式 and would be taken for
    // positional patterns here.
    if (contains(name, "复式")) {
        return positionalCompound(name, extent, planName);
    }
    return nullptr;
}

} // namespace

int32_t numeralValue(std::string_view character) {
    static constexpr std::array<std::string_view, 11> kNumerals = {"零", "一", "二", "三", "四", "五",
                                                                   "六", "七", "八", "九", "十"};
    // A numeral's index in the table is its value, so the order of the entries matters. Only these
    // characters match: 五 gives 5, an ASCII 5 gives -1.
    for (size_t value = 0; value < kNumerals.size(); ++value) {
        if (character == kNumerals[value]) {
            return static_cast<int32_t>(value);
        }
    }
    return -1;
}

PlanNameReading readPlanName(std::string_view typeText, std::string_view planName) {
    if (typeText.empty()) {
        return {};
    }
    // Has to run before the extent is read: 五星和值单双 would otherwise pass as 五星 and then match 单双,
    // giving an odd-even bet on position 1 in place of the sum.
    if (auto fixed = fixedForecaster(typeText)) {
        return {std::move(fixed), true};
    }
    Extent extent;
    if (!readExtent(typeText, extent)) {
        return {};
    }
    return {configuredForecaster(typeText, extent, planName), false};
}

} // namespace plans
