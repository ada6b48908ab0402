#pragma once

#include "DockhavenKit/Rules/VolumeEventSource.h"

#include <QList>

// A volume event source driven by the test: `mounted` is what current() answers, and `deliver`
// calls the handler synchronously, as the main thread would.
class FakeVolumeEventSource final : public VolumeEventSource {
public:
    QList<MountedVolume> mounted;
    int starts = 0;
    int stops = 0;
    Handler handler;

    QList<MountedVolume> current() override { return mounted; }
    void start(Handler newHandler) override {
        ++starts;
        handler = std::move(newHandler);
    }
    void stop() override { ++stops; }

    // Delivers even after a stop, as events posted before it may still arrive.
    void deliver(const VolumeEvent& event) const {
        if (handler) {
            handler(event);
        }
    }
};
