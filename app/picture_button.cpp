/*
 * Draws a button wholly in code, either as a push button with text or as a white glyph for the
 * title band. Enter and leave events set the hover flag and ask for a repaint, and state()
 * combines that flag with the base class's down flag at paint time. Both the screen and the
 * pixmaps from picture() go through paintPicture, so the two cannot drift apart.
 */
#include "app/picture_button.h"

#include "app/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace app {
namespace {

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
        // Clicking a title-band button leaves the keyboard focus where it was, and Tab skips it.
        setFocusPolicy(Qt::NoFocus);
    }
}

PictureButton::State PictureButton::state() const {
    // Pressed is tested first because the mouse is normally still over a button that is held down,
    // so both conditions hold at once.
    if (isDown()) {
        return State::Pressed;
    }
    return hovered_ ? State::Hover : State::Normal;
}

QPixmap PictureButton::picture(State state) const {
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels: a 60 by 24 button at ratio 2 gets 120 by 48. Setting
    // the same ratio on it lets paintPicture go on using logical coordinates.
    QPixmap pixmap(size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, and the rounded corners are not painted over, so it
    // must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintPicture(painter, state);
    return pixmap;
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

    if (look_ == Look::Push) {
        // The half-pixel inset centres the one-pixel outline on whole pixels. The extra pixel at
        // the bottom leaves room for the drop or the pressed shift: at height 30 the face ends at
        // 28.5, and at 29.5 once moved down.
        const QRectF face = area.adjusted(0.5, 0.5, -0.5, -1.5);
        // A soft drop under the button, left out while it is pressed down.
        if (state != State::Pressed) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(20, 60, 120, 45));
            painter.drawRoundedRect(face.translated(0, 1.0), kPushRadius, kPushRadius);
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
        // The pressed face moves down into the space the drop occupied. The text is laid out in
        // body, so it moves along with it.
        const QRectF body = state == State::Pressed ? face.translated(0, 1.0) : face;
        painter.setPen(QPen(theme::kButtonPressedTop, 1.0));
        painter.setBrush(fill);
        painter.drawRoundedRect(body, kPushRadius, kPushRadius);
        // A thin highlight along the top edge gives the picture its relief.
        if (state != State::Pressed) {
            painter.setPen(QPen(QColor(255, 255, 255, 70), 1.0));
            painter.drawLine(QPointF(body.left() + kPushRadius, body.top() + 1.0),
                             QPointF(body.right() - kPushRadius, body.top() + 1.0));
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
    // In the normal state the fill is fully transparent, so the title band shows through behind
    // the glyph.
    painter.fillRect(area, background);
    painter.setPen(QPen(Qt::white, kGlyphPenWidth, Qt::SolidLine, Qt::RoundCap));
    if (look_ == Look::Close) {
        painter.drawLine(centre + QPointF(-kGlyphHalfSize, -kGlyphHalfSize),
                         centre + QPointF(kGlyphHalfSize, kGlyphHalfSize));
        painter.drawLine(centre + QPointF(-kGlyphHalfSize, kGlyphHalfSize),
                         centre + QPointF(kGlyphHalfSize, -kGlyphHalfSize));
    } else {
        // With an even height the centre falls between two pixel rows; the 0.5 moves the bar onto
        // the middle of one.
        painter.drawLine(centre + QPointF(-kGlyphHalfSize, 0.5), centre + QPointF(kGlyphHalfSize, 0.5));
    }
}

} // namespace app
