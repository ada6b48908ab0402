#pragma once

#include "DockhavenApp/Model/RuleEjecting.h"
#include "DockhavenApp/Rules/DriveRulesController.h"
#include "DockhavenKit/Rules/MountedVolume.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// The app model's eject, as the rules reach it: records each request and answers `ejects`.
class FakeRuleEjecting final : public QObject, public RuleEjecting {
public:
    struct Request {
        QString mountPath;
        QString volumeId;
    };
    void ejectVolume(const QString& mountPath, const QString& volumeId, std::function<void(bool)> done) override {
        requests.append({mountPath, volumeId});
        if (answers) {
            done(ejects);
        } else {
            unanswered.append(std::move(done));
        }
    }
    QList<Request> requests;
    bool ejects = true;
    // False: the eject never finishes (its callbacks are kept, never called).
    bool answers = true;
    QList<std::function<void(bool)>> unanswered;
};

// Opened by the test; a fake copier waits at it, so the test acts while the copy runs.
class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

inline MountedVolume cardVolume(const QString& id, const QString& name = QStringLiteral("CARD"),
                                const QString& mountPath = QString()) {
    MountedVolume volume;
    volume.id = id;
    volume.name = name;
    volume.mountPath = mountPath.isEmpty() ? QStringLiteral("/media/user/") + name : mountPath;
    volume.kind = VolumeKind::memoryCard;
    volume.fileSystem = QStringLiteral("vfat");
    volume.totalBytes = 32'000'000'000ULL;
    return volume;
}

// Runs the main loop until the condition holds; false after ten seconds without it.
inline bool spinUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10'000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
