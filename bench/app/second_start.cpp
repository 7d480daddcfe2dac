// How long a second start of the client takes, in a folder where one already runs, to ask the first to
// come forward and end. The first is held here, by the lock and the socket the client holds; the second
// is the client program beside this one. It prints figures; it never fails on time.
//
//   second-start [RUNS]
#include "app/build_constants.h"
#include "app/single_instance.h"
#include "tests/support/temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::stoi(argv[1]) : 5;
    const app::BuildConstants constants;
    testsupport::TempDir folder;
    testsupport::TempDir runtime;
    app::SingleInstance first(app::instanceKey(constants.appName, app::family::kDesktopId),
                              folder.path().string(), QString::fromStdString(runtime.path().string()));
    if (!first.claim()) {
        std::fprintf(stderr, "could not hold the folder\n");
        return 1;
    }
    int showRequests = 0;
    first.setShowRequestHandler([&] { ++showRequests; });

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path().string()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                            QString::fromStdString(constants.exeBaseName);
    for (int run = 1; run <= runs; ++run) {
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(QString::fromStdString(folder.path().string()));
        QElapsedTimer timer;
        timer.start();
        second.start(program, {});
        // The first's socket is served by this event loop while the second runs.
        while (!second.waitForFinished(10)) {
            QCoreApplication::processEvents();
        }
        std::printf("second start ended with %d after %lld ms\n", second.exitCode(),
                    static_cast<long long>(timer.elapsed()));
    }
    QCoreApplication::processEvents();
    std::printf("the first was asked to come forward %d times in %d starts\n", showRequests, runs);
    return 0;
}
