/*
 * Presents marked buttons to screen readers as radio buttons. mark() sets a property on the
 * button, and the factory that Qt asks for an interface looks for that property and leaves other
 * objects alone.
 */
#include "DockhavenApp/Views/AccessibleChoice.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

namespace AccessibleChoice {

namespace {

constexpr const char* markProperty = "dockhavenAccessibleChoice";

class AccessibleChoiceButton final : public QAccessibleWidget {
public:
    explicit AccessibleChoiceButton(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }
    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name) {
            return button()->accessibleName().isEmpty() ? button()->text() : button()->accessibleName();
        }
        return QAccessibleWidget::text(type);
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        // Press and toggle both go through click(), so the button's clicked handlers run. On a
        // disabled button they do nothing, rather than fall back to Qt's own handling.
        if (name == pressAction() || name == toggleAction()) {
            if (button()->isEnabled()) {
                button()->click();
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* choiceFactory(const QString&, QObject* object) {
    auto* button = qobject_cast<QAbstractButton*>(object);
    // Null passes the object on to Qt's other factories.
    if (button == nullptr || !button->property(markProperty).toBool()) {
        return nullptr;
    }
    return new AccessibleChoiceButton(button);
}

} // namespace

void mark(QAbstractButton* button) {
    // The static's initialiser runs once, so one factory is installed however many buttons are
    // marked.
    static const bool installed = [] {
        QAccessible::installFactory(&choiceFactory);
        return true;
    }();
    (void)installed;
    button->setProperty(markProperty, true);
}

} // namespace AccessibleChoice
