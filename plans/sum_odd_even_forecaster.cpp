/*
 * Picks 单 or 双 from the seed alone and compares it with the parity of the digit sum, which the
 * big/small sum forecast shares through digitSum. Digits 1 2 3 4 5 give 15, so 单 hits.
 */
#include "plans/sum_odd_even_forecaster.h"

#include "plans/bet_texts.h"
#include "plans/random_source.h"

namespace plans {

int32_t digitSum(const DrawDigits& digits) {
    int32_t sum = 0;
    for (const std::string& digit : digits) {
        sum += digitValue(digit);
    }
    return sum;
}

std::string SumOddEvenForecaster::取下期预测(int32_t seed) {
    RandomSource random(seed);
    return std::string(forecastOddEven(random));
}

bool SumOddEvenForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    return oddEvenOf(digitSum(digits)) == forecast;
}

} // namespace plans
