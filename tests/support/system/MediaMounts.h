#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <vector>

class LoopDrive;

// The drives an Eject All would reach. The program lists every mount under the media folders;
// the test account cannot unmount another account's drives (udisks2 asks for an administrator
// then), but its own drives of another test run on the machine (another checkout's) it can.
namespace MediaMounts {

// The mount paths under /media and /run/media.
QStringList paths();

// Whether a file system is mounted at the path now (the machine's mount table).
bool isMounted(const QString& path);

// Waits until the mounts under the media folders are these drives' alone, or the time has run out:
// none when an Eject All reaches these drives alone, else the reason naming the others (for
// DOCKHAVEN_REQUIRE_FACILITY).
std::optional<QString> missingOwnDrivesAlone(const std::vector<const LoopDrive*>& drives,
                                             std::chrono::milliseconds wait);

} // namespace MediaMounts
