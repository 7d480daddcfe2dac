// The one door, over a real store in a temporary directory: the rules every draw meets, an operator's
// file all or nothing, a relayed answer row by row, several sources that must agree, rows published
// before their draw, and made-up rows.

#include "draws/draw_file.h"
#include "draws/lottery_time.h"
#include "server/lottery/draw_door.h"
#include "server/lottery/draw_view.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using server::DrawDoor;
using server::Refusal;

// 2019-07-09 12:00:00 in UTC+8, on the standard timetable: issue 036 (12:00) has just fallen due, 037
// is due at 12:10.
constexpr int64_t kNoon = 1'562'644'800;
const draws::LotteryCalendar kCalendar(draws::Timetable::standard(), 480);

struct Row {
    std::string issue;
    std::string result;
    bool generated = false;
};

// An upstream's answer, read as the relay reads it.
std::vector<draws::FeedRow> answer(const std::vector<Row>& rows) {
    nlohmann::json feed;
    feed["data"] = nlohmann::json::array();
    for (const Row& row : rows) {
        std::string opencode;
        for (const char digit : row.result) {
            opencode += (opencode.empty() ? "" : ",") + std::string(1, digit);
        }
        nlohmann::json item = {{"expect", row.issue}, {"opencode", opencode}};
        if (row.generated) {
            item["origin"] = "generated";
        }
        feed["data"].push_back(item);
    }
    const draws::FeedRows read = draws::readFeedRows(feed.dump(), kCalendar);
    EXPECT_TRUE(read.ok) << read.error;
    return read.rows;
}

class DrawDoorTest : public testing::Test {
protected:
    DrawDoorTest() {
        auto opened = server::DrawStore::open(path);
        EXPECT_TRUE(opened) << opened.error();
        store = std::move(*opened);
        auto view = server::DrawView::open(path);
        EXPECT_TRUE(view) << view.error();
        reader = std::move(*view);
    }

    DrawDoor door(std::vector<std::string> sources = {"a"}, int agree = 1, bool acceptGenerated = false) {
        return DrawDoor(*store, kCalendar, DrawDoor::Rules{std::move(sources), agree, acceptGenerated});
    }

    std::vector<server::StoredDraw> stored() {
        auto draws = reader->newest(1000);
        EXPECT_TRUE(draws) << draws.error();
        return draws ? std::move(*draws) : std::vector<server::StoredDraw>{};
    }
    std::map<std::string, std::string> results() {
        std::map<std::string, std::string> byIssue;
        for (const auto& draw : stored()) {
            byIssue[draw.draw.issueNumber()] = draw.draw.result;
        }
        return byIssue;
    }

    testsupport::TempDir directory;
    std::string path = directory.file("lottery.db");
    std::unique_ptr<server::DrawStore> store;
    std::unique_ptr<server::DrawView> reader;
};

// The admission of a call that must not fail.
server::Admission admitted(base::Result<server::Admission> admission) {
    EXPECT_TRUE(admission) << admission.error();
    return admission ? std::move(*admission) : server::Admission{};
}

std::map<std::string, Refusal> causes(const server::Admission& admission) {
    std::map<std::string, Refusal> byIssue;
    for (const auto& refused : admission.refused) {
        byIssue[refused.issue] = refused.cause;
    }
    return byIssue;
}

TEST_F(DrawDoorTest, EveryRowMeetsTheRulesAndOneBadRowCostsOnlyItself) {
    DrawDoor relay = door();
    const auto admission =
        admitted(relay.admitAnswer(0,
                                   answer({
                                       {"20190709036", "36363"}, // due now
                                       {"20190709037", "37373"}, // due at 12:10, ten minutes on
                                       {"20190710001", "00001"}, // tomorrow's
                                       {"20190230001", "22222"}, // no such day
                                       {"20190709121", "12121"}, // the day has 120
                                       {"19991231120", "19991"}, // before 2000
                                       {"20190709034", "7070"},  // not five digits
                                       {"20190709035", "35353"}, // good
                                   }),
                                   kNoon));
    EXPECT_EQ(results(),
              (std::map<std::string, std::string>{{"20190709035", "35353"}, {"20190709036", "36363"}}));
    EXPECT_EQ(causes(admission), (std::map<std::string, Refusal>{{"20190709037", Refusal::Early},
                                                                 {"20190710001", Refusal::Early},
                                                                 {"20190230001", Refusal::NotADay},
                                                                 {"20190709121", Refusal::Sequence},
                                                                 {"19991231120", Refusal::Before2000},
                                                                 {"20190709034", Refusal::Unreadable}}));
    for (const auto& draw : stored()) {
        EXPECT_EQ(draw.provenance.origin, server::DrawOrigin::Relayed);
        EXPECT_EQ(draw.provenance.detail, "a");
    }
    // Two minutes early is early enough; a second more is not.
    const auto oneSecondMore =
        admitted(relay.admitAnswer(0, answer({{"20190709038", "38383"}}), kNoon + 1079));
    EXPECT_EQ(causes(oneSecondMore), (std::map<std::string, Refusal>{{"20190709038", Refusal::Early}}));
    EXPECT_EQ(
        admitted(relay.admitAnswer(0, answer({{"20190709038", "83838"}}), kNoon + 1080)).admittedCount(), 1u);
}

TEST_F(DrawDoorTest, AStoredResultIsNeverOverwrittenAndTheOperatorCorrectsIt) {
    DrawDoor relay = door();
    admitted(relay.admitAnswer(0, answer({{"20190709035", "35353"}}), kNoon));
    const auto admission =
        admitted(relay.admitAnswer(0, answer({{"20190709035", "99999"}, {"20190709036", "36363"}}), kNoon));
    EXPECT_EQ(admission.admittedCount(), 1u);
    ASSERT_EQ(admission.refused.size(), 1u);
    EXPECT_EQ(admission.refused[0].cause, Refusal::Contradiction);
    EXPECT_EQ(admission.refused[0].detail, "35353");
    EXPECT_EQ(results()["20190709035"], "35353");
    ASSERT_EQ(relay.disputes().size(), 1u);
    EXPECT_EQ(relay.disputes()[0].stored, "35353");

    const auto old = relay.correct("20190709035", "99999", kNoon);
    ASSERT_TRUE(old) << old.error();
    EXPECT_EQ(*old, "35353");
    EXPECT_EQ(results()["20190709035"], "99999");
    EXPECT_NE(stored().back().provenance.detail.find("35353"), std::string::npos);
    // The source agrees with the stored result now: no dispute left.
    admitted(relay.admitAnswer(0, answer({{"20190709035", "99999"}, {"20190709036", "36363"}}), kNoon));
    EXPECT_TRUE(relay.disputes().empty());

    EXPECT_FALSE(relay.correct("20190709037", "12345", kNoon)) << "not stored, and early";
    EXPECT_FALSE(relay.correct("20190709060", "12345", kNoon)) << "not stored";
    EXPECT_FALSE(relay.correct("20190709035", "1234", kNoon));
    EXPECT_FALSE(relay.correct("2019070907", "12345", kNoon));
    EXPECT_EQ(results()["20190709035"], "99999");
}

TEST_F(DrawDoorTest, AnOperatorsFileIsAllOrNothing) {
    DrawDoor files = door({});
    const std::vector<draws::DrawRecord> good = {{"20190709", "034", "2019-07-09 11:40:00", "34343", 1},
                                                 {"20190709", "035", "2019-07-09 11:50:00", "35353", 1}};
    auto withFuture = good;
    withFuture.push_back({"20991231", "001", "2099-12-31 00:05:00", "99999", 1});
    const auto refused = admitted(files.admitFile(withFuture, "draws.csv", kNoon));
    EXPECT_EQ(causes(refused), (std::map<std::string, Refusal>{{"20991231001", Refusal::Early}}));
    EXPECT_TRUE(stored().empty());

    EXPECT_EQ(admitted(files.admitFile(good, "draws.csv", kNoon)).admittedCount(), 2u);
    auto contradicting = good;
    contradicting[0].result = "00000";
    contradicting.push_back({"20190709", "036", "2019-07-09 12:00:00", "36363", 1});
    const auto contradiction = admitted(files.admitFile(contradicting, "more.csv", kNoon));
    EXPECT_EQ(causes(contradiction),
              (std::map<std::string, Refusal>{{"20190709034", Refusal::Contradiction}}));
    EXPECT_EQ(stored().size(), 2u) << "072 is not stored either";
    EXPECT_EQ(stored()[0].provenance.origin, server::DrawOrigin::Imported);
    EXPECT_EQ(stored()[0].provenance.detail, "draws.csv");
}

TEST_F(DrawDoorTest, SeveralSourcesAdmitWhatKOfThemAgreeOnAndHoldWhatTheyDisputeUntilThen) {
    DrawDoor relay = door({"a", "b", "c"}, 2);
    EXPECT_EQ(admitted(relay.admitAnswer(0, answer({{"20190709036", "36363"}}), kNoon)).admittedCount(), 0u)
        << "one source is not enough";
    EXPECT_TRUE(relay.disputes().empty());
    const auto disagreeing = admitted(relay.admitAnswer(1, answer({{"20190709036", "00000"}}), kNoon));
    EXPECT_EQ(causes(disagreeing), (std::map<std::string, Refusal>{{"20190709036", Refusal::Disputed}}));
    ASSERT_EQ(relay.disputes().size(), 1u);
    EXPECT_FALSE(relay.disputes()[0].stored);
    EXPECT_EQ(relay.disputes()[0].results.size(), 2u);
    EXPECT_TRUE(stored().empty());

    // The third agrees with the first: admitted, from both; the second still says otherwise.
    EXPECT_EQ(admitted(relay.admitAnswer(2, answer({{"20190709036", "36363"}}), kNoon + 5)).admittedCount(),
              1u);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].draw.result, "36363");
    EXPECT_EQ(stored()[0].provenance.detail, "a、c");
    ASSERT_EQ(relay.disputes().size(), 1u);
    EXPECT_EQ(relay.disputes()[0].stored, "36363");
    EXPECT_EQ(relay.disputes()[0].firstSeenUnix, kNoon);
    // The second's next answer no longer carries the issue: its word is gone, and the dispute with it.
    admitted(relay.admitAnswer(1, answer({{"20190709035", "35353"}}), kNoon + 10));
    EXPECT_TRUE(relay.disputes().empty());
    EXPECT_EQ(relay.openDisputes(), 0u);
}

TEST_F(DrawDoorTest, ARowPublishedBeforeItsDrawStaysRefusedWhenItFallsDue) {
    DrawDoor relay = door();
    const auto early =
        admitted(relay.admitAnswer(0, answer({{"20190709037", "37373"}, {"20190709036", "36363"}}), kNoon));
    EXPECT_EQ(causes(early), (std::map<std::string, Refusal>{{"20190709037", Refusal::Early}}));
    EXPECT_TRUE(early.refused[0].firstSeen);
    const auto again =
        admitted(relay.admitAnswer(0, answer({{"20190709037", "37373"}, {"20190709036", "36363"}}), kNoon));
    ASSERT_EQ(again.refused.size(), 1u);
    EXPECT_FALSE(again.refused[0].firstSeen) << "logged and counted once while the source sends it";

    const int64_t due = kNoon + 600; // 037's due time
    const auto atItsTime = admitted(relay.admitAnswer(0, answer({{"20190709037", "37373"}}), due));
    EXPECT_EQ(causes(atItsTime), (std::map<std::string, Refusal>{{"20190709037", Refusal::Early}}));
    EXPECT_EQ(results().count("20190709037"), 0u);
    EXPECT_EQ(admitted(relay.admitAnswer(0, answer({{"20190709037", "73737"}}), due)).admittedCount(), 1u)
        << "another result, given after the draw";
}

TEST_F(DrawDoorTest, MadeUpRowsComeInOnlyWhenTakenAndStayMadeUp) {
    const std::vector<Row> rows = {{"20190709036", "36363", true}, {"20190710050", "50505", true}};
    const auto refused = admitted(door().admitAnswer(0, answer(rows), kNoon));
    EXPECT_EQ(causes(refused), (std::map<std::string, Refusal>{{"20190709036", Refusal::Generated},
                                                               {"20190710050", Refusal::Generated}}));
    EXPECT_TRUE(stored().empty());

    EXPECT_EQ(admitted(door({"a"}, 1, true).admitAnswer(0, answer(rows), kNoon)).admittedCount(), 2u)
        << "a demonstration's pace runs ahead of the calendar";
    for (const auto& draw : stored()) {
        EXPECT_EQ(draw.provenance.origin, server::DrawOrigin::Generated);
    }
}

} // namespace
