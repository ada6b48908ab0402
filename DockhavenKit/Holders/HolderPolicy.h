#pragma once

#include "DockhavenKit/Holders/Holder.h"
#include "DockhavenKit/Holders/HolderAction.h"

#include <QList>

#include <cstdint>

// Whether a holder belongs to the system (never quit, never ended, only waited for), and which
// actions it allows. currentUID is the program's own user id (getuid). Pure; any thread.
namespace HolderPolicy {

bool isMacOSOwn(const Holder& holder, std::uint32_t currentUID);
QList<HolderAction> actions(const Holder& holder, std::uint32_t currentUID);

} // namespace HolderPolicy
