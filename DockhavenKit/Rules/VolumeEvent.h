#pragma once

#include "DockhavenKit/Rules/MountedVolume.h"

#include <QString>

#include <variant>

// What a volume event source reports: a volume is mounted (newly, or its description changed
// while mounted), or a volume it reported mounted is gone.
struct VolumeEvent {
    struct Mounted {
        MountedVolume volume;
        friend bool operator==(const Mounted&, const Mounted&) = default;
    };
    struct Unmounted {
        QString id;
        friend bool operator==(const Unmounted&, const Unmounted&) = default;
    };

    enum class Case { mounted, unmounted };

    std::variant<Mounted, Unmounted> value;

    static VolumeEvent mounted(MountedVolume volume) { return {Mounted{std::move(volume)}}; }
    static VolumeEvent unmounted(QString id) { return {Unmounted{std::move(id)}}; }

    Case which() const { return static_cast<Case>(value.index()); }

    // For logs and test failures: "mounted(<id>, <name>, <path>)" or "unmounted(<id>)".
    QString describe() const;

    friend bool operator==(const VolumeEvent&, const VolumeEvent&) = default;
};

QString toString(VolumeEvent::Case eventCase);
