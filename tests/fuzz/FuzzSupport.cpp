/*
 * Hands fuzz targets their input as a QByteArray and gives them a scratch folder. TemporaryFolder
 * creates its folder on construction and passes it to removeTree on destruction, which walks the
 * tree twice. A folder or file that cannot be made aborts the process, so a target never carries
 * on without it.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>

namespace FuzzSupport {

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

int makeWritable(const char* path, const struct stat* info, int type, struct FTW*) {
    // Only the owner's rights are added and the other mode bits stay: 0500 becomes 0700.
    if (type == FTW_D || type == FTW_DNR) {
        ::chmod(path, (info->st_mode & 07777) | S_IRWXU);
    }
    return 0;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    // Zero keeps nftw walking, so an entry that cannot be removed does not stop the rest.
    return 0;
}

} // namespace

QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

TemporaryFolder::TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    QByteArray pattern = QByteArray(base && *base ? base : "/tmp") + "/dockhaven-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable buffer; afterwards it
    // holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    path_ = QFile::decodeName(pattern);
}

TemporaryFolder::~TemporaryFolder() {
    removeTree(path_);
}

QString TemporaryFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString path = filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

void removeTree(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // Top down to open every folder, then bottom up to remove.
    ::nftw(native.constData(), makeWritable, 16, FTW_PHYS);
    ::nftw(native.constData(), removeEntry, 16, FTW_PHYS | FTW_DEPTH);
}

} // namespace FuzzSupport

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler(FuzzSupport::dropMessage);
    return 0;
}
