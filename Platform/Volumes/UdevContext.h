#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

struct udev;

namespace Platform {

// The udev database's view of one block device.
struct UdevBlockDevice {
    QHash<QByteArray, QByteArray> properties;
    // The device sits on an MMC/SD host (mmcblk devices carry no ID_BUS).
    bool onMmcHost = false;

    QByteArray property(const char* key) const { return properties.value(QByteArray(key)); }
};

// One libudev context. Not to be shared between threads.
class UdevContext {
public:
    // None when udev cannot be reached.
    static std::unique_ptr<UdevContext> create();
    ~UdevContext();

    UdevContext(const UdevContext&) = delete;
    UdevContext& operator=(const UdevContext&) = delete;

    // The block device of that kernel name; none when udev does not know it.
    std::optional<UdevBlockDevice> blockDevice(const QString& kernelName) const;

private:
    explicit UdevContext(struct udev* context) : m_udev(context) {}
    struct udev* m_udev;
};

} // namespace Platform
