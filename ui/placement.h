#pragma once
// Windows are laid out from a table of named controls at fixed places; this puts one control there.

#include <QRect>
#include <QString>

namespace ui {

// Gives the widget its name (the one tests and style sheets find it by) and its place in its parent.
template <typename Widget>
Widget* place(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(geometry);
    return widget;
}

} // namespace ui
