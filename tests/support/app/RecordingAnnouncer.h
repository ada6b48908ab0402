/*
 * Collects announcements as pairs of text and priority, so a test can compare what was said, in
 * order and with repeats, against an expected list.
 */
#pragma once

#include "Platform/Desktop/Announcer.h"

#include <QList>
#include <QString>

// Keeps every announcement, in order.
class RecordingAnnouncer final : public Platform::Announcer {
public:
    struct Announcement {
        QString text;
        Priority priority;
        bool operator==(const Announcement&) const = default;
    };

    void announce(const QString& text, Priority priority) override { announcements.append({text, priority}); }

    QList<Announcement> announcements;
};
