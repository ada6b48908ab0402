/*
 * Collects what the kernel holds open by itself: attached loop devices, then swap files, then
 * mounts. The three are read one after another, so they are not a single snapshot and may disagree
 * if something changes meanwhile. A file that cannot be opened reads as empty, which here means an
 * unattached loop device or no swap files.
 */
#include "Platform/Volumes/KernelHoldFacts.h"

#include "Platform/DeviceNumber.h"
#include "Platform/Volumes/MountTable.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace Platform {

namespace {

QByteArray readSmall(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(64 * 1024);
}

// The table's escapes for space, tab, newline and backslash.
QByteArray decodeOctal(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The first digit stops at 3 so that the value fits a byte (\377 is 255). For \040 the sum
        // is 0 * 64 + 4 * 8 + 0 = 32, a space. An incomplete escape is copied as it stands.
        if (field.at(i) == '\\' && i + 3 < field.size() && field.at(i + 1) >= '0' && field.at(i + 1) <= '3' &&
            field.at(i + 2) >= '0' && field.at(i + 2) <= '7' && field.at(i + 3) >= '0' &&
            field.at(i + 3) <= '7') {
            out.append(static_cast<char>((field.at(i + 1) - '0') * 64 + (field.at(i + 2) - '0') * 8 +
                                         (field.at(i + 3) - '0')));
            // Together with the loop's own step this passes all four characters, so a decoded
            // backslash is not taken as the start of another escape.
            i += 3;
        } else {
            out.append(field.at(i));
        }
    }
    return out;
}

} // namespace

QStringList parseSwapFiles(const QByteArray& table) {
    QStringList files;
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line is the heading
        // `simplified` folds the column padding into single spaces. Decoding waits until after the
        // split, or a space in a file name would shift the fields.
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() >= 2 && fields.at(1) == "file") {
            files.append(QFile::decodeName(decodeOctal(fields.at(0))));
        }
    }
    return files;
}

KernelHoldFacts readKernelHoldFacts(const QString& sysBlock, const QString& swaps) {
    KernelHoldFacts facts;
    const QStringList loops = QDir(sysBlock).entryList(
        {QStringLiteral("loop*")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : loops) {
        QByteArray backing =
            readSmall(sysBlock + QLatin1Char('/') + name + QStringLiteral("/loop/backing_file"));
        if (backing.endsWith('\n')) {
            backing.chop(1);
        }
        if (backing.isEmpty()) {
            continue; // not attached
        }
        LoopBacking loop{QStringLiteral("/dev/") + name, QFile::decodeName(backing), std::nullopt};
        struct stat status {};
        // Takes the raw bytes rather than the decoded QString, so the lookup does not depend on
        // the name surviving text conversion. If it fails, the loop device is still reported, only
        // without a number.
        if (::stat(backing.constData(), &status) == 0) {
            loop.backingDevice = encodeDevice(status.st_dev);
        }
        facts.loops.append(std::move(loop));
    }
    facts.swapFiles = parseSwapFiles(readSmall(swaps));
    facts.mounts = MountTable::readCurrent();
    return facts;
}

} // namespace Platform
