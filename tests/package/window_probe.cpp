// A Qt plugin that the package test loads into the installed client, unchanged, through Qt's own plugin
// search (QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS=sscwindowprobe): twice a second it writes what the
// program's visible labels, text boxes and spin boxes show into the file named by SSC_WINDOW_PROBE,
// one "objectName=text" line each (a text box's line ends written as \n), and each visible window's
// caption as "objectName.windowTitle=caption", so that a script reads the window as the tests in
// tests/app read it in-process.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGenericPlugin>
#include <QLabel>
#include <QPlainTextEdit>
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
        const auto line = [&lines](const QString& name, QString text) {
            text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            lines += (name + QLatin1Char('=') + text + QLatin1Char('\n')).toUtf8();
        };
        for (QWidget* widget : QApplication::allWidgets()) {
            if (!widget->isVisible() || widget->objectName().isEmpty()) {
                continue;
            }
            if (widget->isWindow()) {
                line(widget->objectName() + QStringLiteral(".windowTitle"), widget->windowTitle());
            }
            if (const auto* label = qobject_cast<QLabel*>(widget)) {
                line(label->objectName(), label->text());
            } else if (const auto* textBox = qobject_cast<QPlainTextEdit*>(widget)) {
                line(textBox->objectName(), textBox->toPlainText());
            } else if (const auto* spinBox = qobject_cast<QAbstractSpinBox*>(widget)) {
                line(spinBox->objectName(), spinBox->text());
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
