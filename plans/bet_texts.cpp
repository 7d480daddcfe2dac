/*
 * Turns one generator draw per forecast into a fixed text, 1 picking 单 or 小.
 */
#include "plans/bet_texts.h"

namespace plans {

std::string_view forecastOddEven(RandomSource& random) {
    return random.between(1, 2) == 1 ? kOdd : kEven;
}

std::string_view forecastBigSmall(RandomSource& random) {
    return random.between(1, 2) == 1 ? kSmall : kBig;
}

} // namespace plans
