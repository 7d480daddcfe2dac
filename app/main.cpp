// The client's entry: the application object, then the shell's start-up; the event loop runs until the
// main window is closed. Every path ends with exit code 0.
#include "app/build_constants.h"
#include "app/shell.h"
#include "app/single_instance.h"
#include "app/terminal_messages.h"
#include "app/theme.h"
#include "app/web_engine_setup.h"
#include "ui/qt_translations.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    // Qt speaks of the graphics it cannot use before its application exists: the filter comes first.
    const bool verbose = app::verboseTerminal();
    if (!verbose) {
        app::quietTerminal();
    }
    // The web panel's renderer cannot use its sandbox under root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    app::WebEngineSetup webEngine(argc, argv, verbose);
    QApplication application(webEngine.argc(), webEngine.argv());
    webEngine.applicationCreated();
    QApplication::setWindowIcon(app::theme::appIcon());
    // The same name whatever the executable's file is called (installed, it is an ASCII one): the
    // window's class and the web panel's storage follow it. Desktops find the installed desktop entry
    // by its file name.
    const app::BuildConstants constants;
    QCoreApplication::setApplicationName(QString::fromStdString(constants.appName));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(app::family::kDesktopId));

    // A second start in the same working folder shows the first and ends, touching nothing.
    app::SingleInstance instance(app::instanceKey(constants.appName, app::family::kDesktopId),
                                 QDir::currentPath().toStdString());
    const bool first = instance.claim();
    // A lock place of someone else's was passed over: the user hears where the lock lives instead.
    if (!instance.notice().isEmpty()) {
        std::fprintf(stderr, "%s：%s\n", qUtf8Printable(QCoreApplication::applicationName()),
                     qUtf8Printable(instance.notice()));
    }
    if (!first) {
        instance.askFirstToShow();
        return 0;
    }
    ui::installQtChinese(application);

    app::ShellOptions options;
    options.runDirectory = QCoreApplication::applicationDirPath().toStdString();
    app::Shell shell(std::move(options));
    instance.setShowRequestHandler([&shell] { shell.bringToFront(); });
    if (!shell.start()) {
        return 0;
    }
    QApplication::exec();
    return 0;
}
