#pragma once

#include "DockhavenKit/Eject/DiskEjecting.h"
#include "DockhavenKit/Eject/EjectFlow.h"
#include "DockhavenKit/Holders/HolderScanner.h"

#include <memory>

// The ejector of this machine: udisks2 through the disk layer. After a forced (lazy) unmount,
// and before a disk is removed, a device counts as still in use when an exclusive open of its
// node is refused; a user without access to the node learns nothing from that, and then the
// device is in use when a deep scan finds a process with anything open on it.
std::shared_ptr<DiskEjecting> makeSystemEjector(const HolderScanner& scanner);

// What the kernel keeps open on the drive now: loop devices, swap files and mounts, read from
// sysfs, the swap table and the mount table.
QList<KernelHold> readKernelHolds(const Drive& drive);

// The eject flow of this machine: the procfs scanner, the system ejector, the signal quitter
// (until windows can be asked to close), real sleeps and the backup tool.
EjectFlow makeSystemEjectFlow();
