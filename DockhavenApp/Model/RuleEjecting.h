#pragma once

#include <QString>

#include <functional>

// What a rule job's eject step asks of the app model. Main thread only.
class RuleEjecting {
public:
    virtual ~RuleEjecting() = default;
    // Ejects the drive of the volume mounted at `mountPath`, but only while the volume there still
    // has the id `volumeId` (another card of the same name may have taken the path since). Calls
    // `done` on the main thread with true when the drive was ejected or at least unmounted.
    virtual void ejectVolume(const QString& mountPath, const QString& volumeId, std::function<void(bool)> done) = 0;
};
