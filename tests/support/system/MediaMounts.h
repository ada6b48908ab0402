#pragma once

#include <QStringList>
#include <chrono>
#include <vector>

class LoopDrive;

// The drives an Eject All would reach. The program lists every mount under the media folders;
// the test account cannot unmount another account's drives (udisks2 asks for an administrator
// then), but its own drives of another test run on the machine (another checkout's) it can.
namespace MediaMounts {

// The mount paths under /media and /run/media.
QStringList paths();

// The mount paths under the media folders that are none of these drives', once they are gone or
// the time has run out (none: an Eject All reaches these drives alone).
QStringList othersThan(const std::vector<const LoopDrive*>& drives, std::chrono::milliseconds wait);

} // namespace MediaMounts
