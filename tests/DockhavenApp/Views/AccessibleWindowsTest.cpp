/*
 * Checks the role that accessibility clients are told for bare QWidgets once
 * AccessibleWindows::install() has run: the cases build a widget with given window flags, ask
 * QAccessible for its interface and compare the role.
 */
#include "DockhavenApp/Views/AccessibleWindows.h"

#include <QAccessible>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(AccessibleWindows, plainWidgetWindowsAreFramesAndEverythingElseKeepsItsRole) {
    AccessibleWindows::install();
    AccessibleWindows::install();  // once is enough
    struct Case {
        const char* name;
        Qt::WindowFlags flags;
        bool child;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {"an app window", Qt::Window, false, QAccessible::Window},
        {"the menu panel (a frameless tool window)", Qt::Tool | Qt::FramelessWindowHint, false, QAccessible::Window},
        {"a dialog", Qt::Dialog, false, QAccessible::Dialog},
        {"the toast, which takes no input", Qt::Tool | Qt::WindowTransparentForInput, false, QAccessible::Client},
        {"a widget inside a window", Qt::Widget, true, QAccessible::Client},
    };
    for (const Case& c : cases) {
        // Declared before the widget, so that the child is destroyed first and takes itself off
        // its parent; the other way round it would be deleted twice.
        QWidget parent;
        auto widget = std::make_unique<QWidget>(c.child ? &parent : nullptr, c.flags);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget.get());
        ASSERT_NE(accessible, nullptr) << c.name;
        EXPECT_EQ(accessible->role(), c.role) << c.name;
    }
}
