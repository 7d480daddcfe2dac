// A Qt plugin that the package test loads into the installed client, unchanged, through Qt's own plugin
// search (QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS=sscwindowprobe): twice a second it writes what the
// program's visible labels show into the file named by SSC_WINDOW_PROBE, one "objectName=text" line
// each, so that a script reads the window as the tests in tests/app read it in-process.

#include <QApplication>
#include <QGenericPlugin>
#include <QLabel>
#include <QSaveFile>
#include <QTimer>

namespace {

constexpr int kIntervalMs = 500;

class WindowProbe : public QObject {
public:
    explicit WindowProbe(QString path) : path_(std::move(path)) {
        connect(&timer_, &QTimer::timeout, this, &WindowProbe::write);
        timer_.start(kIntervalMs);
    }

private:
    void write() {
        QByteArray lines;
        for (QWidget* widget : QApplication::allWidgets()) {
            const auto* label = qobject_cast<QLabel*>(widget);
            if (label != nullptr && label->isVisible() && !label->objectName().isEmpty()) {
                lines +=
                    (label->objectName() + QLatin1Char('=') + label->text() + QLatin1Char('\n')).toUtf8();
            }
        }
        // Written aside and renamed, so that a reader never sees half a snapshot.
        QSaveFile file(path_);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(lines);
            file.commit();
        }
    }

    QString path_;
    QTimer timer_;
};

} // namespace

class WindowProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_probe.json")

public:
    QObject* create(const QString&, const QString&) override {
        const QString path = qEnvironmentVariable("SSC_WINDOW_PROBE");
        return path.isEmpty() ? nullptr : new WindowProbe(path);
    }
};

#include "window_probe.moc"
