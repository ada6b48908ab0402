#pragma once

#include "Platform/Clock/Clock.h"
#include "Platform/Desktop/Announcer.h"

#include <QObject>
#include <QString>

#include <optional>

namespace Platform {

// The Linux fill of the announcer. Qt 6.4's AT-SPI bridge passes no announcement and drops
// QAccessible::Alert events, so this object stands as an accessible notification: each
// announcement becomes its name, and its "showing" state change is what screen readers such as
// Orca speak for a notification, whatever window has the focus.
//
// The same text announced again within a second is spoken once: the model announces a result
// and the toast that shows it announces the same words a moment later.
class AccessibleAnnouncer final : public QObject, public Announcer {
    Q_OBJECT

public:
    explicit AccessibleAnnouncer(Clock& clock, QObject* parent = nullptr);

    void announce(const QString& text, Priority priority) override;

    // The words of the last announcement spoken, the notification's accessible name.
    QString text() const { return text_; }

    // How long an identical text is held back after it was spoken, in seconds.
    static constexpr double repeatWindow = 1.0;

signals:
    // After the notification was shown with these words (not for a text held back).
    void spoken(const QString& text);

private:
    Clock& clock_;
    QString text_;
    std::optional<double> spokenAt_;
};

} // namespace Platform
