// Build tool: the client's icon, drawn by the client's own code, as PNG files of a hicolor icon theme.
//     ssc-render-icons OUTPUT_DIR NAME   writes OUTPUT_DIR/hicolor/<n>x<n>/apps/NAME.png for every size
// the icon is drawn in. It needs no screen: the offscreen platform draws the pictures.

#include "app/theme.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ssc-render-icons OUTPUT_DIR NAME\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QIcon icon = app::theme::appIcon();
    for (const QSize size : icon.availableSizes()) {
        const QString folder =
            QStringLiteral("%1/hicolor/%2x%3/apps").arg(output).arg(size.width()).arg(size.height());
        const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
        if (!QDir().mkpath(folder) || !icon.pixmap(size).save(file, "PNG")) {
            std::fprintf(stderr, "ssc-render-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
