#pragma once

#include <QString>

#include <cstdint>
#include <functional>

struct VnodeRef;

// A file test in its two halves: a reference passes when its path passes or its device and
// inode do. Both scan forms have this shape, and a source that knows it can skip what cannot
// change the answer (the device of a file whose path already passed, for instance).
struct VnodeTest {
    std::function<bool(const QString& path)> byPath;
    std::function<bool(std::uint32_t device, std::uint64_t inode)> byIdentity;
    // For a process that sees this program's mounts, byPath passes only for files whose
    // identity passes too; a source may then leave the path of every other file unread.
    bool pathImpliesIdentity = false;

    bool passes(const VnodeRef& ref) const;
};
