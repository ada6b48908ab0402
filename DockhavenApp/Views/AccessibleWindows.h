#pragma once

// Top-level windows made as plain widgets (the app's windows, the menu panel, the ask panel) are
// frames to a screen reader, as a desktop app's windows are, not unnamed fillers. Installed once
// per process; later calls do nothing.
namespace AccessibleWindows {

void install();

} // namespace AccessibleWindows
