/*
 * Wraps a libudev context and copies a block device's properties into a plain value that needs no
 * libudev object afterwards.
 */
#include "Platform/Volumes/UdevContext.h"

#include <QFile>

#include <libudev.h>

namespace Platform {

std::unique_ptr<UdevContext> UdevContext::create() {
    struct udev* context = udev_new();
    if (context == nullptr) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it. The new object takes over
    // the reference from udev_new(), and the destructor gives it back.
    return std::unique_ptr<UdevContext>(new UdevContext(context));
}

UdevContext::~UdevContext() {
    udev_unref(m_udev);
}

std::optional<UdevBlockDevice> UdevContext::blockDevice(const QString& kernelName) const {
    // The name must be a single sysfs element, so a path such as "/dev/sda" is turned away before
    // libudev sees it.
    if (kernelName.isEmpty() || kernelName.contains(QLatin1Char('/'))) {
        return std::nullopt;
    }
    const QByteArray name = QFile::encodeName(kernelName);
    udev_device* device = udev_device_new_from_subsystem_sysname(m_udev, "block", name.constData());
    if (device == nullptr) {
        return std::nullopt;
    }
    UdevBlockDevice result;
    for (udev_list_entry* entry = udev_device_get_properties_list_entry(device); entry != nullptr;
         entry = udev_list_entry_get_next(entry)) {
        const char* key = udev_list_entry_get_name(entry);
        const char* value = udev_list_entry_get_value(entry);
        if (key != nullptr) {
            // Key and value point into memory owned by the device; QByteArray copies them. A
            // property without a value is stored as empty.
            result.properties.insert(QByteArray(key), value == nullptr ? QByteArray() : QByteArray(value));
        }
    }
    // The parent belongs to the child device and is freed with it.
    result.onMmcHost = udev_device_get_parent_with_subsystem_devtype(device, "mmc", nullptr) != nullptr;
    // Must come after the last use of the list entries and the parent, which go away with the
    // device.
    udev_device_unref(device);
    return result;
}

} // namespace Platform
