/*
 * Builds the shell's sentences through Localized, which supplies the text; the two that name a
 * drive or a path pass it as the argument for %@.
 */
#include "DockhavenApp/Shell/ShellWords.h"

#include "DockhavenApp/Words/Localized.h"

namespace ShellWords {

QString noDrive(const QString& name) {
    return Localized::format("No drive named %@ is connected.", {name});
}

QString notRunning() {
    return Localized::text("Dockhaven didn’t start in time. Open it and try again.");
}

QString noFiles() {
    return Localized::text("Choose a file or folder in the file manager first.");
}

QString noSuchPath(const QString& path) {
    return Localized::format("No such file or folder: %@.", {path});
}

} // namespace ShellWords
