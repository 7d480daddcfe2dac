/*
 * Computes p-values from normal and chi-square statistics by finite formulas, and adjusts a family
 * of p-values; the functions share no state.
 */
#include "draws/significance.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace draws {

double twoSidedNormalPValue(double z) {
    return std::erfc(std::fabs(z) / std::numbers::sqrt2);
}

double chiSquarePValue(double x, int degrees) {
    // Written as a negation so that NaN also gives 1.
    if (!(x > 0) || degrees < 1) {
        return 1;
    }
    const double half = x / 2;
    double sum = 0;
    if (degrees % 2 == 0) {
        // e^(−x/2) · Σ (x/2)^k / k! for k below degrees/2
        double term = 1;
        for (int k = 0; k < degrees / 2; ++k) {
            sum += term;
            // Each term comes from the one before, without powers or factorials. For x = 2 and 4
            // degrees the sum is 1 + 1, giving 2/e, about 0.736.
            term *= half / (k + 1);
        }
        return std::min(1.0, std::exp(-half) * sum);
    }
    // erfc(√(x/2)) + √(2x/π) e^(−x/2) · Σ x^(r−1) / (1·3·…·(2r−1)) for r from 1 to (degrees − 1)/2
    double term = 1;
    for (int r = 1; r <= (degrees - 1) / 2; ++r) {
        sum += term;
        term *= x / (2 * r + 1);
    }
    const double tail = std::erfc(std::sqrt(half));
    return std::min(1.0, tail + std::sqrt(2 * x / std::numbers::pi) * std::exp(-half) * sum);
}

std::vector<double> holmAdjusted(std::span<const double> pValues) {
    const size_t count = pValues.size();
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pValues[a] < pValues[b]; });
    std::vector<double> adjusted(count);
    double largest = 0;
    for (size_t rank = 0; rank < count; ++rank) {
        const size_t at = order[rank];
        // The running maximum keeps the results ascending by rank: 0.01, 0.04, 0.03 become 0.03,
        // 0.06, 0.06, since 0.04 * 1 is raised to the 0.06 before it.
        largest = std::max(largest, std::min(1.0, static_cast<double>(count - rank) * pValues[at]));
        adjusted[at] = largest;
    }
    return adjusted;
}

} // namespace draws
