#pragma once

#include <QCoreApplication>
#include <QEvent>

// Runs what the widgets posted (new content's showing, old content's deletion, layout requests)
// until a widget tree redrawn in steps has come to rest.
inline void settle() {
    for (int round = 0; round < 6; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
