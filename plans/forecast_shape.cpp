#include "plans/forecast_shape.h"

#include "plans/bet_texts.h"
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

#include <bit>
#include <typeinfo>
#include <vector>

namespace plans {
namespace {

constexpr int32_t kDecimalDigits = 10;
constexpr int32_t kLargestSum = 9 * kDrawDigitCount;

using TwoTexts = std::array<std::string_view, 2>;
constexpr TwoTexts kOddEvenTexts{kOdd, kEven};
constexpr TwoTexts kBigSmallTexts{kSmall, kBig};

int64_t powerOf(int64_t base, int32_t exponent) {
    int64_t value = 1;
    for (int32_t i = 0; i < exponent; ++i) {
        value *= base;
    }
    return value;
}

// n (n - 1) ... (n - k + 1): the ways to fill k places with different items out of n; 0 when k > n.
int64_t arrangements(int64_t n, int32_t k) {
    int64_t value = 1;
    for (int32_t i = 0; i < k; ++i) {
        value *= std::max<int64_t>(n - i, 0);
    }
    return value;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The different decimal digits in a text: what a plain search for a one-digit text can find in it.
int32_t differentDigits(std::string_view text) {
    uint32_t seen = 0;
    for (const char c : text) {
        if (isDigit(c)) {
            seen |= 1u << (c - '0');
        }
    }
    return std::popcount(seen);
}

// The different runs of k digits in a text: what a plain search for a k-digit text can find in it.
int32_t differentNumbers(std::string_view text, int32_t digitsPerNumber) {
    const auto limit = static_cast<int32_t>(powerOf(kDecimalDigits, digitsPerNumber));
    std::vector<uint8_t> seen(static_cast<size_t>(limit), 0);
    int32_t found = 0;
    int32_t run = 0;
    int32_t value = 0; // the last k digits of the current run
    for (const char c : text) {
        if (!isDigit(c)) {
            run = 0;
            value = 0;
            continue;
        }
        value = (value * kDecimalDigits + (c - '0')) % limit;
        if (++run >= digitsPerNumber && !seen[static_cast<size_t>(value)]) {
            seen[static_cast<size_t>(value)] = 1;
            ++found;
        }
    }
    return found;
}

int32_t textChoice(std::string_view forecast, const TwoTexts& texts) {
    return forecast == texts[0] ? 1 : forecast == texts[1] ? 2 : 0;
}

ForecastShape never() {
    return {BetRule::Never, 0, {}};
}

ForecastShape shapeOfPositionBet(BetRule rule, int32_t position, int32_t count) {
    return digitIndex(position) < 0 ? never() : ForecastShape{rule, 1, {count}};
}

// A bet on a run of digits that must lie wholly within the five.
ForecastShape shapeOfRun(BetRule rule, int32_t sliceStart, int32_t length,
                         std::array<int32_t, kDrawDigitCount> counts) {
    const bool whole =
        length >= 0 && length <= kDrawDigitCount && digitRange(sliceStart, length).size() == length;
    return whole ? ForecastShape{rule, length, counts} : never();
}

ForecastShape shapeOfCompound(const PositionalCompoundForecaster& bet, std::string_view forecast) {
    const auto positions = static_cast<int32_t>(bet.digitCounts().size());
    std::array<int32_t, kDrawDigitCount> counts{};
    size_t groupStart = 0; // past the end once the groups run out: a missing group holds no digit
    for (int32_t i = 0; i < std::min(positions, kDrawDigitCount); ++i) {
        if (groupStart > forecast.size()) {
            break;
        }
        const size_t comma = forecast.find(',', groupStart);
        const size_t groupEnd = comma == std::string_view::npos ? forecast.size() : comma;
        counts[static_cast<size_t>(i)] = differentDigits(forecast.substr(groupStart, groupEnd - groupStart));
        groupStart = groupEnd + 1;
    }
    return shapeOfRun(BetRule::PositionalCompound, bet.sliceStart(), positions, counts);
}

// The results of five digits whose sum passes the test.
template <typename SumTest>
int64_t resultsWithSum(SumTest test) {
    std::array<int64_t, kLargestSum + 1> ways{1}; // ways[s]: digit strings so far that sum to s
    for (int32_t digit = 0; digit < kDrawDigitCount; ++digit) {
        std::array<int64_t, kLargestSum + 1> next{};
        for (int32_t sum = 0; sum <= kLargestSum; ++sum) {
            for (int32_t d = 0; d < kDecimalDigits && sum + d <= kLargestSum; ++d) {
                next[static_cast<size_t>(sum + d)] += ways[static_cast<size_t>(sum)];
            }
        }
        ways = next;
    }
    int64_t results = 0;
    for (int32_t sum = 0; sum <= kLargestSum; ++sum) {
        results += test(sum) ? ways[static_cast<size_t>(sum)] : 0;
    }
    return results;
}

// The digits 0..9 that pass the test.
template <typename DigitTest>
int64_t digitsWhere(DigitTest test) {
    int64_t count = 0;
    for (int32_t d = 0; d < kDecimalDigits; ++d) {
        count += test(d) ? 1 : 0;
    }
    return count;
}

// Calls visit(block, blocks) for every way to split the five positions into groups of equal digits
// (52 ways): block[i] numbers the group of position i, groups numbered in order of first appearance.
template <typename Visit>
void forEachPattern(std::array<int32_t, kDrawDigitCount>& block, int32_t at, int32_t blocks, Visit& visit) {
    if (at == kDrawDigitCount) {
        visit(block, blocks);
        return;
    }
    for (int32_t b = 0; b <= blocks; ++b) {
        block[static_cast<size_t>(at)] = b;
        forEachPattern(block, at + 1, std::max(blocks, b + 1), visit);
    }
}

// 前中后组三复式 with k different forecast digits. Which digit is the pair digit of the back, front and
// middle three depends only on where the draw repeats a digit, so the results are counted pattern by
// pattern of equal digits: a pattern of b groups, s of them pair digits, takes P(10, b) digit choices,
// of which P(10 - k, s) P(10 - s, b - s) keep every pair digit out of the forecast and miss.
int64_t frontMiddleBackHits(int32_t forecastDigits) {
    const FrontMiddleBackGroupThreeForecaster bet;
    int64_t hits = 0;
    auto visit = [&](const std::array<int32_t, kDrawDigitCount>& block, int32_t blocks) {
        DrawDigits digits;
        for (size_t i = 0; i < digits.size(); ++i) {
            digits[i] = std::string(1, static_cast<char>('0' + block[i]));
        }
        int32_t pairGroups = 0;
        for (int32_t group = 0; group < blocks; ++group) {
            pairGroups += bet.验证预测(digits, std::string(1, static_cast<char>('0' + group))) ? 1 : 0;
        }
        if (pairGroups > 0) {
            hits += arrangements(kDecimalDigits, blocks) -
                    arrangements(kDecimalDigits - forecastDigits, pairGroups) *
                        arrangements(kDecimalDigits - pairGroups, blocks - pairGroups);
        }
    };
    std::array<int32_t, kDrawDigitCount> block{};
    forEachPattern(block, 0, 0, visit);
    return hits;
}

// The choices of the digits read that hit; the digits not read multiply them by 10 each.
int64_t hitsAmongDigitsRead(const ForecastShape& shape) {
    const int32_t first = shape.counts[0];
    const int32_t length = shape.digitsRead;
    switch (shape.rule) {
    case BetRule::Unknown:
    case BetRule::Never:
        return 0;
    case BetRule::SureDigit: // every result but those without the digit
        return first == 1
                   ? powerOf(kDecimalDigits, kDrawDigitCount) - powerOf(kDecimalDigits - 1, kDrawDigitCount)
                   : 0;
    case BetRule::SumOddEven:
        return first == 0
                   ? 0
                   : resultsWithSum([&](int32_t s) { return oddEvenOf(s) == kOddEvenTexts[first - 1]; });
    case BetRule::SumBigSmall:
        return first == 0
                   ? 0
                   : resultsWithSum([&](int32_t s) { return sumBigSmallOf(s) == kBigSmallTexts[first - 1]; });
    case BetRule::PositionOddEven:
        return first == 0 ? 0
                          : digitsWhere([&](int32_t d) { return oddEvenOf(d) == kOddEvenTexts[first - 1]; });
    case BetRule::PositionBigSmall:
        return first == 0
                   ? 0
                   : digitsWhere([&](int32_t d) { return digitBigSmallOf(d) == kBigSmallTexts[first - 1]; });
    case BetRule::PositionDigits: // the digit is one of the forecast's
    case BetRule::SingleBets:     // the run is one of the forecast's numbers
        return first;
    case BetRule::GroupSix: // different digits, all of the forecast's
        return arrangements(first, length);
    case BetRule::GroupThree: // a repeat whose pair digit is the forecast's: by symmetry a tenth per digit
        return first *
               ((powerOf(kDecimalDigits, length) - arrangements(kDecimalDigits, length)) / kDecimalDigits);
    case BetRule::FrontMiddleBackGroupThree:
        return frontMiddleBackHits(first);
    case BetRule::PositionalCompound: {
        int64_t product = 1;
        for (int32_t i = 0; i < length; ++i) {
            product *= shape.counts[static_cast<size_t>(i)];
        }
        return product;
    }
    }
    return 0;
}

} // namespace

size_t ForecastShapeHash::operator()(const ForecastShape& shape) const {
    size_t hash = static_cast<size_t>(shape.rule) * 31 + static_cast<size_t>(shape.digitsRead);
    for (const int32_t count : shape.counts) {
        hash = hash * 1000003 + static_cast<size_t>(count);
    }
    return hash;
}

ForecastShape shapeOf(const Forecaster& forecaster, std::string_view forecast) {
    if (typeid(forecaster) == typeid(Forecaster)) {
        return never();
    }
    if (dynamic_cast<const SureDigitForecaster*>(&forecaster)) {
        const bool oneDigit = forecast.size() == 1 && isDigit(forecast[0]);
        return {BetRule::SureDigit, kDrawDigitCount, {oneDigit ? 1 : 0}};
    }
    if (dynamic_cast<const SumOddEvenForecaster*>(&forecaster)) {
        return {BetRule::SumOddEven, kDrawDigitCount, {textChoice(forecast, kOddEvenTexts)}};
    }
    if (dynamic_cast<const SumBigSmallForecaster*>(&forecaster)) {
        return {BetRule::SumBigSmall, kDrawDigitCount, {textChoice(forecast, kBigSmallTexts)}};
    }
    if (dynamic_cast<const FrontMiddleBackGroupThreeForecaster*>(&forecaster)) {
        return {BetRule::FrontMiddleBackGroupThree, kDrawDigitCount, {differentDigits(forecast)}};
    }
    if (const auto* bet = dynamic_cast<const PositionOddEvenForecaster*>(&forecaster)) {
        return shapeOfPositionBet(BetRule::PositionOddEven, bet->position(),
                                  textChoice(forecast, kOddEvenTexts));
    }
    if (const auto* bet = dynamic_cast<const PositionBigSmallForecaster*>(&forecaster)) {
        return shapeOfPositionBet(BetRule::PositionBigSmall, bet->position(),
                                  textChoice(forecast, kBigSmallTexts));
    }
    if (const auto* bet = dynamic_cast<const PositionDigitsForecaster*>(&forecaster)) {
        return shapeOfPositionBet(BetRule::PositionDigits, bet->position(), differentDigits(forecast));
    }
    if (const auto* bet = dynamic_cast<const GroupSixForecaster*>(&forecaster)) {
        return shapeOfRun(BetRule::GroupSix, bet->sliceStart(), bet->sliceLength(),
                          {differentDigits(forecast)});
    }
    if (const auto* bet = dynamic_cast<const GroupThreeForecaster*>(&forecaster)) {
        return shapeOfRun(BetRule::GroupThree, bet->sliceStart(), bet->sliceLength(),
                          {differentDigits(forecast)});
    }
    if (const auto* bet = dynamic_cast<const SingleBetsForecaster*>(&forecaster)) {
        const int32_t k = bet->digitsPerNumber();
        return shapeOfRun(BetRule::SingleBets, bet->sliceStart(), k, {differentNumbers(forecast, k)});
    }
    if (const auto* bet = dynamic_cast<const PositionalCompoundForecaster*>(&forecaster)) {
        return shapeOfCompound(*bet, forecast);
    }
    return {};
}

int32_t countHits(const ForecastShape& shape) {
    const int64_t unread = powerOf(kDecimalDigits, kDrawDigitCount - shape.digitsRead);
    return static_cast<int32_t>(hitsAmongDigitsRead(shape) * unread);
}

} // namespace plans
