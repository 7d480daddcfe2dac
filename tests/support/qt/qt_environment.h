#pragma once
// What a program without a screen needs before its QApplication to show widgets and web pages: the
// offscreen platform unless another is asked for, and the web engine's renderer without its sandbox
// under root, drawing in software as in the client (app/web_engine_setup.h).

#include <QCoreApplication>
#include <QQuickWindow>
#include <unistd.h>

namespace testsupport {

inline void prepareOffscreenQt() {
    // Listing the tests runs this too, without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace testsupport
