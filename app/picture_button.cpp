/*
 * Draws a button's whole surface in code, in one of three looks, instead of leaving it to the
 * widget style. Enter and leave events keep a hover flag, state() joins it with the base class's
 * down flag, and paintPicture() turns state and scale into strokes and fills. Both the screen and
 * the pixmaps go through paintPicture(), so a picture taken for a state matches what the widget
 * shows in it.
 */
#include "app/picture_button.h"

#include "app/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace app {
namespace {

// Sizes at scale 1; paintPicture() multiplies them by scale_, so at 1.5 the radius is 6 and a
// glyph reaches 7.5 from the centre.
constexpr qreal kPushRadius = 4.0;
constexpr qreal kGlyphPenWidth = 1.6;
constexpr int kGlyphHalfSize = 5;

} // namespace

PictureButton::PictureButton(Look look, QWidget* parent) : QAbstractButton(parent), look_(look) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    if (look_ == Look::Push) {
        setFont(theme::headingFont(12, true));
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
}

PictureButton::State PictureButton::state() const {
    // Tested first because a held button usually has the mouse over it too, and hover would hide
    // the press.
    if (isDown()) {
        return State::Pressed;
    }
    return hovered_ ? State::Hover : State::Normal;
}

QPixmap PictureButton::picture(State state) const {
    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels: an 80 by 24 button at ratio 2 gets 160 by 48. Setting the ratio
    // afterwards lets the painter go on in the widget's own units.
    QPixmap pixmap(size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, and the corners outside the rounded face are not
    // painted over.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintPicture(painter, state);
    return pixmap;
}

void PictureButton::setScale(double scale) {
    // Repaints only; the widget's size and font stay as they are.
    scale_ = scale;
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPicture(painter, state());
}

void PictureButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PictureButton::paintPicture(QPainter& painter, State state) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    const QPointF centre = area.center();
    const qreal s = scale_;
    const qreal radius = kPushRadius * s;

    if (look_ == Look::Push) {
        // Half a unit keeps the 1-wide outline inside the widget; the extra room below takes the
        // drop or the pressed shift. At scale 1 and height 30 the face ends at 28.5, shifted at
        // 29.5.
        const QRectF face = area.adjusted(0.5, 0.5, -0.5, -1.5 * s);
        // A soft drop under the button, left out while it is pressed down.
        if (state != State::Pressed) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(20, 60, 120, 45));
            painter.drawRoundedRect(face.translated(0, s), radius, radius);
        }
        QLinearGradient fill(face.topLeft(), face.bottomLeft());
        switch (state) {
        case State::Normal:
            fill.setColorAt(0, theme::kButtonTop);
            fill.setColorAt(1, theme::kButtonBottom);
            break;
        case State::Hover:
            fill.setColorAt(0, theme::kButtonHoverTop);
            fill.setColorAt(1, theme::kButtonHoverBottom);
            break;
        case State::Pressed:
            fill.setColorAt(0, theme::kButtonPressedTop);
            fill.setColorAt(1, theme::kButtonPressedBottom);
            break;
        }
        const QRectF body = state == State::Pressed ? face.translated(0, s) : face;
        painter.setPen(QPen(theme::kButtonPressedTop, 1.0));
        painter.setBrush(fill);
        painter.drawRoundedRect(body, radius, radius);
        // A thin highlight along the top edge gives the picture its relief.
        if (state != State::Pressed) {
            painter.setPen(QPen(QColor(255, 255, 255, 70), 1.0));
            painter.drawLine(QPointF(body.left() + radius, body.top() + s),
                             QPointF(body.right() - radius, body.top() + s));
        }
        painter.setPen(Qt::white);
        painter.setFont(font());
        painter.drawText(body, Qt::AlignCenter, text());
        return;
    }

    // Title-band buttons: a tinted square under the mouse, the glyph in white.
    QColor background = Qt::transparent;
    if (look_ == Look::Close) {
        background = state == State::Pressed ? theme::kClosePressed
                     : state == State::Hover ? theme::kCloseHover
                                             : QColor(Qt::transparent);
    } else {
        background = state == State::Pressed ? QColor(0, 0, 0, 60)
                     : state == State::Hover ? QColor(255, 255, 255, 48)
                                             : QColor(Qt::transparent);
    }
    painter.fillRect(area, background);
    painter.setPen(QPen(Qt::white, kGlyphPenWidth * s, Qt::SolidLine, Qt::RoundCap));
    const qreal half = kGlyphHalfSize * s;
    if (look_ == Look::Close) {
        painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
        painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
    } else {
        // On a 30 by 30 button at scale 1 the bar runs from (10, 15.5) to (20, 15.5), plus the
        // round caps.
        painter.drawLine(centre + QPointF(-half, 0.5 * s), centre + QPointF(half, 0.5 * s));
    }
}

} // namespace app
