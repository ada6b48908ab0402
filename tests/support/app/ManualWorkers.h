#pragma once

#include "DockhavenApp/Model/ModelWorkers.h"

#include <QList>
#include <QPointer>

// Work that runs only when the test says so, on the test's thread, in any order the test picks;
// each finished job's step is applied at once, unless its owner is gone.
class ManualWorkers final : public ModelWorkers {
public:
    void start(QObject* owner, Work work) override { m_jobs.append({QPointer<QObject>(owner), std::move(work)}); }

    int pending() const { return static_cast<int>(m_jobs.size()); }
    // Runs the job at `index` (in the order they were started) and applies its step.
    void run(int index = 0) {
        Job job = m_jobs.takeAt(index);
        const Apply apply = job.work();
        if (job.owner && apply) {
            apply();
        }
    }
    // Runs jobs, the oldest first, also those they start, until none is left.
    void runAll() {
        while (!m_jobs.isEmpty()) {
            run(0);
        }
    }

private:
    struct Job {
        QPointer<QObject> owner;
        Work work;
    };
    QList<Job> m_jobs;
};
