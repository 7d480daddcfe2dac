#pragma once

#include <string>

namespace plans {

// Where the plan view writes the plan text. The shell implements it over its plan text box: replace
// the whole content with the text, put the caret at the end so the newest rows and the statistics are
// in view, then let pending window events run so the box repaints at once.
class PlanTextTarget {
public:
    virtual ~PlanTextTarget() = default;
    virtual void showPlanText(const std::string& text) = 0;
};

} // namespace plans
