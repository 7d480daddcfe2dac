// The panel's statistics kept over a store: the same figures as counting every stored draw afresh,
// whichever way the draws came in.

#include "clock/clock.h"
#include "draws/draw_file.h"
#include "draws/draw_statistics.h"
#include "server/lottery/lottery.h"
#include "server/publish/panel_statistics.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// 2026-03-11 10:03:00 in UTC+8: every draw of the day before is due.
constexpr int64_t kMorning = 1'773'108'180 + 86'400;

draws::DrawRecord drawOf(int sequence, std::string result) {
    char number[4];
    std::snprintf(number, sizeof number, "%03d", sequence);
    return draws::DrawRecord{"20260310", number, "2026-03-10 10:00:00", std::move(result), 1};
}

class PanelStatisticsTest : public testing::Test {
protected:
    void SetUp() override {
        server::LotterySettings settings;
        settings.mode = server::LotteryMode::Relays; // every draw comes from the test, as a relay's
        settings.relay.sourceNames = {"test"};
        auto opened = server::Lottery::open(database, settings, clock);
        ASSERT_TRUE(opened) << opened.error();
        lottery = std::move(*opened);
    }

    void add(const std::vector<draws::DrawRecord>& records) {
        const auto admission = lottery->admitAnswer(0, draws::feedRowsOf(records));
        ASSERT_TRUE(admission) << admission.error();
        ASSERT_EQ(admission->admittedCount(), records.size());
    }

    // The figures of every stored draw, counted afresh.
    draws::DrawStatistics afresh() {
        const auto newestFirst = lottery->draws().newest(1'000'000);
        EXPECT_TRUE(newestFirst) << newestFirst.error();
        std::vector<std::string> results;
        for (auto draw = newestFirst->rbegin(); draw != newestFirst->rend(); ++draw) {
            results.push_back(draw->draw.result);
        }
        return draws::drawStatistics(results, kWindow);
    }

    std::shared_ptr<const draws::DrawStatistics> shown(server::PanelStatistics& statistics) {
        auto figures = statistics.upTo(lottery->current()->pair.latest.issueNumber());
        EXPECT_TRUE(figures) << (figures ? "" : figures.error());
        return figures ? *figures : nullptr;
    }

    static void expectSame(const draws::DrawStatistics& a, const draws::DrawStatistics& b) {
        EXPECT_EQ(a.draws, b.draws);
        for (size_t position = 0; position < draws::kPositions; ++position) {
            EXPECT_EQ(a.positions[position].counts, b.positions[position].counts) << position;
            EXPECT_EQ(a.positions[position].omission, b.positions[position].omission) << position;
            EXPECT_EQ(a.positions[position].maxOmission, b.positions[position].maxOmission) << position;
            EXPECT_EQ(a.positions[position].bigSmallRun.length, b.positions[position].bigSmallRun.length);
        }
    }

    static constexpr int32_t kWindow = 4;
    testsupport::TempDir directory;
    std::string database = directory.file("lottery.db");
    clocks::ManualClock clock{kMorning};
    std::unique_ptr<server::Lottery> lottery;
};

TEST_F(PanelStatisticsTest, KeptForTheNewestDrawAndMovedOnByEachNewOne) {
    server::PanelStatistics statistics(*lottery, kWindow);
    const auto empty = shown(statistics);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->draws, 0);

    add({drawOf(1, "12345"), drawOf(2, "67890"), drawOf(3, "12345")});
    const auto first = shown(statistics);
    expectSame(*first, afresh());
    EXPECT_EQ(shown(statistics), first); // asked again for the same draw: kept, not counted again

    for (int sequence = 4; sequence <= 9; ++sequence) {
        add({drawOf(sequence, sequence % 2 == 0 ? "55555" : "00000")});
        expectSame(*shown(statistics), afresh());
    }
    EXPECT_EQ(shown(statistics)->positions[0].counts[5], 2); // the window of four: 6, 8 and 7, 9
}

TEST_F(PanelStatisticsTest, DrawsStoredBehindTheNewestAreCounted) {
    server::PanelStatistics statistics(*lottery, kWindow);
    add({drawOf(1, "11111"), drawOf(3, "33333"), drawOf(4, "44444")});
    EXPECT_EQ(shown(statistics)->positions[0].omission[2], 3);

    // A relay fills the gap: the newest draw is the same, the history is not.
    add({drawOf(2, "22222")});
    const auto filled = shown(statistics);
    expectSame(*filled, afresh());
    EXPECT_EQ(filled->draws, 4);
    EXPECT_EQ(filled->positions[0].omission[2], 2);

    // Another process (lottery-server import) stores an earlier draw and a newer one.
    auto importer = server::DrawStore::open(database);
    ASSERT_TRUE(importer) << importer.error();
    const auto imported = [](const draws::DrawRecord& draw) {
        return server::StoredDraw{draw, {server::DrawOrigin::Imported, "draws.csv"}};
    };
    auto stored =
        (*importer)->insertNew({imported(drawOf(5, "55555")), imported(drawOf(120, "99999"))}, true);
    ASSERT_TRUE(stored) << stored.error();
    stored = (*importer)->insertNew({imported(draws::DrawRecord{"20260309", "120", "", "98765", 1})}, true);
    ASSERT_TRUE(stored) << stored.error();
    lottery->refreshFromStore();
    const auto afterImport = shown(statistics);
    expectSame(*afterImport, afresh());
    EXPECT_EQ(afterImport->draws, 7);
    EXPECT_EQ(afterImport->positions[0].maxOmission[9], 5); // 20260309120, then none until 120
}

} // namespace
