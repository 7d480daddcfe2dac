#pragma once

#include <string>

namespace plans {

// Where the plans report an error the user should see. The shell implements it over its message boxes
// and gives it to the plan view; without one, the message goes to standard error.
class PlanReporter {
public:
    virtual ~PlanReporter() = default;
    virtual void report(const std::string& message) = 0;
};

} // namespace plans
