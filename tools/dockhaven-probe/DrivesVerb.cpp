#include "Verbs.h"

#include "DockhavenKit/Volumes/VolumeList.h"

#include <QJsonArray>

// Prints the drive list with disk images and network shares shown, in the records' own JSON.
int runDrivesVerb(const QStringList& arguments) {
    if (!arguments.isEmpty()) {
        return ProbeOutput::fail(QStringLiteral("drives takes no arguments"));
    }
    QJsonArray list;
    for (const Drive& drive : VolumeList::drives(VolumeFilter{true, true})) {
        list.append(drive.toJson());
    }
    ProbeOutput::printJson(list);
    return 0;
}
