/*
 * Checks how many of the 100,000 five-digit results a forecast text hits, and the chance that a
 * plan row hits within its window. Plan names are read into forecasters, which go to countHits
 * together with a text; hand arithmetic and countHitsByTrying supply the expected counts.
 * rowHitChance combines such a count with a number of issues, and HitOdds chooses which text
 * stands for a plan.
 */
#include "plans/group_six_forecaster.h"
#include "plans/hit_odds.h"
#include "plans/plan_name_grammar.h"
#include "plans/position_digits_forecaster.h"
#include "plans/positional_compound_forecaster.h"
#include "plans/single_bets_forecaster.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace plans {
namespace {

// The pointer is a member of the local reading, so it has to be moved out explicitly; a unique_ptr
// cannot be copied.
std::unique_ptr<Forecaster> forecasterNamed(const char* name) {
    PlanNameReading reading = readPlanName(name, name);
    EXPECT_NE(reading.forecaster, nullptr) << name;
    return std::move(reading.forecaster);
}

TEST(HitOdds, ExactCountsOfTheHundredThousandResults) {
    struct Case {
        const char* plan;
        const char* forecast;
        int32_t hits; // of 100,000
    };
    // Hits on the digits that matter are multiplied by the free digits: 3*4 gives 12 of 100 pairs,
    // times 1000 is 12000. A group three pair digit has 3 places times 9 other digits plus the
    // triple, 28. Three overlapping runs without a pair have 720 starts, then 8 choices each for
    // the fourth and fifth digit, which must avoid the two before it: 100000 - 46080 = 53920.
    const Case cases[] = {
        {"后一大小", "大", 50000},
        {"后一大小", "小", 50000},
        {"后一大小", "单", 0}, // not one of its texts
        {"五星和值大小", "小", 50000},
        {"五星和值单双", "双", 50000},
        {"前二单双", "单", 50000},
        {"五星独胆", "7", 40951}, // 1 - 0.9^5
        {"五星独胆", "77", 0},
        {"后一五码", "13579", 50000},
        {"后一五码", "1133", 20000}, // two different digits
        {"后二复式3*4注", "123,4567", 12000},
        {"后二复式3*4注", "123", 0}, // a missing group never hits
        {"前三复式5*5*5注", "01234,56789,02468", 12500},
        {"后二单式50注", "", 0},
        {"后二单式3注", "07 31 58 ", 3000},
        {"后二单式3注", "0731", 3000},    // 07, 73 and 31 all stand in the text
        {"后三组六复式", "012", 6 * 100}, // n digits: n(n-1)(n-2)/1000
        {"后三组六复式", "0123", 24 * 100},
        {"后三组六复式", "01234567", 336 * 100},
        {"后三组六复式", "0123456789", 720 * 100},
        {"后三组三复式", "01234567", 8 * 28 * 100},             // 28 pairs and triples a pair digit
        {"后二组三复式", "5", 1000},                            // 55 only
        {"前中后组三复式", "0123456789", 100000 - 720 * 8 * 8}, // all but three runs of different digits
    };
    for (const Case& c : cases) {
        const auto forecaster = forecasterNamed(c.plan);
        EXPECT_EQ(countHits(*forecaster, c.forecast), c.hits) << c.plan << " " << c.forecast;
    }
}

// A bet type the closed forms do not know: its count is found by trying every result.
class FirstEqualsLastForecaster : public ClonableForecaster<FirstEqualsLastForecaster> {
public:
    std::string getName() const override { return "首尾同号"; }
    std::string 取下期预测(int32_t /*seed*/) override { return "="; }
    // The forecast is ignored, so each text has the same count: 10 equal end digits times 1000
    // middles, 10000.
    bool 验证预测(const DrawDigits& digits, std::string_view /*forecast*/) const override {
        return digits.front() == digits.back();
    }
};

TEST(HitOdds, TheClosedFormOfEveryBetTypeEqualsTryingEveryResult) {
    std::vector<std::unique_ptr<Forecaster>> forecasters;
    for (const char* name :
         {"五星独胆", "前中后组三复式", "五星和值单双", "五星和值大小", "后一单双", "前二单双", "后一大小",
          "前三大小", "后一五码", "前二三码", "后三组六复式", "前四组六复式", "后三组三复式", "前五组三复式",
          "后二单式50注", "前三单式300注", "前三复式5*5*5注", "后四复式2*3*4*5注"}) {
        forecasters.push_back(forecasterNamed(name));
    }
    // Configurations no plan name makes: runs and positions that leave the five digits.
    auto cutGroupSix = std::make_unique<GroupSixForecaster>();
    // Positions 4, 5 and 6 are asked of a five-digit result; both ways of counting must still
    // agree.
    cutGroupSix->configure(4, 3, "cut");
    forecasters.push_back(std::move(cutGroupSix));
    auto outsideDigit = std::make_unique<PositionDigitsForecaster>();
    outsideDigit->configure(6, 5, "outside");
    forecasters.push_back(std::move(outsideDigit));
    auto cutSingles = std::make_unique<SingleBetsForecaster>();
    cutSingles->configure(5, 2, 10, "cut");
    forecasters.push_back(std::move(cutSingles));
    auto sixPositions = std::make_unique<PositionalCompoundForecaster>();
    sixPositions->configure(1, "5*5*5*5*5*5", "six");
    forecasters.push_back(std::move(sixPositions));
    forecasters.push_back(std::make_unique<FirstEqualsLastForecaster>());

    for (const auto& forecaster : forecasters) {
        // Each type also gets texts shaped for others, with repeated digits, uneven groups and
        // overlapping numbers, so a closed form cannot rely on receiving its own shape.
        std::vector<std::string> forecasts{"", "单", "大", "5", "1,22,333", "0731 9"};
        for (const int32_t seed : {0, 20170204}) {
            forecasts.push_back(forecaster->取下期预测(seed));
        }
        for (const std::string& forecast : forecasts) {
            EXPECT_EQ(countHits(*forecaster, forecast), countHitsByTrying(*forecaster, forecast))
                << forecaster->getName() << " [" << forecast << "]";
        }
    }
}

// The base reports direct calls of 验证预测, so an empty message list shows that the 0 came without
// trying results.
TEST(HitOdds, TheBareInterfaceNeverHitsAndIsNotAsked) {
    struct Reports : PlanReporter {
        void report(const std::string& message) override { messages.push_back(message); }
        std::vector<std::string> messages;
    } reports;
    Forecaster bare;
    bare.setReporter(&reports);
    EXPECT_EQ(countHits(bare, "7"), 0);
    EXPECT_TRUE(reports.messages.empty());
}

TEST(HitOdds, RowChanceWrittenAsTheHitRate) {
    struct Case {
        int32_t hits;
        int32_t issues;
        const char* text;
    };
    // With p = hits / 100,000 the chance is 1 - (1 - p)^issues: 12000 over 3 gives 1 - 0.88^3 =
    // 0.318528, written 31.85. Trailing zeros are dropped, and rounding can reach the ends: 99999
    // over 2 becomes 100.
    const Case cases[] = {
        {50000, 3, "87.5"},  {40951, 1, "40.95"}, {50000, 1, "50"}, {12000, 3, "31.85"},
        {12345, 1, "12.35"}, // 12.345 exactly: half up
        {50000, 5, "96.88"}, // 96.875 exactly: half up
        {22400, 4, "63.74"}, {1, 120, "0.12"},    {0, 3, "0"},      {100000, 2, "100"},
        {99999, 2, "100"},   {50000, 0, "0"},     {5, 1, "0.01"},   {4, 1, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowHitChanceText(c.hits, c.issues), c.text) << c.hits << " over " << c.issues;
    }
    EXPECT_DOUBLE_EQ(rowHitChance(50000, 3), 0.875);
    EXPECT_DOUBLE_EQ(rowHitChance(50000, 0), 0);
}

TEST(HitOdds, APlanIsJudgedByItsOpenRowOrElseBySeedZero) {
    Plan plan;
    plan.forecaster = forecasterNamed("后一五码");
    plan.window = 1;
    HitOdds odds;
    // No rows: the forecast of seed 0, five digits.
    EXPECT_EQ(odds.planHits(plan), 50000);
    EXPECT_EQ(odds.planRateText(plan), "50");

    // The finished row comes first and must be passed over: its one digit would give 10000, the
    // open row's two digits give 20000.
    plan.rows.push_back(PlanRow{.state = RowState::Hit, .forecast = "1"});
    plan.rows.push_back(PlanRow{.state = RowState::Pending, .forecast = "12"});
    EXPECT_EQ(odds.planHits(plan), 20000);
    // Two issues at 0.2 each: 1 - 0.8^2 = 0.36.
    plan.window = 2;
    EXPECT_EQ(odds.planRateText(plan), "36");
    // Another forecast of the same shape gives the same count.
    EXPECT_EQ(odds.hits(*plan.forecaster, "89"), 20000);

    EXPECT_EQ(odds.planHits(Plan{}), 0); // no forecaster at all
}

} // namespace
} // namespace plans
