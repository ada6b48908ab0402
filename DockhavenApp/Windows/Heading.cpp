/*
 * Gives chosen labels the accessible role Heading through a factory added to Qt's accessibility
 * support. markAsHeading sets a property on the label, and the factory answers only for labels
 * that carry it.
 */
#include "DockhavenApp/Windows/Heading.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

constexpr const char* headingProperty = "dockhavenHeading";

class AccessibleHeading final : public QAccessibleWidget {
public:
    explicit AccessibleHeading(QLabel* label) : QAccessibleWidget(label, QAccessible::Heading) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            const auto* label = static_cast<const QLabel*>(object());
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* headingFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && object != nullptr && object->isWidgetType() &&
        object->property(headingProperty).toBool()) {
        return new AccessibleHeading(static_cast<QLabel*>(object));
    }
    // Null leaves the object to the other factories, so unmarked labels keep their plain
    // interface.
    return nullptr;
}

} // namespace

void markAsHeading(QLabel* label) {
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    (void)installed;
    // Has to come before the query below: that query may run the factory, which reads this
    // property. An interface made that way already has the heading role and is kept.
    label->setProperty(headingProperty, true);
    // Setting a label's text can already have made its plain interface (while a screen reader
    // listens); drop it, so the next query makes the heading's.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
        made != nullptr && made->role() != QAccessible::Heading) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}
