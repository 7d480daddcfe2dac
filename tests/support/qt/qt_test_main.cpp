// The main function of the Qt suites: one QApplication on the offscreen platform for every test, with
// what the web panel's engine needs, then GoogleTest.
#include "tests/support/qt/qt_environment.h"

#include <QApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// Chromium inside Qt WebEngine frees some of its own objects through a base of another size; that is
// not this project's code, and the check would stop every test that closes a web page.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

int main(int argc, char** argv) {
    testsupport::prepareOffscreenQt();
    // The offscreen platform's own screen is smaller than a desktop's, and a window its screen cannot
    // hold is drawn smaller: the suites run on a screen of a common desktop's size unless the test's
    // environment gives a screen of its own (offscreen:configfile=...).
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SSC_QT_TEST_SCREENS "/desktop-1920x1080.json");
    }
    QApplication application(argc, argv);
    // Tests close windows; the application stays for the next test (and the updater's hidden window).
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
