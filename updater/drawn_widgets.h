#pragma once
// The updater's pictures, drawn in code: the header and footer bands, the animated progress picture and
// the icon of the window and the notification area.

#include "ui/animated_picture.h"

#include <QIcon>
#include <QLabel>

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
// Each frame moves the stripes one pixel on.
class ProgressBarPicture : public ui::AnimatedPicture {
public:
    explicit ProgressBarPicture(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A download arrow on a blue disc.
QIcon updaterIcon();

} // namespace updater
