#pragma once
// Waiting in the Qt suites: the event loop runs until a condition holds. Qt's QTRY macros report to Qt
// Test, not to GoogleTest, so the condition is waited for here and checked with EXPECT/ASSERT.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <chrono>

namespace testsupport {

// How often the condition is looked at when no event comes: one made true by another process or thread
// posts nothing to this loop.
inline constexpr int kLookAgainMs = 5;

// Runs the event loop until the condition holds; false when the time is up first. Events are handled as
// they arrive, one after the other: the web engine's work goes through many of them in a row, and a
// loop that slept between its turns (as QTest::qWaitFor does) would stretch a page load to seconds.
template <typename Condition>
bool processEventsUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const QDeadlineTimer deadline(timeout, Qt::PreciseTimer);
    QTimer lookAgain;
    lookAgain.start(kLookAgainMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Objects deleted later go at once, as they would in the program's own loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace testsupport
