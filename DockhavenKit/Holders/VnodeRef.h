#pragma once

#include <QString>

#include <cstdint>

// One file-system object a process refers to, as the process source reports it.
struct VnodeRef {
    // Absolute as the kernel reports it; for an open descriptor it may be empty.
    QString path;
    // Encoded with Platform::encodeDevice.
    std::uint32_t device = 0;
    // Set only for open files.
    bool writing = false;
    std::uint64_t inode = 0;

    friend bool operator==(const VnodeRef&, const VnodeRef&) = default;
};
