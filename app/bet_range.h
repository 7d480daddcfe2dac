#pragma once
// The bet-count range carried by a plan-name setting such as 后二单式25-75注.

#include <cstdint>
#include <string>

namespace app {

struct BetRange {
    std::string baseName; // the four characters before the range (后二单式); empty: no range
    int32_t min = 0;
    int32_t max = 0;

    bool empty() const { return baseName.empty(); }
};

struct BetRangeParse {
    BetRange range;
    bool patternMissing = false; // the names mention 注 but carry no range: the user is told
};

// Looks for the range only when the names contain 注; the first "(four characters)(digits)-(digits)"
// in the text wins. Characters are characters, not bytes.
BetRangeParse parseBetRange(const std::string& planNames);

} // namespace app
