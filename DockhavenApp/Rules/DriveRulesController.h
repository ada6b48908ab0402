#pragma once

#include <QObject>
#include <QPointer>

// The main-thread owner of the rule book, the ask queue and the rule jobs.
class DriveRulesController : public QObject {
    Q_OBJECT
public:
    // What the controller reaches outside itself. A default-made set is inert: no watcher is
    // started and nothing is saved, which is what a model under test wants.
    struct Services {
        static Services production();
    };

    explicit DriveRulesController(bool live, Services services = {}, QObject* parent = nullptr);

    bool isLive() const { return live_; }

    // The app model, which must also be a RuleEjecting; held weakly.
    QPointer<QObject> model;

    // Starts the volume watcher and the rule center, once, while live.
    void start();

private:
    bool live_;
    Services services_;
};
