#pragma once

#include "Platform/Clock/Clock.h"
#include "Platform/Desktop/Announcer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace Platform {

// The Linux fill of the announcer. Qt 6.4's AT-SPI bridge passes no announcement and drops
// QAccessible::Alert events, so each announcement is an accessible notification of the
// application, named by the text: its "showing" state change is what screen readers such as
// Orca speak for a notification, whatever window has the focus. A screen reader reads the name
// when it gets to the event, so every announcement has a notification of its own, whose name
// never changes; the last few are kept for it to read.
//
// The same text announced again within a second is spoken once: the model announces a result
// and the toast that shows it announces the same words a moment later.
class AccessibleAnnouncer final : public QObject, public Announcer {
    Q_OBJECT

public:
    explicit AccessibleAnnouncer(Clock& clock, QObject* parent = nullptr);

    void announce(const QString& text, Priority priority) override;

    // The words of the last announcement spoken.
    QString text() const { return text_; }
    // The notifications still kept, oldest first.
    QList<QObject*> notifications() const { return notifications_; }

    // How long an identical text is held back after it was spoken, in seconds.
    static constexpr double repeatWindow = 1.0;
    // How many notifications are kept for screen readers to read.
    static constexpr int kept = 8;

signals:
    // After a notification showed with these words (not for a text held back).
    void spoken(const QString& text);

private:
    Clock& clock_;
    QString text_;
    std::optional<double> spokenAt_;
    QList<QObject*> notifications_;
};

} // namespace Platform
