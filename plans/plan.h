#pragma once
// A plan (计划): one bet type served by its own forecaster, with one row per forecast issued.

#include "plans/forecaster.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace plans {

enum class RowState : int32_t {
    Pending = 0, // 等开: still open
    Miss = 1,    // its window ran out without a hit
    Hit = 2,
};

struct PlanRow {
    std::string firstSeq; // three-digit sequence of the first issue the forecast covers
    std::string lastSeq;  // ... and of the last one
    RowState state = RowState::Pending;
    std::string forecast;    // the forecaster's text
    std::string settledSeq;  // sequence of the last issue the row was checked against
    std::string settledDraw; // five-digit result of that issue

    bool operator==(const PlanRow&) const = default;
};

struct Plan {
    std::string name;                       // from the forecaster's getName
    std::unique_ptr<Forecaster> forecaster; // the plan's own clone
    int32_t nameSeed = 0;                   // from the MD5 of the name; added to every forecast seed
    // Oldest first; the last one is the open row. A deque: rows are only ever appended at the end and
    // dropped at the front, and a long history grows without moving the rows it already holds.
    std::deque<PlanRow> rows;
    DisplayMode displayMode = DisplayMode::Inline;
    int32_t window = 0; // issues one row stays open

    Plan() = default;
    Plan(Plan&&) noexcept = default;
    Plan& operator=(Plan&&) noexcept = default;
    // Deep copies: the rows and a clone of the forecaster.
    Plan(const Plan& other);
    Plan& operator=(const Plan& other);
    ~Plan() = default;
};

} // namespace plans
