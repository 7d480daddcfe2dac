#include "ui/accessibility.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

namespace ui {
namespace {

// The widgets given a role. The factory is asked about every object a screen reader or the toolkit
// looks at (parts of the web engine among them, some of them still being made): it only compares
// addresses, and touches no object but those given here.
QHash<const QObject*, QAccessible::Role>& givenRoles() {
    static QHash<const QObject*, QAccessible::Role> roles;
    return roles;
}

// Asked for each class of an object, most derived first, after Qt's own factories: those know the
// standard widgets, so this answers only for the classes they leave alone.
QAccessibleInterface* roleFactory(const QString&, QObject* object) {
    const auto given = givenRoles().constFind(object);
    if (given == givenRoles().constEnd()) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object), *given);
}

} // namespace

void setAccessibleRole(QWidget& widget, QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(roleFactory);
        return true;
    }();
    (void)installed;
    if (!givenRoles().contains(&widget)) {
        QObject::connect(&widget, &QObject::destroyed, [](QObject* gone) { givenRoles().remove(gone); });
    }
    givenRoles().insert(&widget, role);
}

} // namespace ui
