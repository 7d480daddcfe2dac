// The figures' registry and its text exposition, below HTTP (promtool reads the served form in the
// metrics route's own test).

#include "server/publish/metrics.h"

#include <gtest/gtest.h>

namespace {

using server::Metrics;

// Pins the exposition text character by character for a registry filled by hand. A series is
// obtained by name and labels and changed through the returned reference, and exposition() then
// prints the current values. The first test covers grouping, order and identity of series, the
// second escaping and a name claimed by two types.
TEST(Metrics, RendersEachFamilyOnceWithItsSeriesInRegistrationOrder) {
    Metrics metrics;
    auto& ok = metrics.counter("lottery_http_requests_total", "Requests answered.", {{"route", "/newphase"}});
    auto& late = metrics.gauge("lottery_draw_late_seconds", "Seconds the oldest missing draw is late.");
    // Joins the family registered first, although a gauge came in between, and that family's help
    // text stays.
    auto& bad = metrics.counter("lottery_http_requests_total", "ignored", {{"route", "other"}});
    double keys = 7;
    // The callback holds keys by reference and is read when the text is made, so the 9 set below
    // is printed, not 7.
    metrics.readAtScrape("lottery_keys_held", "Request keys held.", [&] { return keys; });
    ok.add();
    ok.add(2);
    bad.add();
    late.set(12.5);
    keys = 9;
    EXPECT_EQ(&metrics.counter("lottery_http_requests_total", "", {{"route", "/newphase"}}), &ok)
        << "the same name and labels are the same series";
    EXPECT_EQ(metrics.exposition(),
              "# HELP lottery_http_requests_total Requests answered.\n"
              "# TYPE lottery_http_requests_total counter\n"
              "lottery_http_requests_total{route=\"/newphase\"} 3\n"
              "lottery_http_requests_total{route=\"other\"} 1\n"
              "# HELP lottery_draw_late_seconds Seconds the oldest missing draw is late.\n"
              "# TYPE lottery_draw_late_seconds gauge\n"
              "lottery_draw_late_seconds 12.5\n"
              "# HELP lottery_keys_held Request keys held.\n"
              "# TYPE lottery_keys_held gauge\n"
              "lottery_keys_held 9\n");
}

TEST(Metrics, EscapesLabelValuesAndHelpAndKeepsTypesApart) {
    Metrics metrics;
    // Help text escapes backslash and newline; a label value escapes the double quote as well.
    metrics.counter("lottery_relay_fetches_total", "One \\ line\nor two.", {{"source", "a\"b\\c\nd"}}).add();
    // The name already belongs to a counter. The returned gauge can still be set, but the 5 does
    // not appear in the text.
    metrics.gauge("lottery_relay_fetches_total", "a gauge of a counter's name").set(5);
    EXPECT_EQ(metrics.exposition(), "# HELP lottery_relay_fetches_total One \\\\ line\\nor two.\n"
                                    "# TYPE lottery_relay_fetches_total counter\n"
                                    "lottery_relay_fetches_total{source=\"a\\\"b\\\\c\\nd\"} 1\n");
}

} // namespace
