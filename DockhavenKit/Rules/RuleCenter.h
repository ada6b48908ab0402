#pragma once

#include "DockhavenKit/Rules/ArrivalTracker.h"
#include "DockhavenKit/Rules/MountedVolume.h"
#include "DockhavenKit/Rules/RuleBook.h"
#include "DockhavenKit/Rules/RuleDecision.h"
#include "DockhavenKit/Rules/VolumeEvent.h"
#include "DockhavenKit/Rules/VolumeEventSource.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

// Turns a source's volume events into the rules' view: remembers every rule-eligible drive that
// arrives in the one rule book, asks the book what should happen, and tells its owner. Main
// thread only; no lock. Made through `create` so the source's handler can hold it weakly.
class RuleCenter final : public std::enable_shared_from_this<RuleCenter> {
public:
    using Clock = std::function<QDateTime()>;
    using MountCallback = std::function<void(const MountedVolume&)>;
    using ArrivalCallback = std::function<void(const MountedVolume&, const RuleDecision&)>;
    using LeaveCallback = std::function<void(const QString& id)>;
    using ChangeCallback = std::function<void(const RuleBook&)>;

    // Not started, no callbacks. `clock` dates what the book remembers (UTC now by default).
    static std::shared_ptr<RuleCenter> create(std::shared_ptr<VolumeEventSource> source, RuleBook book, Clock clock = {});

    RuleCenter(const RuleCenter&) = delete;
    RuleCenter& operator=(const RuleCenter&) = delete;

    // Told when an eligible drive arrives, whatever its decision (paused, or a rule that does
    // nothing, included), after the book was told and before onArrival.
    MountCallback onMounted;
    // Told when an eligible drive arrives and its decision is ask or run.
    ArrivalCallback onArrival;
    // Told when any volume goes away.
    LeaveCallback onLeave;
    // Told with the whole book after it changed.
    ChangeCallback onChange;

    // Seeds the tracker with what is mounted, remembers the eligible ones without deciding
    // anything, and starts the source. Only the first call after construction or a stop acts.
    void start();
    // Acts on one event; the source's handler calls it.
    void handle(const VolumeEvent& event);
    // Stops the source; the tracker and the book stay.
    void stop();
    // Applies an edit to the book in place, then tells onChange, changed or not.
    void updateBook(const std::function<void(RuleBook&)>& change);

    const RuleBook& book() const { return m_book; }
    const ArrivalTracker& tracker() const { return m_tracker; }
    bool isStarted() const { return m_started; }

private:
    RuleCenter(std::shared_ptr<VolumeEventSource> source, RuleBook book, Clock clock);

    void changed();

    RuleBook m_book;
    std::shared_ptr<VolumeEventSource> m_source;
    ArrivalTracker m_tracker;
    bool m_started = false;
    Clock m_clock;
};
