#pragma once

#include "DockhavenKit/Rules/VolumeWatcher.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// This machine's facts, with the test's loop drives taken for external drives: a loop device is
// a disk image, which gets no rules, and the test machines have no USB bus.
class EligibleTestDrive final : public VolumeWatchSystem {
public:
    explicit EligibleTestDrive(QSet<QString> kernelNames)
        : system_(VolumeWatcher::systemFacts()), kernelNames_(std::move(kernelNames)) {}
    void refresh() override { system_->refresh(); }
    std::vector<Platform::MountEntry> mountTable() override { return system_->mountTable(); }
    std::optional<QString> kernelName(const Platform::MountEntry& mount) override { return system_->kernelName(mount); }
    std::optional<MountedVolume> mountedVolume(const Platform::MountEntry& mount) override {
        std::optional<MountedVolume> volume = system_->mountedVolume(mount);
        if (volume && volume->bsdName && kernelNames_.contains(*volume->bsdName)) {
            volume->kind = VolumeKind::externalDrive;
        }
        return volume;
    }

private:
    std::unique_ptr<VolumeWatchSystem> system_;
    QSet<QString> kernelNames_;
};
