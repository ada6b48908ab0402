/*
 * Gives Qt the program's name, version and desktop file name, the last without the .desktop
 * ending, as Qt expects it.
 */
#include "DockhavenApp/Shell/ProgramIdentity.h"

#include <QGuiApplication>

namespace ProgramIdentity {

QString version() {
    return QStringLiteral(DOCKHAVEN_VERSION);
}

void apply() {
    QCoreApplication::setApplicationName(QStringLiteral("Dockhaven"));
    QCoreApplication::setApplicationVersion(version());
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Dockhaven"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.qorvel72.dockhaven"));
}

} // namespace ProgramIdentity
