// The README's picture of the web panel's statistics: lottery-server on the loopback (its made-up
// history), its panel page in a real web view of the client's panel size (offscreen unless told
// otherwise), scrolled to the statistics, saved as PNG. Not a benchmark: it makes a picture.
//
//   panel-picture FILE.png [WIDTH HEIGHT]     default 259 × 702, the client's panel column
#include "tests/support/qt/qt_environment.h"
#include "tests/support/server_control.h"

#include <QApplication>
#include <QTest>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: panel-picture FILE.png [WIDTH HEIGHT]\n");
        return 2;
    }
    const int width = argc > 3 ? std::atoi(argv[2]) : 259;
    const int height = argc > 3 ? std::atoi(argv[3]) : 702;
    testsupport::prepareOffscreenQt();
    QApplication application(argc, argv);

    testsupport::ServerProcess server(testsupport::quietServer());
    QWebEngineView view;
    view.resize(width, height);
    view.show();
    bool loaded = false;
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
    view.load(QUrl(QString::fromStdString(server.baseUrl() + "/panel")));
    if (!QTest::qWaitFor([&] { return loaded; }, 30'000)) {
        std::fprintf(stderr, "the panel page did not load\n");
        return 1;
    }
    bool scrolled = false;
    view.page()->runJavaScript(QStringLiteral("document.getElementById('stats').scrollIntoView(); 1"),
                               [&](const QVariant&) { scrolled = true; });
    if (!QTest::qWaitFor([&] { return scrolled; }, 5000)) {
        std::fprintf(stderr, "the panel page did not scroll\n");
        return 1;
    }
    QTest::qWait(1000); // the engine paints the scrolled page
    if (!view.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
