#pragma once

#include <QString>

#include <functional>

// Opening one of the app's windows by its identifier from outside the app's own views.
namespace MacMenuBaseline {

using OpenWindowAction = std::function<void(const QString& windowId)>;

// The app's window opener hands itself over here (the last one handed over wins); an empty
// action clears the slot.
void handOffOpenWindow(OpenWindowAction action);

// The action handed over, or an empty one.
const OpenWindowAction& storedOpenWindowAction();

// Opens the window through the stored action; without one, shows, raises and activates the first
// top-level widget whose objectName starts with `windowId` (nothing when none does). The app is
// activated afterwards in both cases.
void openWindowByID(const QString& windowId);

} // namespace MacMenuBaseline
