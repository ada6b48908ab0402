#pragma once

#include <QKeySequence>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// A help entry: the app whose help it is, an optional keyboard shortcut (the Help menu's item
// carries it; the status item menu does not) and what choosing it does. Main thread.
struct MenuHelp {
    QString appName;
    std::optional<QKeySequence> shortcut;
    std::function<void()> action;

    MenuHelp(QString appName, std::optional<QKeySequence> shortcut, std::function<void()> action);

    // Opens `address` with the desktop's default handler for it (the result is not looked at).
    MenuHelp(const QUrl& address, QString appName);
};
