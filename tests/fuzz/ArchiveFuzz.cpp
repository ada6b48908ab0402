// A downloaded update archive (tar in any of its compressions, or zip), extracted into a
// folder of its own. Whatever the archive holds, nothing may land outside that folder.
#include "Platform/SoftwareUpdate/Extractor.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Every name below `folder`, links not followed.
QStringList everything(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        names << it.next();
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // sandbox/update.archive, sandbox/out/ (the destination) and nothing else. The working
    // folder is the sandbox, so a name resolved against it is seen too.
    const FuzzSupport::TemporaryFolder sandbox;
    const QString archive = sandbox.write(QStringLiteral("update.archive"), FuzzSupport::bytes(data, size));
    const QString out = sandbox.filePath(QStringLiteral("out"));
    if (!QDir().mkdir(out) || ::chdir(QFile::encodeName(sandbox.path()).constData()) != 0) {
        std::perror("sandbox");
        std::abort();
    }
    SoftwareUpdate::Extractor::Limits limits;
    limits.maxEntries = 200;
    limits.maxBytes = 4 << 20;
    SoftwareUpdate::Extractor::extract(archive, out, limits,
                                       [](double share) { return share >= 0 && share <= 1; });
    if (::chdir("/") != 0) {
        std::abort();
    }

    const QString outPrefix = out + u'/';
    const QString canonicalOut = QFileInfo(out).canonicalFilePath();
    for (const QString& name : everything(sandbox.path())) {
        if (name != archive && name != out && !name.startsWith(outPrefix)) {
            std::fprintf(stderr, "written outside the extraction folder: %s\n", qPrintable(name));
            std::abort();
        }
        // A link inside stays inside: where it leads, fully resolved, is below the folder.
        const QString resolved = name == archive ? QString() : QFileInfo(name).canonicalFilePath();
        if (!resolved.isEmpty() && resolved != canonicalOut && !resolved.startsWith(canonicalOut + u'/')) {
            std::fprintf(stderr, "%s leads out of the extraction folder to %s\n", qPrintable(name),
                         qPrintable(resolved));
            std::abort();
        }
    }
    return 0;
}
