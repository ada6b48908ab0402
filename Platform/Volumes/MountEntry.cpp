/*
 * Answers option and path questions about one mount-table line, leaving the parsing of option
 * strings to libmount.
 */
#include "Platform/Volumes/MountEntry.h"

#include <QFile>

#include <libmount/libmount.h>

namespace Platform {

namespace {

bool optionIn(const QByteArray& options, const char* name) {
    if (options.isEmpty()) {
        return false;
    }
    char* value = nullptr;
    size_t size = 0;
    // Matches whole option names, so "ro" is not found inside "errors=remount-ro". The value is
    // required by the call but unused.
    return mnt_optstr_get_option(options.constData(), name, &value, &size) == 0;
}

} // namespace

bool MountEntry::hasOption(const char* name) const {
    return optionIn(vfsOptions, name) || optionIn(fsOptions, name) || optionIn(userOptions, name);
}

bool MountEntry::isReadOnly() const {
    return optionIn(vfsOptions, "ro") || optionIn(fsOptions, "ro");
}

QString MountEntry::mountPath() const {
    return QFile::decodeName(mountPoint);
}

} // namespace Platform
