#pragma once
// Whether a figure is what chance gives: the p-values of the statistics views (draw_statistics.h) and of
// plan-backtest's summary, and Holm's adjustment for reading several tests at once.
//
//   kSignificanceLevel    5 %: a p-value below it says "not what chance gives"
//   twoSidedNormalPValue  P(|Z| ≥ |z|) for a standard normal Z
//   chiSquarePValue       P(χ² ≥ x) with the given degrees of freedom
//   holmAdjusted          Holm's step-down adjustment of a family of p-values
//
// Why Holm: of eleven plans (or five positions) that chance alone drives, one comes out below 5 % far
// more often than one time in twenty. Holm's adjusted p-values, each compared with 5 %, keep the chance
// of calling anything at all "not chance" within 5 % however the tests relate, and call more than the
// plain Bonferroni bound does. One test alone keeps its own p-value.

#include <span>
#include <vector>

namespace draws {

inline constexpr double kSignificanceLevel = 0.05;

double twoSidedNormalPValue(double z);

// Exact for whole degrees of freedom (1 and more) through the finite series of the χ² law: Poisson
// terms for even degrees, the normal tail and its terms for odd ones. x ≤ 0 gives 1.
double chiSquarePValue(double x, int degrees);

// The adjusted p-values in the order given: sorted p(1) ≤ … ≤ p(m), the i-th adjusted is the largest
// of (m − j + 1)·p(j) for j ≤ i, at most 1. A single p-value is its own.
std::vector<double> holmAdjusted(std::span<const double> pValues);

} // namespace draws
