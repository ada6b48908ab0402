#pragma once

#include "DockhavenKit/Eject/DiskEjecting.h"
#include "DockhavenKit/Eject/EjectFlow.h"
#include "DockhavenKit/Holders/HolderScanner.h"

#include <memory>

// The ejector of this machine: udisks2 through the disk layer. After a forced (lazy) unmount
// a device counts as still in use when an exclusive open of its node is refused or, since a
// user without access to the node learns nothing from that, when the scanner finds a process
// with a file open on the device.
std::shared_ptr<DiskEjecting> makeSystemEjector(const HolderScanner& scanner);

// The eject flow of this machine: the procfs scanner, the system ejector, the signal quitter
// (until windows can be asked to close), real sleeps and the backup tool.
EjectFlow makeSystemEjectFlow();
