#pragma once

#include <QString>

// Who the program says it is: its name, its desktop entry, and its version, which the build
// takes from the project's version so that About, the update check and `dockhaven --version`
// all tell the same one.
namespace ProgramIdentity {

QString version();

// Sets the application's name, display name, desktop file name and version; before the
// application object is made, or any time after.
void apply();

} // namespace ProgramIdentity
