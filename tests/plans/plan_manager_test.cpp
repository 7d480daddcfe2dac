/*
 * Checks how a PlanManager turns names into configured forecasters and looks after the resulting
 * list. addPlanByName receives the bet type, the plan's own name and a window, and kindOf reads
 * the chosen class and parameters back for comparison with a table. Other tests cover seeds,
 * changes by name, reset and deep copies. List positions start at 1, which leaves 0 free for not
 * found. The answer of addPlanByName does not tell whether a plan was added, so planCount is
 * checked as well.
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

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace plans {
namespace {

// What a plan name should turn into: the forecaster class and its parameters.
enum class Kind {
    // Means that no plan was added; kindOf also gives it for a class it does not know.
    Refused,
    SureDigit,
    FrontMiddleBack,
    SumOddEven,
    SumBigSmall,
    OddEven,
    BigSmall,
    Digits,
    GroupSix,
    GroupThree,
    Singles,
    Compound
};

// Fields a kind does not use keep their defaults and are still compared, so kindOf must have left
// them untouched.
struct NameCase {
    const char* name;
    Kind kind;
    // Separate from kind because false has two meanings: fixed names such as 五星独胆 answer false
    // although their plan is added.
    bool returns = true;          // what addPlanByName answers
    int32_t where = 0;            // position or slice start
    int32_t size = 0;             // digit count, slice length or digits per number
    int32_t count = 0;            // single-bet number count
    std::vector<int32_t> pattern; // compound digit counts
};

// A pointer dynamic_cast gives null on a mismatch, so the first class that fits decides. Out
// parameters are written just for kinds that have them, so the caller has to clear them
// beforehand.
Kind kindOf(const Forecaster& f, int32_t& where, int32_t& size, int32_t& count,
            std::vector<int32_t>& pattern) {
    if (dynamic_cast<const SureDigitForecaster*>(&f)) {
        return Kind::SureDigit;
    }
    if (dynamic_cast<const FrontMiddleBackGroupThreeForecaster*>(&f)) {
        return Kind::FrontMiddleBack;
    }
    if (dynamic_cast<const SumOddEvenForecaster*>(&f)) {
        return Kind::SumOddEven;
    }
    if (dynamic_cast<const SumBigSmallForecaster*>(&f)) {
        return Kind::SumBigSmall;
    }
    if (auto* p = dynamic_cast<const PositionOddEvenForecaster*>(&f)) {
        where = p->position();
        return Kind::OddEven;
    }
    if (auto* p = dynamic_cast<const PositionBigSmallForecaster*>(&f)) {
        where = p->position();
        return Kind::BigSmall;
    }
    if (auto* p = dynamic_cast<const PositionDigitsForecaster*>(&f)) {
        where = p->position();
        size = p->digitCount();
        return Kind::Digits;
    }
    if (auto* p = dynamic_cast<const GroupSixForecaster*>(&f)) {
        where = p->sliceStart();
        size = p->sliceLength();
        return Kind::GroupSix;
    }
    if (auto* p = dynamic_cast<const GroupThreeForecaster*>(&f)) {
        where = p->sliceStart();
        size = p->sliceLength();
        return Kind::GroupThree;
    }
    if (auto* p = dynamic_cast<const SingleBetsForecaster*>(&f)) {
        where = p->sliceStart();
        size = p->digitsPerNumber();
        count = p->numberCount();
        return Kind::Singles;
    }
    if (auto* p = dynamic_cast<const PositionalCompoundForecaster*>(&f)) {
        where = p->sliceStart();
        pattern = p->digitCounts();
        return Kind::Compound;
    }
    // An added plan of another class ends here and fails the comparison, because rows that expect
    // Refused are finished earlier.
    return Kind::Refused;
}

TEST(PlanNames, ChooseAndConfigureTheForecaster) {
    // The numeral after 前 or 后 is a position for digit bets but a length for slice bets: 前二大小 has
    // position 2, 后二单式50注 has start -1 and length 2. In 前三十码 the position is 3 and the digit count
    // 10. Compound bets take their length from the pattern, so 后三复式1*2*3*4*5注 has five groups
    // despite the 三. Single bets stop at the numbers that exist, 100 for two digits, and at 32768.
    const NameCase cases[] = {
        {"五星独胆", Kind::SureDigit, false},
        {"前中后组三复式", Kind::FrontMiddleBack, false},
        {"五星和值单双", Kind::SumOddEven, false},
        {"五星和值大小", Kind::SumBigSmall, false},
        {"后一单双", Kind::OddEven, true, -1},
        {"前二大小", Kind::BigSmall, true, 2},
        {"五星单双", Kind::OddEven, true, 1},
        {"后一单双大小", Kind::OddEven, true, -1}, // 单双 is looked for first
        {"后一五码", Kind::Digits, true, -1, 5},
        {"前三十码", Kind::Digits, true, 3, 10},
        {"后三组六复式", Kind::GroupSix, true, -1, 3},
        {"前三组六复式", Kind::GroupSix, true, 1, 3},
        {"五星组六复式", Kind::GroupSix, true, 1, 5},
        {"后三组三复式", Kind::GroupThree, true, -1, 3},
        {"后二单式50注", Kind::Singles, true, -1, 2, 50},
        {"后二单式100注", Kind::Singles, true, -1, 2, 100},
        {"前一单式10注", Kind::Singles, true, 1, 1, 10},
        {"五星单式32768注", Kind::Singles, true, 1, 5, 32768},
        {"前三复式5*5*5注", Kind::Compound, true, 1, 0, 0, {5, 5, 5}},
        {"后二复式10*1注", Kind::Compound, true, -1, 0, 0, {10, 1}},
        {"后三复式1*2*3*4*5注", Kind::Compound, true, -1, 0, 0, {1, 2, 3, 4, 5}},
        // Refused: nothing added.
        {"", Kind::Refused, false},
        {"中三组六复式", Kind::Refused, false}, // no 前, 后 or 五星
        {"后二单式", Kind::Refused, false},     // no 注
        {"后二单式注50", Kind::Refused, false}, // no count before 注
        {"后二复式5*5", Kind::Refused, false},
        {"后二和值", Kind::Refused, false}, // no bet type
        {"后x大小", Kind::Refused, false},  // not a numeral
        {"前六大小", Kind::Refused, false}, // beyond the five digits
        {"后十组六复式", Kind::Refused, false},
        {"前零单双", Kind::Refused, false},
        {"后一零码", Kind::Refused, false}, // digit count below 1
        {"后一X码", Kind::Refused, false},
        {"后二单式0注", Kind::Refused, false},
        {"后二单式101注", Kind::Refused, false}, // more numbers than two digits hold
        {"后一单式11注", Kind::Refused, false},
        {"五星单式32769注", Kind::Refused, false}, // more than the generator can draw
        {"前二复式11*5注", Kind::Refused, false},
        {"前二复式0*5注", Kind::Refused, false},
        {"前二复式5**5注", Kind::Refused, false},
        {"前二复式注", Kind::Refused, false},
        {"前三复式1*1*1*1*1*1注", Kind::Refused, false}, // six positions
    };
    for (const NameCase& c : cases) {
        PlanManager manager;
        EXPECT_EQ(manager.addPlanByName(c.name, c.name, 0), c.returns) << c.name;
        if (c.kind == Kind::Refused) {
            EXPECT_EQ(manager.planCount(), 0) << c.name;
            continue;
        }
        // Fatal, because the plan at position 1 is dereferenced next.
        ASSERT_EQ(manager.planCount(), 1) << c.name;
        const Plan& plan = *manager.planAt(1);
        EXPECT_EQ(plan.name, c.name);
        int32_t where = 0, size = 0, count = 0;
        std::vector<int32_t> pattern;
        EXPECT_EQ(kindOf(*plan.forecaster, where, size, count, pattern), c.kind) << c.name;
        EXPECT_EQ(where, c.where) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(pattern, c.pattern) << c.name;
    }
}

TEST(PlanNames, PlanNameWindowAndDisplayModeComeFromTheForecaster) {
    PlanManager manager;
    // Window 0 asks for the forecaster's own, 4 for group three; the 2 in the next call is used as
    // given.
    EXPECT_TRUE(manager.addPlanByName("后三组三复式", "组三计划", 0));
    EXPECT_TRUE(manager.addPlanByName("后三组六复式", "后三组六复式", 2));
    EXPECT_FALSE(manager.addPlanByName("五星独胆", "ignored", 1)); // fixed names keep their name and window
    EXPECT_TRUE(manager.addPlanByName("后二单式50注", "后二单式50注", 0));
    // Four, because the fixed name was added in spite of its false answer.
    ASSERT_EQ(manager.planCount(), 4);
    EXPECT_EQ(manager.planNameAt(1), "组三计划");
    EXPECT_EQ(manager.planAt(1)->window, 4);
    EXPECT_EQ(manager.planAt(2)->window, 2);
    EXPECT_EQ(manager.planNameAt(3), "五星独胆");
    EXPECT_EQ(manager.planAt(3)->window, 3);
    EXPECT_EQ(manager.planAt(4)->displayMode, DisplayMode::Listing);
    // The three bytes are read highest first: 0x0343c1 = 3 * 65536 + 17345 = 213953.
    EXPECT_EQ(manager.planAt(4)->nameSeed, 213953); // MD5 of the GBK name begins 0343c1
}

// A name seed takes the first three bytes of the digest, a key seed the first four as a signed
// 32-bit number without its sign: 0x90015098 reads as -1878962024 and becomes 1878962024. Hashing
// the same Chinese text in another encoding would change the seeds.
TEST(PlanSeeds, ComeFromTheMd5OfTheGbkText) {
    EXPECT_EQ(nameSeedOf("后一大小"), 9337885); // 8e7c1d...
    EXPECT_EQ(nameSeedOf("五星独胆"), 4942325); // 4b69f5...
    EXPECT_EQ(keySeedOf(""), 0);                // not the MD5 of the empty text
    EXPECT_EQ(keySeedOf("计划"), 684322560);    // 28c9ef00
    EXPECT_EQ(keySeedOf("abc"), 1878962024);    // 90015098: negative as 32 bits, negated
    EXPECT_EQ(keySeedOf("测试"), 15468555);     // ff13f7f5

    PlanManager manager;
    manager.setPlanKey("计划");
    EXPECT_EQ(manager.planKey(), "计划");
    EXPECT_EQ(manager.keySeed(), 684322560);
    manager.setPlanKey("");
    EXPECT_EQ(manager.keySeed(), 0);
}

TEST(PlanList, FindRemoveAndSetByName) {
    PlanManager manager;
    manager.addPlanByName("后一大小", "后一大小", 0);
    // Plans 1 and 2 now share a name but differ in class, so the removal further down can tell
    // which of them went.
    manager.addPlanByName("后一单双", "后一大小", 0); // same name, another bet type
    manager.addPlanByName("前二大小", "前二大小", 0);

    EXPECT_EQ(manager.findPlan("前二大小"), 3);
    EXPECT_EQ(manager.findPlan("前二大小 "), 0); // exact match only
    // Positions outside 1..3 and unknown names give empty texts.
    EXPECT_EQ(manager.planNameAt(0), "");
    EXPECT_EQ(manager.planNameAt(4), "");
    EXPECT_EQ(manager.renderPlanAt(4), "");
    EXPECT_EQ(manager.currentForecastNamed("nothing"), "");

    // An unknown name changes nothing, so the windows keep the 3 they got from their forecasters.
    manager.setPlanWindow("unknown", 1);
    for (const Plan& plan : manager.plans()) {
        EXPECT_EQ(plan.window, 3);
    }
    manager.setPlanWindow("前二大小", 2);
    EXPECT_EQ(manager.planAt(3)->window, 2);
    EXPECT_EQ(manager.planAt(1)->window, 3);
    manager.setAllWindows(1);
    for (const Plan& plan : manager.plans()) {
        EXPECT_EQ(plan.window, 1);
    }
    manager.setPlanDisplayMode("前二大小", DisplayMode::Listing);
    EXPECT_EQ(manager.planAt(3)->displayMode, DisplayMode::Listing);
    EXPECT_EQ(manager.planAt(1)->displayMode, DisplayMode::Inline);

    EXPECT_EQ(manager.removePlan("后一大小"), 1); // only the first of the two
    ASSERT_EQ(manager.planCount(), 2);
    // The odd-even plan has moved up to position 1, so the big-small plan was the one removed.
    EXPECT_NE(dynamic_cast<const PositionOddEvenForecaster*>(manager.planAt(1)->forecaster.get()), nullptr);
    EXPECT_EQ(manager.removePlan("nothing"), 0);

    // These values differ from the defaults, so the checks after reset show that each was really
    // restored: 5 rows to 0, false to true.
    manager.setMaxRows(5);
    manager.setResetAfterMisses(false);
    manager.setPlanKey("abc");
    manager.reset();
    EXPECT_EQ(manager.planCount(), 0);
    EXPECT_EQ(manager.maxRows(), 0);
    EXPECT_TRUE(manager.resetAfterMisses());
    EXPECT_EQ(manager.planKey(), "");
    EXPECT_EQ(manager.keySeed(), 0);
}

TEST(PlanList, CopiesAreDeep) {
    PlanManager manager;
    manager.addPlanByName("后一五码", "后一五码", 0);
    // Gives the plan rows, as comparing two empty lists would say nothing about copying.
    manager.processDraw("20170204053", "06738", 1000);
    ASSERT_FALSE(manager.planAt(1)->rows.empty());

    Plan copy;
    EXPECT_TRUE(manager.copyPlanNamed("后一五码", copy));
    EXPECT_NE(copy.forecaster.get(), manager.planAt(1)->forecaster.get());
    EXPECT_EQ(copy.rows, manager.planAt(1)->rows);
    EXPECT_EQ(copy.nameSeed, manager.planAt(1)->nameSeed);
    // A failed lookup must leave its target as it was, rows included.
    Plan untouched = copy;
    EXPECT_FALSE(manager.copyPlanNamed("nothing", untouched));
    EXPECT_EQ(untouched.rows, copy.rows);

    // The snapshot is taken before another draw and a direct edit of a row. If the managers shared
    // rows, either change would show in it and break the match with the earlier copy.
    const PlanManager snapshot = manager;
    manager.processDraw("20170204054", "11111", 1000);
    manager.planAt(1)->rows.front().forecast = "changed";
    EXPECT_EQ(snapshot.planAt(1)->rows, copy.rows);
    EXPECT_NE(snapshot.planAt(1)->forecaster.get(), manager.planAt(1)->forecaster.get());
}

} // namespace
} // namespace plans
