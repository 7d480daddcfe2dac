#include "plans/bet_texts.h"

#include "plans/random_source.h"

namespace plans {

std::string_view forecastOddEven() {
    return randomBetween(1, 2) == 1 ? kOdd : kEven;
}

std::string_view forecastBigSmall() {
    return randomBetween(1, 2) == 1 ? kSmall : kBig;
}

} // namespace plans
