/*
 * Builds the can-ask test; its copied shared pointer keeps the quitter alive.
 */
#include "DockhavenApp/Views/CardServices.h"

#include "DockhavenApp/Model/AppQuitter.h"

CanAsk CardServices::canAsk() const {
    if (!quitter) {
        return [](const Holder&) { return false; };
    }
    return [quitter = quitter](const Holder& holder) { return quitter->canAsk(holder); };
}
