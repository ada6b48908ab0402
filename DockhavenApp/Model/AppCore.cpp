/*
 * Builds the scanner, the eject flow and the file lookup around one app quitter, so the object
 * that tells who a holder is also gets the requests to quit it.
 */
#include "DockhavenApp/Model/AppCore.h"

#include "DockhavenKit/Backup/TimeMachine.h"
#include "DockhavenKit/Eject/SystemEjector.h"
#include "DockhavenKit/Holders/ProcfsSource.h"

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace

HolderScanner makeAppScanner(const AppQuitter& quitter) {
    return HolderScanner(std::make_shared<ProcfsSource>(), ::getpid(), quitter.appLookup());
}

EjectFlow makeAppEjectFlow(std::shared_ptr<AppQuitter> quitter) {
    // Made first, while quitter still points at something: the pointer is moved into the flow on
    // the next statement.
    const HolderScanner scanner = makeAppScanner(*quitter);
    EjectFlow flow(scanner, makeSystemEjector(scanner), std::move(quitter), ::getuid(), &sleepFor,
                     [] { return TimeMachine::status(); });
    flow.kernelHolds = &readKernelHolds;
    return flow;
}

FileLookup makeAppFileLookup(std::shared_ptr<AppQuitter> quitter) {
    const HolderScanner scanner = makeAppScanner(*quitter);
    return FileLookup(scanner, std::move(quitter), ::getuid(), &sleepFor);
}
