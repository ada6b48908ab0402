#pragma once

#include "DockhavenApp/Model/AppQuitter.h"
#include "DockhavenKit/Eject/EjectFlow.h"
#include "DockhavenKit/Holders/HolderScanner.h"
#include "DockhavenKit/Lookup/FileLookup.h"

#include <memory>

// The core as the app runs it: the procfs scanner asks the app quitter who each holder is, so
// holders are named by their apps' desktop names and grouped by app, and quitting goes through
// the app quitter.
HolderScanner makeAppScanner(const AppQuitter& quitter);
EjectFlow makeAppEjectFlow(std::shared_ptr<AppQuitter> quitter);
FileLookup makeAppFileLookup(std::shared_ptr<AppQuitter> quitter);
