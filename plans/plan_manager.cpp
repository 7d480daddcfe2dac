/*
 * Keeps the plans in one vector and handles their settings, lookup, copying and seeds. Operations
 * by name go through findPlan, whose number, counted from 1, is handed to planAt; an unknown name
 * gives 0, which planAt turns into null, so setters do nothing and text queries return empty text.
 * A new plan takes its settings from its forecaster's clone, and its name then yields its seed.
 * Key and key seed change together.
 */
#include "plans/plan_manager.h"

#include "draws/timetable.h"
#include "plans/plan_name_grammar.h"
#include "text/digest.h"
#include "text/encoding.h"

#include <algorithm>

namespace plans {
namespace {

constexpr size_t kKeySeedHexDigits = 8;
constexpr size_t kNameSeedHexDigits = 6;

// The first hex digits of the MD5 of the text's GBK bytes, as an unsigned number.
uint32_t digestPrefix(std::string_view textUtf8, size_t hexDigits) {
    const std::string hex = text::md5Hex(text::utf8ToGbk(textUtf8));
    uint32_t value = 0;
    // A digest shorter than asked for gives 0 rather than a read past its end.
    if (hex.size() < hexDigits) {
        return value;
    }
    for (size_t i = 0; i < hexDigits; ++i) {
        const char c = hex[i];
        // Setting bit 0x20 turns A-F into a-f, so either case reads alike: B becomes b, which is
        // 11.
        const uint32_t digit = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        // Each digit shifts the earlier ones up four bits: 1f gives 1 * 16 + 15 = 31. Eight digits
        // just fill the 32 bits.
        value = value * 16 + digit;
    }
    return value;
}

// Sets one setting of every plan, or of one plan (none when it is null).
template <typename Value>
void setInEvery(std::vector<Plan>& plans, Value Plan::*setting, Value value) {
    // The setting is a pointer to member, so one loop serves windows and display modes alike.
    for (Plan& plan : plans) {
        plan.*setting = value;
    }
}
template <typename Value>
void setIn(Plan* plan, Value Plan::*setting, Value value) {
    if (plan) {
        plan->*setting = value;
    }
}

} // namespace

int32_t keySeedOf(std::string_view key) {
    if (key.empty()) {
        return 0;
    }
    // The top bit becomes the sign: a prefix of ffffffff reads as -1 and ends as 1.
    const auto value = static_cast<int32_t>(digestPrefix(key, kKeySeedHexDigits));
    // Negation in 32 bits: the one value without a positive counterpart stays as it is.
    return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
}

int32_t nameSeedOf(std::string_view name) {
    // Six hex digits reach at most 16777215, so the cast cannot turn negative.
    return static_cast<int32_t>(digestPrefix(name, kNameSeedHexDigits));
}

// The issue count has no default in the class, so it must be set here.
PlanManager::PlanManager() : issuesPerDay_(draws::Timetable::standard().issuesPerDay()) {}

void PlanManager::reset() {
    planKey_.clear();
    keySeed_ = 0;
    plans_.clear();
    maxRows_ = 0;
    resetAfterMisses_ = true;
    issuesPerDay_ = draws::Timetable::standard().issuesPerDay();
}

void PlanManager::clearRows() {
    for (Plan& plan : plans_) {
        plan.rows.clear();
    }
}

void PlanManager::setAllWindows(int32_t window) {
    setInEvery(plans_, &Plan::window, window);
}

void PlanManager::setPlanWindow(std::string_view planName, int32_t window) {
    setIn(planAt(findPlan(planName)), &Plan::window, window);
}

void PlanManager::setAllDisplayModes(DisplayMode mode) {
    setInEvery(plans_, &Plan::displayMode, mode);
}

void PlanManager::setPlanDisplayMode(std::string_view planName, DisplayMode mode) {
    setIn(planAt(findPlan(planName)), &Plan::displayMode, mode);
}

void PlanManager::setReporter(PlanReporter* reporter) {
    reporter_ = reporter;
    for (Plan& plan : plans_) {
        // Relies on every plan holding a forecaster, as addPlan ensures.
        plan.forecaster->setReporter(reporter);
    }
}

void PlanManager::setPlanKey(std::string key) {
    planKey_ = std::move(key);
    // Must follow each change of the key. Rows already open keep their forecasts; their text shows
    // the new key at once.
    keySeed_ = keySeedOf(planKey_);
}

void PlanManager::addPlan(const Forecaster& forecaster) {
    Plan& plan = plans_.emplace_back();
    plan.forecaster = forecaster.clone();
    // The clone may carry the reporter of the forecaster it was taken from; the manager's replaces
    // it, even when that is null.
    plan.forecaster->setReporter(reporter_);
    initPlan(plan);
}

void PlanManager::initPlan(Plan& plan) {
    plan.name = plan.forecaster->getName();
    plan.displayMode = plan.forecaster->getDisplayMode();
    // The plan holds its own copy of the window, so setPlanWindow changes the plan and leaves its
    // forecaster as it was.
    plan.window = plan.forecaster->getWindow();
    // Needs the name set above; plans of equal name get equal seeds.
    plan.nameSeed = nameSeedOf(plan.name);
}

bool PlanManager::addPlanByName(std::string_view typeText, std::string_view planName, int32_t window) {
    const PlanNameReading reading = readPlanName(typeText, planName);
    if (!reading.forecaster) {
        return false;
    }
    // The plan is added before the fixed-name check, so a false result does not prove that the
    // list is unchanged.
    addPlan(*reading.forecaster);
    if (reading.fixedName) {
        return false;
    }
    if (window != 0) {
        setPlanWindow(planName, window);
    }
    return true;
}

int32_t PlanManager::removePlan(std::string_view name) {
    const int32_t index = findPlan(name);
    if (index == 0) {
        return 0;
    }
    // Later plans move down by one number, so numbers and plan pointers taken earlier no longer
    // hold.
    plans_.erase(plans_.begin() + (index - 1));
    return 1;
}

int32_t PlanManager::findPlan(std::string_view name) const {
    const auto found =
        std::find_if(plans_.begin(), plans_.end(), [&](const Plan& plan) { return plan.name == name; });
    // The offset from the start plus one: the first plan gives 0 + 1 = 1, which leaves 0 free for
    // no match.
    return found == plans_.end() ? 0 : static_cast<int32_t>(found - plans_.begin()) + 1;
}

const Plan* PlanManager::planAt(int32_t index) const {
    return index >= 1 && index <= planCount() ? &plans_[static_cast<size_t>(index - 1)] : nullptr;
}

Plan* PlanManager::planAt(int32_t index) {
    // The pointer leads into the vector, so adding a plan can leave it dangling.
    return index >= 1 && index <= planCount() ? &plans_[static_cast<size_t>(index - 1)] : nullptr;
}

std::string PlanManager::planNameAt(int32_t index) const {
    const Plan* plan = planAt(index);
    return plan ? plan->name : std::string();
}

bool PlanManager::copyPlanAt(int32_t index, Plan& out) const {
    const Plan* plan = planAt(index);
    if (!plan) {
        return false;
    }
    // Plan's copy assignment clones the forecaster, so changes to the copy do not reach the
    // managed plan.
    out = *plan;
    return true;
}

bool PlanManager::copyPlanNamed(std::string_view name, Plan& out) const {
    return copyPlanAt(findPlan(name), out);
}

std::string PlanManager::currentForecastAt(int32_t index) const {
    const Plan* plan = planAt(index);
    // The rows are checked first because back() on an empty deque is undefined.
    return plan && !plan->rows.empty() ? plan->rows.back().forecast : std::string();
}

std::string PlanManager::currentForecastNamed(std::string_view name) const {
    return currentForecastAt(findPlan(name));
}

std::string PlanManager::renderPlanAt(int32_t index) const {
    const Plan* plan = planAt(index);
    return plan ? renderPlan(*plan, planKey_) : std::string();
}

std::string PlanManager::renderPlanNamed(std::string_view name) const {
    return renderPlanAt(findPlan(name));
}

} // namespace plans
