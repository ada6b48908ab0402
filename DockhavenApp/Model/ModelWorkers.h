#pragma once

#include <QObject>

#include <functional>

// Where the model's long work runs: off the main thread, with its result applied back on the
// main thread. Tests give their own, which run the work when told to and in any order.
class ModelWorkers {
public:
    using Apply = std::function<void()>;
    using Work = std::function<Apply()>;

    virtual ~ModelWorkers() = default;
    // Runs `work` off the main thread, then the step it returns on the main thread; the step is
    // dropped when `owner` is gone by then. `work` must own everything it reads.
    virtual void start(QObject* owner, Work work) = 0;
};

// The program's worker pool.
class PoolWorkers final : public ModelWorkers {
public:
    void start(QObject* owner, Work work) override;
};
