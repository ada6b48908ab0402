/*
 * Announces a text to assistive technology by creating a child object whose accessible interface
 * has the notification role and the text as its name, then reporting that object as shown.
 * announce() first drops blank texts and quick repeats, and it keeps a limited number of the
 * newest objects alive, so a screen reader can still query a recent one.
 */
#include "Platform/Desktop/AccessibleAnnouncer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>

namespace Platform {

namespace {

// A notification of the application whose name is one announcement.
class NotificationAccessible final : public QAccessibleObject {
public:
    NotificationAccessible(QObject* notification, QString text)
        : QAccessibleObject(notification), text_(std::move(text)) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? text_ : QString(); }

private:
    QString text_;
};

} // namespace

AccessibleAnnouncer::AccessibleAnnouncer(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

void AccessibleAnnouncer::announce(const QString& text, Priority) {
    // AT-SPI in Qt 6.4 carries no politeness, so both priorities are spoken alike.
    if (text.trimmed().isEmpty()) {
        return;
    }
    const double now = clock_.now();
    // Only the last spoken text is compared, so A, B, A in quick succession is spoken three times.
    // A dropped repeat leaves spokenAt_ alone, so repeating does not extend the window.
    if (text == text_ && spokenAt_ && now - *spokenAt_ < repeatWindow) {
        return;
    }
    text_ = text;
    spokenAt_ = now;

    auto* notification = new QObject(this);
    notification->setObjectName(QStringLiteral("announcement"));
    // The cache owns the interface and drops it with its object.
    QAccessible::registerAccessibleInterface(new NotificationAccessible(notification, text));
    notifications_.append(notification);
    // The new object sits at the end of the list, so the oldest are deleted first.
    while (notifications_.size() > kept) {
        delete notifications_.takeFirst();
    }
    // Must follow the registration: the event carries just the object, and its interface is found
    // through the cache.
    QAccessibleEvent shown(notification, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit spoken(text);
}

} // namespace Platform
