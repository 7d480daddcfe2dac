#pragma once
// A QApplication for widget tests, and waiting with the event loop running.

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>

namespace testsupport {

inline void ensureQtApplication() {
    static int argc = 1;
    static char name[] = "updater-tests";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) {
        static QApplication* application = new QApplication(argc, argv); // lives as long as the process
        (void)application;
    }
}

// Runs the event loop until the condition holds; false when the deadline passes first.
template <typename Condition>
bool processEventsUntil(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > deadline.count()) {
            return false;
        }
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

} // namespace testsupport
