#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

struct VnodeRef;

// A file test in its two halves: a reference passes when its path passes or its device and
// inode do. Both scan forms have this shape, and a source that knows it can skip what cannot
// change the answer (the device of a file whose path already passed, for instance).
struct VnodeTest {
    std::function<bool(const QString& path)> byPath;
    std::function<bool(std::uint32_t device, std::uint64_t inode)> byIdentity;
    // The processes, in the source's own words (ProcfsSource: a mount namespace), for which
    // byPath passes only for files whose identity passes too: the source may leave the path of
    // every other file of theirs unread. None: no such processes.
    std::optional<QByteArray> pathImpliesIdentityWithin;

    bool passes(const VnodeRef& ref) const;
};
