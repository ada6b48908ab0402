#pragma once

#include "DockhavenKit/Eject/DiskEjecting.h"
#include "Platform/Disks/DiskActions.h"

#include <memory>
#include <optional>

// The ejector over the disk layer: unmounts every volume of a drive, then removes its physical
// disk. One session per eject; requests go strictly one after the other. May be shared by
// several threads, each ejecting its own drive.
class DiskArbitrationEjector : public DiskEjecting {
public:
    // Without actions every eject fails as having no session.
    explicit DiskArbitrationEjector(std::shared_ptr<Platform::DiskActions> actions);

    EjectOutcome eject(const Drive& drive, bool force) override;

    // One request's answer. The session may call back more than once; only the first answer
    // is kept, and the caller blocks until it arrives.
    static std::optional<Platform::Dissenter> unmount(Platform::DiskActionSession& session, const Platform::DiskObject& disk,
                                                      std::uint32_t options);
    static std::optional<Platform::Dissenter> ejectDisk(Platform::DiskActionSession& session,
                                                        const Platform::DiskObject& disk);

private:
    std::shared_ptr<Platform::DiskActions> m_actions;
};
