#pragma once
// The updater's pictures, drawn in code: the header and footer bands, the animated progress picture and
// the icon of the window and the notification area.

#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace updater {

// A label on a vertical gradient band; the header carries the title, the footer the buttons.
class BandLabel : public QLabel {
public:
    enum class Kind { Header, Footer };
    BandLabel(Kind kind, const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
};

// The progress picture: green with light stripes that move while it is shown. The window sets its width.
class ProgressBarPicture : public QWidget {
public:
    explicit ProgressBarPicture(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer animation_;
    int stripePhasePx_ = 0;
};

// A download arrow on a blue disc.
QIcon updaterIcon();

} // namespace updater
