#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A real drive for system tests: a sparse image attached as a loop device and mounted through
// udisks2, so it appears under /media/<user>/<label> as a stick does on a desktop. Dropping the
// object unmounts, detaches and deletes everything it made, in reverse order, whether or not the
// test passed. Every label starts with a prefix unique to the drive, and the image lives in
// imageFolder() named after the creating process, so scripts/cleanup-test-drives can remove
// what a crashed run left behind.
class LoopDrive {
public:
    struct Options {
        // One ext4 file system per label. With more than one label, or with `partitioned`, the
        // image gets a DOS partition table and one partition per label.
        QStringList labels = {QStringLiteral("Test")};
        bool partitioned = false;
        bool readOnly = false;
        bool mount = true;
        int sizeMiB = 64;
    };

    // Makes the drive, or gives none with the reason in `error`.
    static std::unique_ptr<LoopDrive> create(const Options& options, QString* error);
    ~LoopDrive();

    LoopDrive(const LoopDrive&) = delete;
    LoopDrive& operator=(const LoopDrive&) = delete;

    // "/dev/loop3" and the kernel name "loop3".
    QString devicePath() const { return m_devicePath; }
    QString kernelName() const;
    // Per file system, in partition order: the kernel name ("loop3p1", or "loop3" without a
    // partition table), the full label as written, and the mount path (empty when unmounted).
    QStringList blockNames() const { return m_blockNames; }
    QStringList labels() const { return m_labels; }
    QStringList mountPaths() const { return m_mountPaths; }
    QString mountPath(int index = 0) const { return m_mountPaths.value(index); }
    QString imagePath() const { return m_imagePath; }

    // Mounts or unmounts one file system through udisks2; gives the reason on failure.
    std::optional<QString> mount(int index);
    std::optional<QString> unmount(int index);
    // Renames one file system through udisks2, as a desktop's disk tool does (udev then
    // announces the change); the new label is taken as it is, without the prefix.
    std::optional<QString> setLabel(int index, const QString& label);
    // Detaches the loop device through udisks2 (after unmounting), as a user frees a disk image.
    std::optional<QString> detach();

    static QString imageFolder();
    // The prefix every test label starts with.
    static QString labelPrefix();

private:
    LoopDrive() = default;
    std::optional<QString> setUp(const Options& options);
    QString blockObjectPath(int index) const;
    // A test may detach the image itself; the freed loop device can then carry another image,
    // which must never be detached in its place.
    bool stillCarriesImage() const;

    QString m_imagePath;
    QString m_devicePath;
    QString m_loopObjectPath;
    QStringList m_blockNames;
    QStringList m_labels;
    QStringList m_mountPaths;
    bool m_readOnly = false;
};
