/*
 * Picks 大 or 小 from the seed alone and compares it with the class of the whole draw's digit sum;
 * digits 1 2 3 4 5 sum to 15, which is 小.
 */
#include "plans/sum_big_small_forecaster.h"

#include "plans/bet_texts.h"
#include "plans/random_source.h"
#include "plans/sum_odd_even_forecaster.h"

namespace plans {

std::string SumBigSmallForecaster::取下期预测(int32_t seed) {
    RandomSource random(seed);
    return std::string(forecastBigSmall(random));
}

bool SumBigSmallForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    return sumBigSmallOf(digitSum(digits)) == forecast;
}

} // namespace plans
