#include "DockhavenApp/Windows/MainWindow.h"

// The Drives and Rules pages are built elsewhere; until they are, their slots stay empty pages.
MainWindowPages MainWindowPages::app() {
    return {};
}
