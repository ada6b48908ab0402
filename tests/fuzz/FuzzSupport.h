#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// What the fuzz targets share: silence for Qt's warnings (a reader that refuses input may say
// why, thousands of times a second; every target gets it from this module's
// LLVMFuzzerInitialize) and a private temporary folder for readers that take a path.
namespace FuzzSupport {

QByteArray bytes(const std::uint8_t* data, std::size_t size);

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it, whatever the
// permissions inside, when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const QString& path() const { return path_; }
    QString filePath(const QString& name) const { return path_ + u'/' + name; }
    // Writes `bytes` to the file `name` in the folder and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QString path_;
};

// Removes `path` and everything below it, making folders writable first.
void removeTree(const QString& path);

} // namespace FuzzSupport
