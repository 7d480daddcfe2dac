/*
 * Paints a borderless balloon whose arrow tip lands on a given screen point. popUp stores the
 * text, sizes and moves the widget around that point and starts a one-shot timer; paintEvent then
 * works the outline out again from the widget's size. Both rely on the same shadow and arrow
 * constants, so their arithmetic must change together.
 */
#include "app/balloon_tip.h"

#include "app/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace app {
namespace {

constexpr int kArrowHeight = 8;
constexpr int kArrowHalfWidth = 8;
constexpr int kPaddingX = 14;
constexpr int kPaddingY = 8;
constexpr int kShadow = 3;
constexpr qreal kRadius = 6.0;

} // namespace

BalloonTip::BalloonTip(QWidget* owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(theme::uiFont(13));
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kShownMs);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void BalloonTip::popUp(const QString& text, QPoint tipGlobal) {
    text_ = text;
    tip_ = tipGlobal;
    const QFontMetrics metrics(font());
    const int bodyWidth = metrics.horizontalAdvance(text_) + 2 * kPaddingX;
    const int bodyHeight = metrics.height() + 2 * kPaddingY;
    // A text of 100 by 18 pixels gives a body of 128 by 34 and a widget of 134 by 48. The arrow
    // tip is painted at y = 3 + 34 + 8 = 45, the height less kShadow.
    resize(bodyWidth + 2 * kShadow, bodyHeight + kArrowHeight + 2 * kShadow);
    // The balloon sits above the point, its arrow centred under it.
    move(tipGlobal.x() - width() / 2, tipGlobal.y() - height() + kShadow);
    show();
    raise();
    update();
    // Starting a running timer restarts it, so a second popUp gets its full time.
    hideTimer_.start();
}

void BalloonTip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(kShadow, kShadow, width() - 2 * kShadow, height() - 2 * kShadow - kArrowHeight);
    const qreal middle = width() / 2.0;
    QPainterPath shape;
    shape.addRoundedRect(body, kRadius, kRadius);
    QPainterPath arrow;
    // The base reaches one pixel into the body, so united() yields a single outline.
    arrow.moveTo(middle - kArrowHalfWidth, body.bottom() - 1);
    arrow.lineTo(middle, body.bottom() + kArrowHeight);
    arrow.lineTo(middle + kArrowHalfWidth, body.bottom() - 1);
    arrow.closeSubpath();
    shape = shape.united(arrow);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawPath(shape.translated(0, 1.5));
    painter.setPen(QPen(theme::kCountdownEdge, 1.0));
    painter.setBrush(QColor(255, 255, 240));
    painter.drawPath(shape);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(body, Qt::AlignCenter, text_);
}

void BalloonTip::mousePressEvent(QMouseEvent*) {
    hide();
}

} // namespace app
