#pragma once

#include "DockhavenApp/Views/WindowOpening.h"

#include <QStringList>

// Keeps every window identifier asked for, in order.
class RecordingWindowOpener final : public WindowOpening {
public:
    void open(const QString& windowId) override { opened.append(windowId); }

    QStringList opened;
};
