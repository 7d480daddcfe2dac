#pragma once
// Windows are laid out from a table of named controls at fixed places; this puts one control there.

#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>
#include <type_traits>

namespace ui {

// Gives the widget its name (the one tests and style sheets find it by) and its place in its parent. A
// label shows its text as plain text: texts come from servers, files and command lines, and are never
// read as markup (an <img> in a version text would make the label load a file).
template <typename Widget>
Widget* place(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(geometry);
    if constexpr (std::is_base_of_v<QLabel, Widget>) {
        widget->setTextFormat(Qt::PlainText);
    }
    return widget;
}

// Restores a top-level window from the task bar, shows it and brings it to the front.
inline void bringToFront(QWidget& window) {
    if (window.isMinimized()) {
        window.showNormal();
    }
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace ui
