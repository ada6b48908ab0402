#pragma once

#include "DockhavenKit/Holders/ProcessBasics.h"
#include "DockhavenKit/Holders/VnodeRef.h"
#include "DockhavenKit/Holders/VnodeTest.h"

#include <QList>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <set>

// Everything the scanner knows of other processes comes through here. No call throws; a
// refusal (another user's process, one that ended) is an absent answer, and each call stands
// alone because a process may end or change between two calls. An empty list is a real answer
// and differs from none. Implementations are stateless and callable from several threads.
class ProcessSource {
public:
    virtual ~ProcessSource() = default;

    // Never absent: empty when the process list cannot be read. Never contains ids <= 0.
    virtual QList<std::int32_t> allPIDs() const = 0;
    virtual std::optional<ProcessBasics> basics(std::int32_t pid) const = 0;
    // None: the descriptor table cannot be read (the scanner counts the process as hidden).
    virtual std::optional<QList<VnodeRef>> openFiles(std::int32_t pid) const = 0;
    // None: no current folder could be read, or its path is empty.
    virtual std::optional<VnodeRef> currentFolder(std::int32_t pid) const = 0;
    // None: not even the memory map could be read. Each path once, first region wins.
    virtual std::optional<QList<VnodeRef>> mappedFiles(std::int32_t pid) const = 0;

    // What the scanner asks in place of the questions above, so that a source may read less.
    // The defaults answer from the five requirements; an override must give the same answers.
    //
    // The open files that pass the test (none exactly when openFiles is none).
    virtual std::optional<QList<VnodeRef>> openFilesPassing(std::int32_t pid, const VnodeTest& test) const;
    // The current folder when there is one and it passes the test.
    virtual std::optional<VnodeRef> currentFolderPassing(std::int32_t pid, const VnodeTest& test) const;
    // The executable path alone, as basics would give it.
    virtual std::optional<QString> executablePath(std::int32_t pid) const;
    // The name alone, as basics would give it.
    virtual std::optional<QString> processName(std::int32_t pid) const;

    // What a scan asks of every process first, asked together so that a source may read the
    // process through one handle: the open files that pass the test (openFilesPassing), and, when
    // they could be read, the current folder that passes it and the executable path. None exactly
    // when openFilesPassing is none.
    struct Files {
        QList<VnodeRef> openFiles;
        std::optional<VnodeRef> currentFolder;
        std::optional<QString> executablePath;
    };
    virtual std::optional<Files> filesPassing(std::int32_t pid, const VnodeTest& test) const;
    // Where every path at or below the roots lies on one of the devices (no other file system
    // is mounted there): the processes that see this program's mounts, named in the source's
    // words for VnodeTest::pathImpliesIdentityWithin. None when it does not hold or is unsure.
    virtual std::optional<QByteArray> pathsInsideLieOn(const QStringList& roots,
                                                       const std::set<std::uint32_t>& devices) const;
};
