/*
 * Builds a help entry from a given action or from an address, which is copied into the action it
 * makes.
 */
#include "MenuBaseline/StatusMenu/MenuHelp.h"

#include <QDesktopServices>

MenuHelp::MenuHelp(QString appName, std::optional<QKeySequence> shortcut, std::function<void()> action)
    : appName(std::move(appName)), shortcut(std::move(shortcut)), action(std::move(action)) {}

MenuHelp::MenuHelp(const QUrl& address, QString appName)
    : appName(std::move(appName)), action([address] { QDesktopServices::openUrl(address); }) {}
