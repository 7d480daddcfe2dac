/*
 * Makes plans copyable although each owns its forecaster through a unique_ptr.
 */
#include "plans/plan.h"

namespace plans {

Plan::Plan(const Plan& other)
    : name(other.name), forecaster(other.forecaster ? other.forecaster->clone() : nullptr),
      nameSeed(other.nameSeed), rows(other.rows), displayMode(other.displayMode), window(other.window) {}

Plan& Plan::operator=(const Plan& other) {
    if (this != &other) {
        // If cloning throws here, the target is still unchanged.
        Plan copy(other);
        *this = std::move(copy);
    }
    return *this;
}

} // namespace plans
