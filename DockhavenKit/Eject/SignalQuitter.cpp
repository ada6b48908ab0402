/*
 * Hands a holder's pid, start time and uid to the platform's signal calls, so quitApp and
 * terminate send the same request.
 */
#include "DockhavenKit/Eject/SignalQuitter.h"

#include "Platform/Signals/Signals.h"

bool SignalQuitter::quitApp(const Holder& holder) {
    return terminate(holder);
}

void SignalQuitter::showApp(const Holder&) {}

bool SignalQuitter::terminate(const Holder& holder) {
    return Platform::Signals::terminate(holder.pid, holder.startTime, holder.uid);
}

bool SignalQuitter::isRunning(const Holder& holder) {
    return Platform::Signals::isRunning(holder.pid, holder.startTime, holder.uid);
}
