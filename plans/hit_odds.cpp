#include "plans/hit_odds.h"

#include "plans/plan_statistics.h"
#include "text/number.h"

#include <cmath>
#include <vector>

namespace plans {
namespace {

constexpr uint64_t kLimbBase = 1'000'000'000; // nine decimal digits a limb
constexpr int32_t kResultDigits = kDrawDigitCount;
constexpr int32_t kHundredthsInWhole = 10'000; // hundredths of a percent in 100 %

// The decimal digits of base^exponent, most significant first: exact for any window.
std::string decimalPower(uint32_t base, int32_t exponent) {
    std::vector<uint32_t> limbs{1}; // least significant first
    for (int32_t i = 0; i < exponent; ++i) {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs) {
            const uint64_t value = uint64_t{limb} * base + carry;
            limb = static_cast<uint32_t>(value % kLimbBase);
            carry = value / kLimbBase;
        }
        for (; carry != 0; carry /= kLimbBase) {
            limbs.push_back(static_cast<uint32_t>(carry % kLimbBase));
        }
    }
    std::string digits = std::to_string(limbs.back());
    for (auto limb = limbs.rbegin() + 1; limb != limbs.rend(); ++limb) {
        const std::string part = std::to_string(*limb);
        digits.append(9 - part.size(), '0').append(part);
    }
    return digits;
}

// Whether the digits after a decimal point are more than one half.
bool aboveHalf(std::string_view fraction) {
    return !fraction.empty() &&
           (fraction[0] > '5' ||
            (fraction[0] == '5' && fraction.find_first_not_of('0', 1) != std::string_view::npos));
}

} // namespace

int32_t countHitsByTrying(const Forecaster& forecaster, std::string_view forecast) {
    DrawDigits digits;
    digits.fill("0");
    int32_t hits = 0;
    for (int32_t result = 0; result < kAllResults; ++result) {
        int32_t rest = result;
        for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
            (*digit)[0] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        hits += forecaster.验证预测(digits, forecast) ? 1 : 0;
    }
    return hits;
}

int32_t countHits(const Forecaster& forecaster, std::string_view forecast) {
    const ForecastShape shape = shapeOf(forecaster, forecast);
    return shape.rule == BetRule::Unknown ? countHitsByTrying(forecaster, forecast) : countHits(shape);
}

int32_t rowIssues(std::string_view firstSeq, std::string_view lastSeq, int32_t issuesPerDay) {
    const int64_t span = int64_t{text::textToInt(lastSeq)} - text::textToInt(firstSeq);
    if (issuesPerDay <= 0) {
        return static_cast<int32_t>(span + 1);
    }
    return static_cast<int32_t>((span % issuesPerDay + issuesPerDay) % issuesPerDay + 1);
}

double rowHitChance(int32_t hits, int32_t issues) {
    if (issues <= 0) {
        return 0;
    }
    return 1 - std::pow(1 - static_cast<double>(hits) / kAllResults, issues);
}

std::string rowHitChanceText(int32_t hits, int32_t issues) {
    if (issues <= 0 || hits <= 0) {
        return percentText(0);
    }
    if (hits >= kAllResults) {
        return percentText(kHundredthsInWhole);
    }
    // A row misses with chance misses^n / 10^(5n); in hundredths of a percent that is
    // misses^n / 10^(5n - 4): the digits before the last 5n - 4 and those after them.
    const std::string power = decimalPower(static_cast<uint32_t>(kAllResults - hits), issues);
    const size_t fractionDigits = static_cast<size_t>(kResultDigits) * static_cast<size_t>(issues) - 4;
    const size_t wholeDigits = power.size() > fractionDigits ? power.size() - fractionDigits : 0;
    const int64_t missHundredths = wholeDigits == 0 ? 0 : std::stoll(power.substr(0, wholeDigits));
    const std::string_view fraction = std::string_view(power).substr(wholeDigits);
    // The miss share rounded half down is the hit share rounded half up.
    const bool roundUp = fraction.size() == fractionDigits && aboveHalf(fraction);
    return percentText(kHundredthsInWhole - missHundredths - (roundUp ? 1 : 0));
}

int32_t HitOdds::hits(const Forecaster& forecaster, std::string_view forecast) {
    // A bet read from no forecast keeps what decides how a forecast is read (the digits a single bet
    // has, the positions of a compound bet): equal bets read equal forecasts alike.
    const ForecastShape bet = shapeOf(forecaster, {});
    if (bet.rule == BetRule::Unknown) {
        return countHitsByTrying(forecaster, forecast); // the shape tells nothing to keep it by
    }
    if (last_ && last_->bet == bet && last_->forecast == forecast) {
        return last_->hits;
    }
    const ForecastShape shape = shapeOf(forecaster, forecast);
    auto known = counts_.find(shape);
    if (known == counts_.end()) {
        known = counts_.emplace(shape, countHits(shape)).first;
    }
    last_ = LastForecast{bet, std::string(forecast), known->second};
    return known->second;
}

int32_t HitOdds::planHits(const Plan& plan) {
    if (!plan.forecaster) {
        return 0;
    }
    if (!plan.rows.empty()) {
        return hits(*plan.forecaster, plan.rows.back().forecast);
    }
    const std::unique_ptr<Forecaster> forecaster = plan.forecaster->clone(); // forecasting changes it
    return hits(*forecaster, forecaster->取下期预测(0));
}

std::string HitOdds::planRateText(const Plan& plan) {
    return rowHitChanceText(planHits(plan), plan.window);
}

} // namespace plans
