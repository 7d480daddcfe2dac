#pragma once
// Waiting in the Qt suites: the event loop runs until a condition holds. Qt's QTRY macros report to Qt
// Test, not to GoogleTest, so the condition is waited for here and checked with EXPECT/ASSERT.

#include <QTest>
#include <chrono>

namespace testsupport {

// Runs the event loop until the condition holds; false when the time is up first.
template <typename Condition>
bool processEventsUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

} // namespace testsupport
