/*
 * Assembles the eject flow from this machine's parts. One procfs source serves both the scanner
 * and its app lookup, and the same scanner goes to the flow and to the ejector's test for devices
 * still in use.
 */
#include "DockhavenKit/Eject/SystemEjector.h"

#include "DockhavenKit/Eject/DiskArbitrationEjector.h"
#include "DockhavenKit/Backup/TimeMachine.h"
#include "DockhavenKit/Eject/SignalQuitter.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "Platform/Disks/UDisksDiskActions.h"

#include <chrono>
#include <thread>
#include <unistd.h>

std::shared_ptr<DiskEjecting> makeSystemEjector(const HolderScanner& scanner) {
    // The scanner is captured by copy because the disk actions keep this callback after the
    // function has returned.
    auto stillInUse = [scanner](const QString& devicePath, std::uint32_t device) {
        if (const std::optional<bool> held = Platform::UDisksDiskActions::heldExclusively(devicePath)) {
            return *held;
        }
        // Searches by device number alone, since a lazy unmount may already have detached the
        // volume from its path.
        return !scanner.scanDrive(std::set<std::uint32_t>{device}, QStringList(), true).holders.isEmpty();
    };
    return std::make_shared<DiskArbitrationEjector>(std::make_shared<Platform::UDisksDiskActions>(stillInUse));
}

QList<KernelHold> readKernelHolds(const Drive& drive) {
    return KernelHolds::find(Platform::readKernelHoldFacts(), drive.mountPaths(), drive.devices());
}

EjectFlow makeSystemEjectFlow() {
    auto source = std::make_shared<ProcfsSource>();
    HolderScanner scanner(source, ::getpid(), processNameAppLookup(source));
    auto ejector = makeSystemEjector(scanner);
    EjectFlow flow(
        scanner, ejector, std::make_shared<SignalQuitter>(), ::getuid(),
        [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); },
        [] { return TimeMachine::status(); });
    // Without this a busy refusal with no named process would carry no kernel holds, and run would
    // retry it needlessly.
    flow.kernelHolds = &readKernelHolds;
    return flow;
}
