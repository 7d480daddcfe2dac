#include "ui/scaled_layout.h"

#include "ui/placement.h"

#include <QRegularExpression>
#include <QStyleOptionComplex>
#include <algorithm>
#include <cmath>

namespace ui {

void ScaledLayout::keep(QWidget* widget, const QRect& designRect) {
    placed_.push_back({widget, designRect, widget->font()});
    apply(placed_.back());
}

ScaledLayout::Placed* ScaledLayout::find(const QWidget* widget) {
    const auto found = std::find_if(placed_.begin(), placed_.end(),
                                    [widget](const Placed& placed) { return placed.widget == widget; });
    return found == placed_.end() ? nullptr : &*found;
}

const ScaledLayout::Placed* ScaledLayout::find(const QWidget* widget) const {
    return const_cast<ScaledLayout*>(this)->find(widget);
}

void ScaledLayout::move(QWidget* widget, const QRect& designRect) {
    if (Placed* placed = find(widget)) {
        placed->designRect = designRect;
        apply(*placed);
    }
}

QRect ScaledLayout::designRect(const QWidget* widget) const {
    const Placed* placed = find(widget);
    return placed ? placed->designRect : QRect();
}

void ScaledLayout::setScale(double scale) {
    scale_ = scale;
    for (const Placed& placed : placed_) {
        apply(placed);
    }
}

void ScaledLayout::apply(const Placed& placed) const {
    if (placed.widget) {
        placed.widget->setGeometry(scaled(placed.designRect));
        placed.widget->setFont(scaled(placed.designFont));
    }
}

int ScaledLayout::scaled(int designPx) const {
    return ui::scaled(designPx, scale_);
}

QRect ScaledLayout::scaled(const QRect& designRect) const {
    return ui::scaled(designRect, scale_);
}

QFont ScaledLayout::scaled(const QFont& designFont) const {
    QFont font = designFont;
    if (designFont.pixelSize() > 0) {
        font.setPixelSize(scaled(designFont.pixelSize()));
    } else if (designFont.pointSizeF() > 0) {
        font.setPointSizeF(designFont.pointSizeF() * scale_);
    }
    return font;
}

QString scaledStyleSheet(const QString& styleSheet, double scale) {
    static const QRegularExpression kPixels(QStringLiteral("(-?\\d+)px"));
    QString result;
    qsizetype from = 0;
    for (auto match = kPixels.globalMatch(styleSheet); match.hasNext();) {
        const QRegularExpressionMatch length = match.next();
        result += styleSheet.mid(from, length.capturedStart() - from);
        result += QString::number(ui::scaled(length.captured(1).toInt(), scale)) + QStringLiteral("px");
        from = length.capturedEnd();
    }
    return result + styleSheet.mid(from);
}

QRect ScaledComboStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                       SubControl part, const QWidget* widget) const {
    const bool comboPart =
        control == CC_ComboBox && (part == SC_ComboBoxArrow || part == SC_ComboBoxEditField);
    if (scale_ == 1.0 || !comboPart) {
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
    // The design's parts: a frame of 2 pixels, a text inset of 2 and an arrow 16 wide.
    const QRect area = option->rect;
    const int frame = ui::scaled(2, scale_);
    const int inset = ui::scaled(2, scale_);
    const int arrow = ui::scaled(16, scale_);
    if (part == SC_ComboBoxArrow) {
        return {area.right() - frame - arrow + 1, area.top() + frame, arrow, area.height() - 2 * frame};
    }
    return {area.left() + frame + inset, area.top() + frame, area.width() - 2 * frame - inset - arrow,
            area.height() - 2 * frame};
}

} // namespace ui
