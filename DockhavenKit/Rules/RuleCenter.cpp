/*
 * Passes mount and unmount events through the arrival tracker into the rule book and reports the
 * outcome through optional callbacks. start records what is already mounted before it subscribes
 * to the source; from then on handle does the work, one event at a time.
 */
#include "DockhavenKit/Rules/RuleCenter.h"

std::shared_ptr<RuleCenter> RuleCenter::create(std::shared_ptr<VolumeEventSource> source, RuleBook book, Clock clock) {
    // std::make_shared cannot reach the private constructor, hence the plain new.
    return std::shared_ptr<RuleCenter>(new RuleCenter(std::move(source), std::move(book), std::move(clock)));
}

RuleCenter::RuleCenter(std::shared_ptr<VolumeEventSource> source, RuleBook book, Clock clock)
    : m_book(std::move(book)), m_source(std::move(source)), m_clock(std::move(clock)) {
    if (!m_clock) {
        m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    }
}

void RuleCenter::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    const QList<MountedVolume> mounted = m_source->current();
    // Every id goes in, eligible or not, before the source starts, so handle can tell a drive that
    // was already there from an arrival.
    for (const MountedVolume& volume : mounted) {
        m_tracker.present.insert(volume.id);
    }
    bool remembered = false;
    for (const MountedVolume& volume : mounted) {
        if (volume.isRuleEligible()) {
            m_book.remember(volume, m_clock());
            remembered = true;
        }
    }
    if (remembered) {
        changed();
    }
    // A shared pointer in the handler would keep this object alive for as long as the source holds
    // the handler, while this object holds the source.
    std::weak_ptr<RuleCenter> weak = weak_from_this();
    m_source->start([weak](const VolumeEvent& event) {
        if (const std::shared_ptr<RuleCenter> center = weak.lock()) {
            center->handle(event);
        }
    });
}

void RuleCenter::handle(const VolumeEvent& event) {
    if (const auto* unmounted = std::get_if<VolumeEvent::Unmounted>(&event.value)) {
        m_tracker.left(unmounted->id);
        if (onLeave) {
            onLeave(unmounted->id);
        }
        return;
    }
    const MountedVolume& volume = std::get<VolumeEvent::Mounted>(event.value).volume;
    // The tracker is asked first so that it hears of ineligible volumes too; with the tests
    // swapped, the short circuit would skip it.
    if (!m_tracker.arrived(volume.id) || !volume.isRuleEligible()) {
        return;
    }
    m_book.remember(volume, m_clock());
    changed();
    if (onMounted) {
        onMounted(volume);
    }
    // Decided after onChange and onMounted, so an edit those callbacks make through updateBook
    // already counts.
    const RuleDecision decision = m_book.decision(volume);
    if (decision.which() == RuleDecision::Case::ignore) {
        return;
    }
    if (onArrival) {
        onArrival(volume, decision);
    }
}

void RuleCenter::stop() {
    m_source->stop();
    m_started = false;
}

void RuleCenter::updateBook(const std::function<void(RuleBook&)>& change) {
    change(m_book);
    changed();
}

void RuleCenter::changed() {
    if (onChange) {
        onChange(m_book);
    }
}
