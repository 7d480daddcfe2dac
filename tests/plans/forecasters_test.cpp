/*
 * Checks forecasters from both ends: how a judgement answers for a given draw and forecast text,
 * and what text a seed produces. Draws are split into digits and passed to 验证预测 with hand-written
 * forecasts, so a failure there cannot come from the generator. The later tests cover 取下期预测,
 * settings, cloning, and the path of a reporter from a PlanManager down to its plans. Types with
 * parameters are configured before they forecast or judge.
 */
#include "plans/front_middle_back_group_three_forecaster.h"
#include "plans/group_six_forecaster.h"
#include "plans/group_three_forecaster.h"
#include "plans/plan_manager.h"
#include "plans/position_big_small_forecaster.h"
#include "plans/position_digits_forecaster.h"
#include "plans/position_odd_even_forecaster.h"
#include "plans/positional_compound_forecaster.h"
#include "plans/single_bets_forecaster.h"
#include "plans/sum_big_small_forecaster.h"
#include "plans/sum_odd_even_forecaster.h"
#include "plans/sure_digit_forecaster.h"
#include "text/split.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace plans {
namespace {

// A failed split is recorded with the draw's text but does not stop the calling test.
DrawDigits digitsOf(std::string_view draw) {
    DrawDigits digits;
    EXPECT_TRUE(PlanManager::splitDraw(draw, digits)) << draw;
    return digits;
}

// configure takes parameters that depend on the type, so it is called on the concrete F before the
// pointer becomes a Forecaster.
template <typename F, typename... Args>
std::unique_ptr<Forecaster> configured(Args&&... args) {
    auto forecaster = std::make_unique<F>();
    forecaster->configure(std::forward<Args>(args)...);
    return forecaster;
}

struct JudgementCase {
    const char* label;
    std::shared_ptr<Forecaster> forecaster;
    const char* draw;
    const char* forecast;
    bool hit;
};

// No forecast is requested first: the draw, the text and the configuration must be enough. Five
// digits sum to 0..45, so 9+9+4 = 22 closes the small half and 9+9+5 = 23 opens the big one.
TEST(Forecasters, JudgeDrawsByTheirBetType) {
    const std::shared_ptr<Forecaster> sureDigit = std::make_shared<SureDigitForecaster>();
    const std::shared_ptr<Forecaster> sumBigSmall = std::make_shared<SumBigSmallForecaster>();
    const std::shared_ptr<Forecaster> sumOddEven = std::make_shared<SumOddEvenForecaster>();
    // Positive positions count from the front starting at 1; -1 is the last digit, 5 in 12345.
    const std::shared_ptr<Forecaster> lastBigSmall = configured<PositionBigSmallForecaster>(-1, "后一大小");
    const std::shared_ptr<Forecaster> secondOddEven = configured<PositionOddEvenForecaster>(2, "前二单双");
    const std::shared_ptr<Forecaster> lastFiveDigits =
        configured<PositionDigitsForecaster>(-1, 5, "后一五码");
    // Looks at three overlapping runs, and one with a pair is enough: 11234 holds 112, 123 and
    // 234, and the first supplies the 1.
    const std::shared_ptr<Forecaster> frontMiddleBack =
        std::make_shared<FrontMiddleBackGroupThreeForecaster>();
    // For a slice, -1 means the run that ends at the last digit: length 3 reads 112 from 00112.
    // The repeated digit has to be in the forecast and the other need not be, so 13456789 hits
    // although it lacks the 2.
    const std::shared_ptr<Forecaster> backGroupThree =
        configured<GroupThreeForecaster>(-1, 3, "后三组三复式");
    // Five digits can hold two pairs, so scan order matters. In 31212 the 1 is the first digit
    // that occurs again, so 1345 hits and 2345 misses.
    const std::shared_ptr<Forecaster> wholeGroupThree =
        configured<GroupThreeForecaster>(1, 5, "五星组三复式");
    // The digits of the slice must all differ and all be in the forecast, so 733 misses even when
    // the ten digits are offered.
    const std::shared_ptr<Forecaster> backGroupSix = configured<GroupSixForecaster>(-1, 3, "后三组六复式");
    const std::shared_ptr<Forecaster> frontGroupSix = configured<GroupSixForecaster>(1, 3, "前三组六复式");
    // The space after each number keeps neighbours apart. Without it, 073158 would contain the 15
    // of draw 12315 across 31 and 58.
    const std::shared_ptr<Forecaster> lastTwoSingles =
        configured<SingleBetsForecaster>(-1, 2, 3, "后二单式3注");
    // The pattern gives the size of each position's group, and its number of groups sets the slice
    // length. Groups match positions in order: 05 has 0 in 01234 and 5 in 56789, while 50 fails at
    // the first group.
    const std::shared_ptr<Forecaster> frontTwoCompound =
        configured<PositionalCompoundForecaster>(1, "5*5", "前二复式5*5注");
    const std::shared_ptr<Forecaster> backThreeCompound =
        configured<PositionalCompoundForecaster>(-1, "1*2*3", "后三复式1*2*3注");

    const JudgementCase cases[] = {
        {"sure digit in the draw", sureDigit, "06738", "7", true},
        {"sure digit not in the draw", sureDigit, "06738", "5", false},
        {"sum 22 is small", sumBigSmall, "99400", "小", true},
        {"sum 23 is big", sumBigSmall, "99500", "大", true},
        {"sum 23 is not small", sumBigSmall, "99500", "小", false},
        {"sum 24 is even", sumOddEven, "06738", "双", true},
        {"sum 25 is odd", sumOddEven, "16738", "单", true},
        {"last digit 4 is small", lastBigSmall, "12344", "小", true},
        {"last digit 5 is big", lastBigSmall, "12345", "大", true},
        {"last digit 5 is not small", lastBigSmall, "12345", "小", false},
        {"second digit 6 is even", secondOddEven, "06738", "双", true},
        {"second digit 7 is odd", secondOddEven, "07738", "双", false},
        {"last digit among the five", lastFiveDigits, "06738", "13589", true},
        {"last digit not among the five", lastFiveDigits, "06738", "12345", false},
        {"group three: pair 1 of 112 in the forecast", backGroupThree, "00112", "13456789", true},
        {"group three: pair 1 of 112 not in the forecast", backGroupThree, "00112", "23456789", false},
        {"group three: 738 has no pair", backGroupThree, "06738", "0123456789", false},
        {"group three: triple 111 counts", backGroupThree, "00111", "12345678", true},
        {"group three: the first digit that repeats is the pair", wholeGroupThree, "31212", "1345", true},
        {"group three: the later pair digit does not count", wholeGroupThree, "31212", "2345", false},
        {"front middle back: front three 112 of 11234", frontMiddleBack, "11234", "13456789", true},
        {"front middle back: middle three 233 of 12334", frontMiddleBack, "12334", "23456789", true},
        {"front middle back: no pair anywhere", frontMiddleBack, "12345", "0123456789", false},
        {"group six: 738 all in the forecast", backGroupSix, "06738", "03456789", true},
        {"group six: 733 repeats a digit", backGroupSix, "06733", "0123456789", false},
        {"group six: 8 missing from the forecast", backGroupSix, "06738", "01234567", false},
        {"group six on the front three 067", frontGroupSix, "06738", "01234567", true},
        {"single bets: 07 is a number", lastTwoSingles, "12307", "07 31 58 ", true},
        {"single bets: 70 is not", lastTwoSingles, "12370", "07 31 58 ", false},
        {"single bets: no match across numbers", lastTwoSingles, "12315", "07 31 58 ", false},
        {"compound: each digit in its group", frontTwoCompound, "05999", "01234,56789", true},
        {"compound: digits swapped", frontTwoCompound, "50999", "01234,56789", false},
        {"compound: a group missing", frontTwoCompound, "05999", "01234", false},
        {"compound: last three", backThreeCompound, "99123", "1,12,123", true},
        {"compound: last three, third not in its group", backThreeCompound, "99124", "1,12,123", false},
    };
    for (const JudgementCase& c : cases) {
        EXPECT_EQ(c.forecaster->验证预测(digitsOf(c.draw), c.forecast), c.hit) << c.label;
    }
}

// Each object is kept over all three calls, so generator state carried from one forecast to the
// next would change the repeated text.
TEST(Forecasters, ForecastsArePureFunctionsOfTheSeed) {
    std::vector<std::unique_ptr<Forecaster>> all;
    all.push_back(std::make_unique<SureDigitForecaster>());
    all.push_back(std::make_unique<FrontMiddleBackGroupThreeForecaster>());
    all.push_back(std::make_unique<SumOddEvenForecaster>());
    all.push_back(std::make_unique<SumBigSmallForecaster>());
    all.push_back(configured<PositionOddEvenForecaster>(-1, "后一单双"));
    all.push_back(configured<PositionBigSmallForecaster>(-1, "后一大小"));
    all.push_back(configured<PositionDigitsForecaster>(-1, 5, "后一五码"));
    all.push_back(configured<GroupSixForecaster>(-1, 3, "后三组六复式"));
    all.push_back(configured<GroupThreeForecaster>(-1, 3, "后三组三复式"));
    all.push_back(configured<SingleBetsForecaster>(-1, 2, 50, "后二单式50注"));
    all.push_back(configured<PositionalCompoundForecaster>(1, "5*5*5", "前三复式5*5*5注"));
    for (const auto& forecaster : all) {
        const std::string first = forecaster->取下期预测(123456);
        forecaster->取下期预测(777); // whatever forecasts came in between
        EXPECT_EQ(forecaster->取下期预测(123456), first) << forecaster->getName();
        // Equality alone would also hold for a type that returns an empty text twice.
        EXPECT_FALSE(first.empty()) << forecaster->getName();
    }
}

TEST(Forecasters, ForecastTextsHaveTheirBetTypesShape) {
    // Hand-checked: seed 1 draws raw values 41, 18467, 6334, ...
    EXPECT_EQ(SureDigitForecaster().取下期预测(1), "1");   // 41 mod 10
    EXPECT_EQ(SumOddEvenForecaster().取下期预测(1), "双"); // 1 + 41 mod 2
    EXPECT_EQ(SumBigSmallForecaster().取下期预测(1), "大");

    SingleBetsForecaster singles;
    singles.configure(-1, 2, 50, "后二单式50注");
    for (int32_t seed : {1, 2, 3, 4, 5}) {
        const std::string forecast = singles.取下期预测(seed);
        ASSERT_EQ(forecast.back(), ' ');
        // The text ends with a separator, so a count of 50 also shows that no empty piece follows
        // the last number.
        const std::vector<std::string> numbers = text::splitText(forecast, " ");
        ASSERT_EQ(numbers.size(), 50u) << forecast;
        for (size_t i = 0; i < numbers.size(); ++i) {
            EXPECT_EQ(numbers[i].size(), 2u) << forecast;
            if (i > 0) {
                // Comparing text orders these as numbers because both are two characters wide: 07
                // comes before 31.
                EXPECT_LT(numbers[i - 1], numbers[i]) << forecast; // ascending and distinct
            }
        }
    }
    singles.configure(-1, 3, 1000, "后三单式1000注"); // every number: zero-filled 000..999
    // A thousand distinct three-digit numbers are the full set, so the seed has no influence. Each
    // takes four characters with its space: 12 cover the first three, 8 the last two.
    const std::string everyNumber = singles.取下期预测(9);
    EXPECT_EQ(everyNumber.substr(0, 12), "000 001 002 ");
    EXPECT_EQ(everyNumber.substr(everyNumber.size() - 8), "998 999 ");

    PositionalCompoundForecaster compound;
    compound.configure(1, "5*3*1", "前三复式5*3*1注");
    const std::vector<std::string> groups = text::splitText(compound.取下期预测(42), ",");
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].size(), 5u);
    EXPECT_EQ(groups[1].size(), 3u);
    EXPECT_EQ(groups[2].size(), 1u);
}

TEST(Forecasters, WindowsAndDisplayModes) {
    GroupThreeForecaster groupThree;
    // The group three window is fixed, so the setter has no effect on it.
    groupThree.setWindow(1);
    EXPECT_EQ(groupThree.getWindow(), 4);

    SingleBetsForecaster singles;
    singles.setDisplayMode(DisplayMode::Inline);
    EXPECT_EQ(singles.getDisplayMode(), DisplayMode::Listing);

    PositionalCompoundForecaster compound;
    // configure picks the mode from the pattern, and a second call on the same object replaces the
    // earlier choice.
    compound.configure(1, "5*5", "前二复式5*5注");
    EXPECT_EQ(compound.getDisplayMode(), DisplayMode::Inline);
    compound.configure(1, "5*5*5", "前三复式5*5*5注");
    EXPECT_EQ(compound.getDisplayMode(), DisplayMode::Listing);

    SureDigitForecaster sure;
    EXPECT_EQ(sure.getWindow(), 3);
    EXPECT_EQ(sure.getDisplayMode(), DisplayMode::Inline);
}

// The original changes after the clone is taken; shared state would show in the copy as position
// 2, 3 digits or window 1.
TEST(Forecasters, ClonesShareNothing) {
    PositionDigitsForecaster original;
    original.configure(-1, 5, "后一五码");
    const std::unique_ptr<Forecaster> copy = original.clone();
    original.configure(2, 3, "前二三码");
    original.setWindow(1);
    // This cast throws if clone returned a plain Forecaster, so the derived type has to survive
    // the copy.
    const auto& cloned = dynamic_cast<const PositionDigitsForecaster&>(*copy);
    EXPECT_EQ(cloned.getName(), "后一五码");
    EXPECT_EQ(cloned.position(), -1);
    EXPECT_EQ(cloned.digitCount(), 5);
    EXPECT_EQ(cloned.getWindow(), 3);
}

// The message boxes of the tests: keep what the plans reported.
class RecordingReporter : public PlanReporter {
public:
    void report(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// The base can be created and cloned, but a direct forecast or judgement is reported and answered
// with an empty text or false.
TEST(Forecasters, TheBaseReportsThatItWasCalledDirectly) {
    RecordingReporter reporter;
    Forecaster base;
    base.setReporter(&reporter);
    EXPECT_EQ(base.取下期预测(1), "");
    EXPECT_FALSE(base.验证预测(digitsOf("06738"), "7"));
    EXPECT_EQ(reporter.messages, (std::vector<std::string>{"错误！接口类函数 取下期预测（） 被直接调用",
                                                           "错误！接口类函数 验证预测 被直接调用"}));
    EXPECT_EQ(base.clone()->getWindow(), 3);
}

// Base forecasters serve as probes because each call leaves a message. Adding one before and one
// after setReporter covers both routes.
TEST(Forecasters, APlanManagerHandsItsReporterToEveryPlan) {
    RecordingReporter reporter;
    PlanManager manager;
    manager.addPlan(Forecaster()); // added before the reporter is given
    manager.setReporter(&reporter);
    manager.addPlan(Forecaster());
    // Two messages from each of two plans make 4; a first plan left without the reporter would
    // make it 2.
    manager.processDraw("20170204053", "06738", 1000);
    // Each plan: the forecast of its first row, then the judgement of the draw.
    EXPECT_EQ(reporter.messages.size(), 4u);

    manager.reset(); // as every rebuild does: the reporter stays
    manager.addPlan(Forecaster());
    // The recorder still holds the earlier 4 and the one new plan adds 2. Had reset dropped the
    // reporter, the count would stay at 4.
    manager.processDraw("20170204053", "06738", 1000);
    EXPECT_EQ(reporter.messages.size(), 6u);
}

} // namespace
} // namespace plans
