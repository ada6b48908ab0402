#pragma once

#include <QDBusConnection>

#include <functional>

// The system bus, through which the Linux fills reach udisks2. Qt wants its application object to
// exist before a bus connection is made; a tool that makes that object only when it needs it (it
// costs milliseconds) says here how to make it. The app always has one.
namespace Platform::SystemBus {

void setApplicationMaker(std::function<void()> make);
// Makes the application object first when there is none and a maker was set.
QDBusConnection connection();

} // namespace Platform::SystemBus
