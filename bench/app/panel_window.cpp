// The least a program can be that shows the web panel: one Qt WebEngine view of the client's panel size
// in a window of its own, with the engine set up as the client sets it up (app/web_engine_setup.h: the
// same switches, software drawing) and nothing else. client-footprint runs it beside the client, so
// that what the client costs above the web engine itself shows.
//
//   panel-window URL [WIDTH HEIGHT]     default 259 × 702, the client's panel
//
// It prints "loaded" on standard output once the page has loaded, and runs until it is ended.
#include "app/web_engine_setup.h"

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: panel-window URL [WIDTH HEIGHT]\n");
        return 2;
    }
    const QUrl url(QString::fromLocal8Bit(argv[1]));
    const int width = argc > 3 ? std::atoi(argv[2]) : 259;
    const int height = argc > 3 ? std::atoi(argv[3]) : 702;
    // As the client does: the renderer cannot use its sandbox under root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    app::WebEngineSetup webEngine(argc, argv);
    QApplication application(webEngine.argc(), webEngine.argv());
    webEngine.applicationCreated();

    QWebEngineView view;
    view.resize(width, height);
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, [](bool ok) {
        std::puts(ok ? "loaded" : "failed");
        std::fflush(stdout);
    });
    view.load(url);
    view.show();
    return QApplication::exec();
}
