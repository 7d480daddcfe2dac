#pragma once
// The plans of the program and how draws move them on.
//
// Every plan has rows oldest first; its last row is the open one. processDraw settles the open row of
// every plan against a draw: a hit closes it at once, a miss closes it only at the last issue of its
// window, and a closed row is followed by a new row whose forecast the plan's forecaster makes from
// seed = keySeed + sequence + salt (+ the plan's nameSeed). Forecasts never see a later draw.
//
// Rows end with their window. A draw whose sequence lies outside the open row's window (firstSeq
// through lastSeq, round from N to 1: the day was short, a draw was skipped or suspended) is not judged
// against that row: the row ends as a Miss on the last draw it was judged against (resetAfterMisses
// applies as to any final miss), or is dropped when no draw was judged against it, and the draw then
// opens a row whose window starts at its own issue, as a plan's first draw does. With every draw present
// and the right N this never happens.
//
// Plans are numbered from 1 in the order they were added; 0 means "no plan". Sequences are the last
// three characters of an issue number (20170204053 → 053), 001..N a day, N the issue count of the
// lottery's timetable (setIssuesPerDay; the standard timetable's 120 unless told).

#include "plans/digits.h"
#include "plans/plan.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plans {

class PlanManager {
public:
    PlanManager();
    // Copies are deep: every plan with its rows and a clone of its forecaster.
    PlanManager(const PlanManager&) = default;
    PlanManager& operator=(const PlanManager&) = default;

    // --- settings
    // Back to a new manager's state: no plans, no key, maxRows 0, resetAfterMisses on, the standard
    // timetable's issue count. The reporter stays.
    void reset();
    // Every plan loses its rows; the plans stay.
    void clearRows();
    // Clear a plan's rows when one of its rows expires as the second miss among its last three rows.
    void setResetAfterMisses(bool on) { resetAfterMisses_ = on; }
    bool resetAfterMisses() const { return resetAfterMisses_; }
    // Rows kept per plan (the oldest goes when a row is opened at the limit); 0 keeps every row.
    void setMaxRows(int32_t rows) { maxRows_ = rows; }
    int32_t maxRows() const { return maxRows_; }
    // The window of every plan, or of the first plan named `planName` (nothing when there is none).
    void setAllWindows(int32_t window);
    void setPlanWindow(std::string_view planName, int32_t window);
    // The display mode of every plan, or of the first plan named `planName` (nothing when there is none).
    void setAllDisplayModes(DisplayMode mode);
    void setPlanDisplayMode(std::string_view planName, DisplayMode mode);
    // N: the issues a day, after which the sequence starts at 001 again.
    void setIssuesPerDay(int32_t issues) { issuesPerDay_ = issues; }
    int32_t issuesPerDay() const { return issuesPerDay_; }
    // Where the plans' forecasters report errors (null: standard error); it outlives the manager.
    void setReporter(PlanReporter* reporter);
    // The key that starts every plan line of the plan text and, through its MD5, moves every seed.
    void setPlanKey(std::string key);
    const std::string& planKey() const { return planKey_; }
    int32_t keySeed() const { return keySeed_; }

    // --- plans
    // Appends a plan holding a clone of the forecaster, then initPlan.
    void addPlan(const Forecaster& forecaster);
    // Name, display mode and window from the plan's forecaster; nameSeed from the name.
    static void initPlan(Plan& plan);
    // Adds the plan a type text names (see plan_name_grammar.h), with `planName` as the name of the
    // configurable bet types, and applies a non-zero window to it. Returns false when nothing was added
    // and also for the four fixed names, which are added without the window.
    bool addPlanByName(std::string_view typeText, std::string_view planName, int32_t window);
    // Removes the first plan of that name with its rows; 1 when one was removed, else 0.
    int32_t removePlan(std::string_view name);
    // The first plan whose name equals the text exactly; 0 when none.
    int32_t findPlan(std::string_view name) const;
    int32_t planCount() const { return static_cast<int32_t>(plans_.size()); }
    // Empty when the index is outside 1..planCount.
    std::string planNameAt(int32_t index) const;
    // The plan, or null when the index is outside 1..planCount.
    const Plan* planAt(int32_t index) const;
    Plan* planAt(int32_t index);
    const std::vector<Plan>& plans() const { return plans_; }
    // A deep copy into `out`; false (and `out` untouched) when there is no such plan.
    bool copyPlanAt(int32_t index, Plan& out) const;
    bool copyPlanNamed(std::string_view name, Plan& out) const;
    // The forecast of the plan's open row; empty without plan or rows.
    std::string currentForecastAt(int32_t index) const;
    std::string currentForecastNamed(std::string_view name) const;

    // --- plan text
    // The rows of a plan as text, each line starting after its window with `prefix`:
    //   Inline:  053→055期 五星独胆【7】 054-06738→中\r\n
    //   Listing: 053期 后二单式50注 053-06738→中\r\n ... \r\n\r\n <forecast of the last row>\r\n
    // A window of 1 writes the first sequence alone (053期 ); an open row says 等开, a miss →无.
    static std::string renderPlan(const Plan& plan, std::string_view prefix);
    // One row's line as renderPlan writes it, without the line end.
    static std::string renderRow(const Plan& plan, const PlanRow& row, std::string_view prefix);
    // renderPlan with planKey as prefix; empty when there is no such plan.
    std::string renderPlanAt(int32_t index) const;
    std::string renderPlanNamed(std::string_view name) const;

    // --- progression
    // The five characters of a draw text; false (digits untouched) when it is not five characters.
    static bool splitDraw(std::string_view draw, DrawDigits& digits);
    // The sequence `offset` issues after the issue's, three digits: anything past N becomes 001
    // (with N = 120, 119 + 3 gives 001, not 002).
    std::string issueSeq(std::string_view issue, int32_t offset) const;
    // Settles every plan against the draw of an issue; false (nothing changes) when the draw is not
    // five characters. A salt of 0 leaves every plan unchanged.
    bool processDraw(std::string_view issue, std::string_view draw, int32_t salt);
    // processDraw's step over the split draw.
    void settleDraw(std::string_view issue, std::string_view draw, const DrawDigits& digits, int32_t salt);
    // Walks the last `span` rows backwards: true once `needed` of them are in `state`; when
    // `consecutive`, a row in another state ends the walk with false.
    static bool countRecentStates(const Plan& plan, RowState state, int32_t span, int32_t needed,
                                  bool consecutive);
    // Appends a Pending row covering the `window` issues after `issue`, forecast with seed + nameSeed;
    // at maxRows the oldest row goes first.
    void openRow(Plan& plan, std::string_view issue, int32_t seed);

private:
    // The open row's sequence range holds the sequence, going round from N to 1.
    static bool isInWindow(const PlanRow& row, int64_t sequence);
    // The open row ends before its last issue came: a Miss, or dropped when nothing was judged.
    void endRowBeforeItsWindowRanOut(Plan& plan) const;
    // The open row ends as a Miss; with resetAfterMisses, two misses among the last three rows clear
    // the plan.
    void endAsMiss(Plan& plan) const;

    std::string planKey_;
    int32_t keySeed_ = 0;
    std::vector<Plan> plans_;
    int32_t maxRows_ = 0;
    bool resetAfterMisses_ = true;
    int32_t issuesPerDay_;
    PlanReporter* reporter_ = nullptr;
};

// Seeds from texts, through the MD5 of the text's GBK bytes: the first 8 hex digits as a 32-bit
// two's-complement number made non-negative (the key; 0 for the empty key), the first 6 hex digits
// (the plan name).
int32_t keySeedOf(std::string_view key);
int32_t nameSeedOf(std::string_view name);

} // namespace plans
