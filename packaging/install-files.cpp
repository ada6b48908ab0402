// Writes the desktop entry, the session bus's activation file and the file managers' actions
// for an install: install-files PROGRAM SHARE_FOLDER. Run by `cmake --install`.
#include "DockhavenApp/Shell/InstalledFiles.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: dockhaven-install-files PROGRAM SHARE_FOLDER\n", stderr);
        return 2;
    }
    // Nautilus reads scripts only from each user's folder; the program writes that one itself.
    if (const std::optional<QString> error = InstalledFiles::install(arguments.at(2), arguments.at(1), false)) {
        std::fprintf(stderr, "dockhaven-install-files: %s\n", error->toUtf8().constData());
        return 1;
    }
    return 0;
}
