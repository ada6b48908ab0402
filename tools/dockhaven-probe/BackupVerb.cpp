#include "Verbs.h"

#include "DockhavenKit/Backup/TimeMachine.h"

// Prints what the backup tool says of a running backup, or null when the tool cannot be run.
int runBackupVerb(const QStringList& arguments) {
    if (!arguments.isEmpty()) {
        return ProbeOutput::fail(QStringLiteral("backup takes no arguments"));
    }
    const std::optional<TimeMachineStatus> status = TimeMachine::status();
    ProbeOutput::printJson(status ? QJsonValue(status->toJson()) : QJsonValue(QJsonValue::Null));
    return 0;
}
