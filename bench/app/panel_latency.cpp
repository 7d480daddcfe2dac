// How long the server's panel page takes to show a new draw: lottery-server on the loopback, its page in
// a real web view (offscreen unless told otherwise), and a draw made through the test-control route at a
// random moment of the page's polling; the time runs from the draw to the page showing its issue. It
// prints figures; it never fails on time.
//
//   panel-latency [DRAWS]     DRAWS draws (default 20), then the least, median and greatest time
#include "tests/support/qt/qt_environment.h"
#include "tests/support/server_control.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The issue the page shows, as its body's data-issue names it; empty until the script answers.
std::string shownIssue(QWebEnginePage& page) {
    std::string issue;
    bool answered = false;
    page.runJavaScript(QStringLiteral("document.body.getAttribute('data-issue')"),
                       [&](const QVariant& value) {
                           issue = value.toString().toStdString();
                           answered = true;
                       });
    return QTest::qWaitFor([&] { return answered; }, 5000) ? issue : std::string();
}

} // namespace

int main(int argc, char** argv) {
    const int draws = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    testsupport::prepareOffscreenQt();
    QApplication application(argc, argv);

    testsupport::ServerProcess server(testsupport::quietServer());
    QWebEngineView view;
    view.resize(259, 702);
    view.show();
    bool loaded = false;
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
    view.load(QUrl(QString::fromStdString(server.baseUrl() + "/panel")));
    if (!QTest::qWaitFor([&] { return loaded; }, 30'000)) {
        std::fprintf(stderr, "the panel page did not load\n");
        return 1;
    }

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pauseMs(0, 1000);
    std::vector<double> latenciesMs;
    for (int i = 0; i < draws; ++i) {
        QTest::qWait(pauseMs(random)); // a random moment of the page's one-second turn
        QElapsedTimer timer;
        timer.start();
        if (!testsupport::drawNow(server)) {
            std::fprintf(stderr, "the server did not draw\n");
            return 1;
        }
        const auto newest = testsupport::newestDraws(server, 1);
        const std::string issue = newest.empty() ? "" : newest.front().issueNumber();
        const bool shown = QTest::qWaitFor([&] { return shownIssue(*view.page()) == issue; }, 30'000);
        latenciesMs.push_back(shown ? static_cast<double>(timer.nsecsElapsed()) / 1e6 : -1);
        std::printf("draw %2d  %s  %8.1f ms\n", i + 1, issue.c_str(), latenciesMs.back());
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    std::printf("from draw to page, %d draws: least %.1f ms, median %.1f ms, greatest %.1f ms\n", draws,
                latenciesMs.front(), latenciesMs[latenciesMs.size() / 2], latenciesMs.back());
    return 0;
}
