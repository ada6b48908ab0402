/*
 * Hands the work to Platform::Async, then calls the returned step unless it is empty, since
 * calling an empty std::function throws.
 */
#include "DockhavenApp/Model/ModelWorkers.h"

#include "Platform/Async/Async.h"

void PoolWorkers::start(QObject* owner, Work work) {
    Platform::Async::run(owner, std::move(work), [](const Apply& apply) {
        if (apply) {
            apply();
        }
    });
}
