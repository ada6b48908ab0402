#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

// Does to the widget what a screen reader does: the accessible action by its name ("Toggle",
// "Press", QAccessibleActionInterface's names), through the widget's accessible interface, which
// never clicks unless the interface does. Fails the test when the widget does not offer it.
inline void screenReaderAction(QWidget* widget, const QString& action) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    ASSERT_TRUE(accessible && accessible->actionInterface()) << widget->metaObject()->className();
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(action))
        << widget->accessibleName().toStdString() << " offers no " << action.toStdString();
    accessible->actionInterface()->doAction(action);
}

inline void screenReaderToggle(QWidget* widget) {
    screenReaderAction(widget, QAccessibleActionInterface::toggleAction());
}

inline void screenReaderPress(QWidget* widget) {
    screenReaderAction(widget, QAccessibleActionInterface::pressAction());
}
