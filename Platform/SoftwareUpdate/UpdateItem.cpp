/*
 * Picks the app name shown in the updater's texts; a name that is present but empty counts as
 * missing.
 */
#include "Platform/SoftwareUpdate/UpdateItem.h"

#include <QCoreApplication>

namespace SoftwareUpdate {

QString HostBundle::nameForTexts() const {
    if (displayName && !displayName->isEmpty()) {
        return *displayName;
    }
    if (name && !name->isEmpty()) {
        return *name;
    }
    return QCoreApplication::translate("SoftwareUpdate", "This app");
}

} // namespace SoftwareUpdate
