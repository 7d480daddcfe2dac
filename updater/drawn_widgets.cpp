#include "updater/drawn_widgets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace updater {
namespace {
// At one pixel a frame the stripes move 25 pixels a second, and the pattern repeats after 16
// frames, or 640 ms.
constexpr int kAnimationIntervalMs = 40;
constexpr int kStripePeriodPx = 16;
const QColor kHeaderTop(0x3a, 0x7b, 0xd5);
const QColor kHeaderBottom(0x1f, 0x52, 0x9c);
const QColor kFooterTop(0xee, 0xf3, 0xf9);
const QColor kFooterBottom(0xd6, 0xe1, 0xee);
const QColor kBarTop(0x7b, 0xd8, 0x6e);
const QColor kBarBottom(0x2e, 0x9a, 0x3c);
} // namespace

BandLabel::BandLabel(Kind kind, const QString& text, QWidget* parent) : QLabel(text, parent), kind_(kind) {
    setMouseTracking(true);
    if (kind_ == Kind::Header) {
        setStyleSheet(
            QStringLiteral("color: white; font-weight: bold; font-size: 14px; padding-left: 10px;"));
    }
}

void BandLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    const bool header = kind_ == Kind::Header;
    gradient.setColorAt(0, header ? kHeaderTop : kFooterTop);
    gradient.setColorAt(1, header ? kHeaderBottom : kFooterBottom);
    painter.fillRect(rect(), gradient);
    painter.setPen(header ? kHeaderBottom.darker(120) : kFooterBottom.darker(115));
    if (header) {
        // The last pixel row is height() - 1; a line at height() would fall outside the widget.
        painter.drawLine(0, height() - 1, width(), height() - 1);
    } else {
        painter.drawLine(0, 0, width(), 0);
    }
    // QLabel opens its own painter on this widget, and a device takes one painter at a time, so
    // this one must end first. The text then lands on top of the band.
    painter.end();
    QLabel::paintEvent(event);
}

ProgressBarPicture::ProgressBarPicture(QWidget* parent)
    : AnimatedPicture(kAnimationIntervalMs, kStripePeriodPx, parent) {}

void ProgressBarPicture::paintEvent(QPaintEvent*) {
    if (width() <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, kBarTop);
    gradient.setColorAt(1, kBarBottom);
    painter.fillRect(rect(), gradient);
    // Diagonal stripes, shifted one pixel a frame.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 60));
    for (int x = -height() - kStripePeriodPx + frame(); x < width(); x += kStripePeriodPx) {
        QPainterPath stripe;
        stripe.moveTo(x, height());
        stripe.lineTo(x + height(), 0);
        stripe.lineTo(x + height() + kStripePeriodPx / 2.0, 0);
        stripe.lineTo(x + kStripePeriodPx / 2.0, height());
        stripe.closeSubpath();
        painter.drawPath(stripe);
    }
    painter.setPen(kBarBottom.darker(130));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QIcon updaterIcon() {
    QIcon icon;
    for (const int side : {16, 32, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient disc(0, 0, 0, side);
        disc.setColorAt(0, kHeaderTop);
        disc.setColorAt(1, kHeaderBottom);
        painter.setBrush(disc);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(0.5, 0.5, side - 1, side - 1));
        // The arrow is laid out on a 16-unit grid and scaled: at side 32 a unit is 2 pixels and
        // the tip lies at (16, 25).
        const double unit = side / 16.0;
        QPainterPath arrow;
        arrow.moveTo(6.5 * unit, 3 * unit);
        arrow.lineTo(9.5 * unit, 3 * unit);
        arrow.lineTo(9.5 * unit, 8 * unit);
        arrow.lineTo(12 * unit, 8 * unit);
        arrow.lineTo(8 * unit, 12.5 * unit);
        arrow.lineTo(4 * unit, 8 * unit);
        arrow.lineTo(6.5 * unit, 8 * unit);
        arrow.closeSubpath();
        painter.setBrush(Qt::white);
        painter.drawPath(arrow);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace updater
