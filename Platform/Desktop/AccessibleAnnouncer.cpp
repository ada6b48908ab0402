#include "Platform/Desktop/AccessibleAnnouncer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>

namespace Platform {

namespace {

// The accessible face of the announcer: a notification that lives in the application and whose
// name is the last announcement.
class NotificationAccessible final : public QAccessibleObject {
public:
    explicit NotificationAccessible(AccessibleAnnouncer* announcer) : QAccessibleObject(announcer) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) {
            return {};
        }
        const auto* announcer = static_cast<const AccessibleAnnouncer*>(object());
        return announcer != nullptr ? announcer->text() : QString();
    }
};

} // namespace

AccessibleAnnouncer::AccessibleAnnouncer(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {
    // The cache owns the interface and drops it with this object.
    QAccessible::registerAccessibleInterface(new NotificationAccessible(this));
}

void AccessibleAnnouncer::announce(const QString& text, Priority) {
    // AT-SPI in Qt 6.4 carries no politeness, so both priorities are spoken alike.
    if (text.trimmed().isEmpty()) {
        return;
    }
    const double now = clock_.now();
    if (text == text_ && spokenAt_ && now - *spokenAt_ < repeatWindow) {
        return;
    }
    text_ = text;
    spokenAt_ = now;
    // The name first, so a client that keeps names reads the new one; then the notification
    // shows, which is the event a screen reader speaks. No hide event: some screen readers
    // speak a notification for either change.
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit spoken(text);
}

} // namespace Platform
