/*
 * Lets the user type counts outside the spinner's range and draws its own small arrows. validate
 * decides which text may stand during typing, focusOutEvent sends focusLost while that text is
 * still in the box, and paintEvent adds the arrows over the standard drawing.
 */
#include "app/bet_count_edit.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSpinBox>

namespace app {

BetCountEdit::BetCountEdit(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // valueChanged then waits for Enter, a spinner step or the loss of focus instead of reporting
    // half-typed counts.
    setKeyboardTracking(false);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// The range plays no part here: with 25-75, 90 is Acceptable, while 12345 is Invalid for its
// length. Empty text is Intermediate, so the box can be cleared before retyping.
QValidator::State BetCountEdit::validate(QString& input, int&) const {
    if (input.isEmpty()) {
        return QValidator::Intermediate;
    }
    if (input.size() > kMaxTypedDigits) {
        return QValidator::Invalid;
    }
    for (const QChar c : input) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return QValidator::Invalid;
        }
    }
    return QValidator::Acceptable;
}

void BetCountEdit::focusOutEvent(QFocusEvent* event) {
    // Announce the typed text before the box puts its own value back into it.
    emit focusLost();
    QSpinBox::focusOutEvent(event);
}

void BetCountEdit::paintEvent(QPaintEvent* event) {
    QSpinBox::paintEvent(event);
    // The arrows of the narrow spinner are drawn here, small enough for its buttons.
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? QColor(70, 96, 128) : QColor(170, 180, 190));
    const auto arrow = [&](QStyle::SubControl button, bool up) {
        const QRectF area = style()->subControlRect(QStyle::CC_SpinBox, &option, button, this);
        const QPointF centre = area.center() + QPointF(0.5, up ? 0.5 : 0.0);
        const qreal half = 2.5;
        QPainterPath path;
        // The sign of 1.25 puts the base below the tip for the up arrow and above it for the down
        // arrow.
        path.moveTo(centre.x() - half, centre.y() + (up ? 1.25 : -1.25));
        path.lineTo(centre.x() + half, centre.y() + (up ? 1.25 : -1.25));
        path.lineTo(centre.x(), centre.y() + (up ? -1.25 : 1.25));
        path.closeSubpath();
        painter.drawPath(path);
    };
    arrow(QStyle::SC_SpinBoxUp, true);
    arrow(QStyle::SC_SpinBoxDown, false);
}

} // namespace app
