#pragma once

#include <QProcess>

// Ends a child a test started: asks it to end (SIGTERM), and kills it when it has not within the
// grace time. Nothing happens to a child that is not running.
inline void stopProcess(QProcess& process, int graceMs) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
