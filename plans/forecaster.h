#pragma once
// The interface of one bet type: a forecast text for the next issue from an integer seed, and the
// judgement whether a draw hit a forecast. Every plan owns a clone of a configured forecaster, so a
// clone never shares state with the forecaster it was taken from.

#include "plans/digits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plans {

// How the rows of a plan are written into the plan text.
enum class DisplayMode : int32_t {
    Inline = 1,  // one line a row, the forecast between 【 】
    Listing = 2, // one line a row without forecast; the current forecast on its own line at the end
};

// Where the plans report an error the user should see. The shell implements it over its message boxes
// and gives it to the plan view; without one, the message goes to standard error.
class PlanReporter {
public:
    virtual ~PlanReporter() = default;
    virtual void report(const std::string& message) = 0;
};

class Forecaster {
public:
    static constexpr int32_t kDefaultWindow = 3;

    Forecaster() = default;
    virtual ~Forecaster() = default;

    // A deep copy of the forecaster with all its parameters.
    virtual std::unique_ptr<Forecaster> clone() const;

    // Issues one forecast stays open.
    virtual int32_t getWindow() const { return window_; }
    void setWindow(int32_t window) { window_ = window; }

    virtual DisplayMode getDisplayMode() const { return displayMode_; }
    void setDisplayMode(DisplayMode mode) { displayMode_ = mode; }

    // The plan name this forecaster goes by; the base has none.
    virtual std::string getName() const { return {}; }

    // Where the base reports that it was called directly (null: standard error). Clones keep it.
    void setReporter(PlanReporter* reporter) { reporter_ = reporter; }

    // The forecast text for the seed: every bet type draws it from a generator of its own started from
    // the seed (random_source.h). The base reports that it was called directly and returns the empty
    // text.
    virtual std::string 取下期预测(int32_t seed);

    // Whether the draw hit the forecast. The base reports that it was called directly and returns false.
    virtual bool 验证预测(const DrawDigits& digits, std::string_view forecast) const;

protected:
    Forecaster(const Forecaster&) = default;
    Forecaster& operator=(const Forecaster&) = default;

private:
    void report(const std::string& message) const;

    PlanReporter* reporter_ = nullptr;
    int32_t window_ = kDefaultWindow;
    DisplayMode displayMode_ = DisplayMode::Inline;
};

// Clone for a concrete forecaster that copies like a value.
template <typename Derived>
class ClonableForecaster : public Forecaster {
public:
    std::unique_ptr<Forecaster> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

} // namespace plans
