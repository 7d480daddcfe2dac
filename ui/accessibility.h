#pragma once
// The role a screen reader presents a widget by, where Qt's own would not say what the widget is: a
// top-level window of a plain widget class would be a "filler" (QAccessible::Client), never a frame
// with its title; a panel that holds controls would be one too. Given here, the role holds for the
// widget whatever its class; its name and description stay the widget's own (accessibleName, or a
// window's title).

#include <QAccessible>

class QWidget;

namespace ui {

void setAccessibleRole(QWidget& widget, QAccessible::Role role);

} // namespace ui
