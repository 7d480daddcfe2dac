#pragma once
// Waiting for the event loop in GoogleTest tests: Qt's QTRY macros report to Qt Test, not to GoogleTest,
// so a condition is waited for here and checked with EXPECT/ASSERT.

#include <QTest>

namespace apptest {

// Runs the event loop until the condition holds or the time is up; true when it holds.
template <typename Condition>
bool waitFor(Condition condition, int timeoutMs = 10'000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace apptest
