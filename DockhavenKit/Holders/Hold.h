#pragma once

#include "DockhavenKit/Holders/HoldKind.h"

#include <QJsonObject>
#include <QString>

// One thing a holder holds. Only open files can be writing.
struct Hold {
    HoldKind kind = HoldKind::openFile;
    QString path;
    bool writing = false;

    QJsonObject toJson() const;

    friend bool operator==(const Hold&, const Hold&) = default;
};
