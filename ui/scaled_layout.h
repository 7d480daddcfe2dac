#pragma once
// Controls placed at design rectangles and drawn at one scale factor: each keeps its design rectangle
// and font, and setScale() places them all again, every edge and every font at the scale. A window
// that must fit a smaller screen (placement.h) is laid out through one of these.

#include "ui/placement.h"

#include <QFont>
#include <QPointer>
#include <QProxyStyle>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

namespace ui {

class ScaledLayout {
public:
    // Names the widget, keeps `designRect` (in its parent) and the widget's font as they are now as its
    // design, and places it at the current scale.
    template <typename Widget>
    Widget* place(Widget* widget, const char* name, const QRect& designRect) {
        keep(ui::place(widget, name, designRect), designRect);
        return widget;
    }

    // A new design rectangle for a widget placed before.
    void move(QWidget* widget, const QRect& designRect);
    QRect designRect(const QWidget* widget) const;
    // The widget was placed here.
    bool holds(const QWidget* widget) const { return find(widget) != nullptr; }

    void setScale(double scale);
    double scale() const { return scale_; }

    // At the current scale (placement.h's rule): a length, a rectangle, a font (pixel or point size).
    int scaled(int designPx) const;
    QRect scaled(const QRect& designRect) const;
    QFont scaled(const QFont& designFont) const;

private:
    struct Placed {
        QPointer<QWidget> widget;
        QRect designRect;
        QFont designFont;
    };
    void keep(QWidget* widget, const QRect& designRect);
    Placed* find(const QWidget* widget);
    const Placed* find(const QWidget* widget) const;
    void apply(const Placed& placed) const;

    std::vector<Placed> placed_;
    double scale_ = 1.0;
};

// A style sheet with every length in pixels ("10px") at the scale.
QString scaledStyleSheet(const QString& styleSheet, double scale);

// The application's style with a combo box's frame and arrow at a scale: drawn smaller, a combo box
// keeps room for its text. At the scale 1 it is the application's style as it is. Set on the combo box
// (setStyle), it outlives it.
class ScaledComboStyle final : public QProxyStyle {
public:
    void setScale(double scale) { scale_ = scale; }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;

private:
    double scale_ = 1.0;
};

} // namespace ui
