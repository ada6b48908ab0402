#pragma once

#include "DockhavenKit/Rules/MountedVolume.h"
#include "DockhavenKit/Rules/VolumeEvent.h"

#include <QList>

#include <functional>

// Where the rule center's volumes and their events come from. A source keeps this contract:
// every event reaches the handler on the main thread, in the order the source saw it; an
// unmounted event carries the id of a volume it reported mounted before; repeated mounted
// events for one id are allowed.
class VolumeEventSource {
public:
    using Handler = std::function<void(const VolumeEvent&)>;

    virtual ~VolumeEventSource() = default;

    // The volumes mounted now, in the system's order; usable before start.
    virtual QList<MountedVolume> current() = 0;
    // Begins delivering events to the handler, on the main thread only.
    virtual void start(Handler handler) = 0;
    // Stops delivering events; events already posted may still arrive.
    virtual void stop() = 0;
};
