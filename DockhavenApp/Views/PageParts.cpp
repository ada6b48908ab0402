/*
 * Builds the small widgets a page is put together from, and rebuilds a scrolling page without
 * losing the reader's place. The widgets belong to the parent passed in. PageScroll::refill()
 * notes the scroll position and the focused control, has the caller fill a new column, swaps it in
 * and then restores both. Since the widgets are replaced, the control is found again by class,
 * name and place rather than by pointer.
 */
#include "DockhavenApp/Views/PageParts.h"

#include "DockhavenApp/Views/Components.h"
#include "DockhavenApp/Views/ViewText.h"
#include "Platform/Desktop/Symbols.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QScrollBar>
#include <QVBoxLayout>

#include <optional>

namespace {

// A section heading: the screen reader hears a heading named by its text.
class HeadingLabel final : public QLabel {
public:
    using QLabel::QLabel;
};

class AccessibleHeading final : public QAccessibleWidget {
public:
    explicit AccessibleHeading(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Heading) {}
    // QAccessibleWidget does not take a label's text as its name. The text is read at each query,
    // so a later setText() is heard. The cast holds because headingFactory() wraps HeadingLabel
    // alone.
    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name) {
            return static_cast<const QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(type);
    }
};

// HeadingLabel has no Q_OBJECT, so its meta-object says QLabel and the class name passed in cannot
// tell it from other labels; the cast can. Null leaves the object to other factories.
QAccessibleInterface* headingFactory(const QString&, QObject* object) {
    if (auto* label = dynamic_cast<HeadingLabel*>(object)) {
        return new AccessibleHeading(label);
    }
    return nullptr;
}

} // namespace

namespace PageParts {

QColor tintColor(const QString& name) {
    if (name == QLatin1String("green")) {
        return ::tintColor(Tint::green);
    }
    if (name == QLatin1String("orange")) {
        return ::tintColor(Tint::orange);
    }
    if (name == QLatin1String("red")) {
        return ::tintColor(Tint::red);
    }
    if (name == QLatin1String("purple")) {
        return ::tintColor(Tint::purple);
    }
    if (name == QLatin1String("secondary")) {
        return QApplication::palette().color(QPalette::PlaceholderText);
    }
    return ::tintColor(Tint::accent);
}

QWidget* tile(const TileValues& values, QWidget* parent) {
    return new Tile(values.value, values.label, values.symbol, tintColor(values.tint), parent);
}

QWidget* tileRow(const QList<TileValues>& tiles, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const TileValues& values : tiles) {
        layout->addWidget(tile(values, row));
    }
    return row;
}

QLabel* text(const QString& content, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(content);
    return label;
}

QLabel* heading(const QString& content, QWidget* parent) {
    // The initialiser runs on the first call only, so the factory is in place before any heading
    // made here can be asked for its interface.
    static const bool installed = [] {
        QAccessible::installFactory(&headingFactory);
        return true;
    }();
    (void)installed;
    auto* label = new HeadingLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(content);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setProperty("heading", true);
    return label;
}

QLabel* caption(const QString& content, QWidget* parent) {
    QLabel* label = text(content, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    // A role rather than a fixed colour: it is looked up in the palette at painting, so the label
    // follows a palette change.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* pathCaption(const QString& shown, const QString& whole, QWidget* parent) {
    auto* label = new OneLineLabel(shown, Qt::ElideMiddle, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    // A tooltip guesses rich text.
    label->setToolTip(whole.toHtmlEscaped());
    label->setAccessibleName(whole);
    return label;
}

QLabel* symbol(const QString& name, int size, const QColor& tint, QWidget* parent) {
    auto* label = new QLabel(parent);
    Platform::Symbols::show(label, name, size, tint);
    label->setAccessibleName(QString());
    label->setFocusPolicy(Qt::NoFocus);
    label->setProperty("accessibilityHidden", true);
    return label;
}

// A button takes a single & as the mark of its shortcut key; "Save & Quit" becomes "Save && Quit"
// and is drawn with one.
QString buttonTitle(const QString& content) {
    QString doubled = content;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace PageParts

namespace {

// A focusable control of a page's content, told apart from the others by what it is and says.
struct FocusMark {
    QByteArray kind;
    QString name;
    // Among the content's controls of that kind and name, in the order they were made.
    qsizetype place = 0;
};

// If all three sources are empty, only class and place tell controls apart.
QString markName(const QWidget* widget) {
    if (!widget->accessibleName().isEmpty()) {
        return widget->accessibleName();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    return widget->objectName();
}

QList<QWidget*> sameKind(const QWidget* root, const QByteArray& kind, const QString& name) {
    QList<QWidget*> found;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (child->metaObject()->className() == kind && markName(child) == name) {
            found.append(child);
        }
    }
    return found;
}

// Empty when the focus is elsewhere in the window, so that refill() does not pull it into the
// page.
std::optional<FocusMark> focusMark(const QWidget* root) {
    // The window's focus, also while another window is active.
    QWidget* focus = root != nullptr ? root->window()->focusWidget() : nullptr;
    if (root == nullptr || focus == nullptr || !root->isAncestorOf(focus)) {
        return std::nullopt;
    }
    FocusMark mark{focus->metaObject()->className(), markName(focus)};
    mark.place = sameKind(root, mark.kind, mark.name).indexOf(focus);
    return mark;
}

} // namespace

PageScroll::PageScroll(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Makes an empty column, so column() is valid from construction on. widget() is still null in
    // this call, which focusMark() allows for.
    refill([](QVBoxLayout*) {});
}

void PageScroll::refill(const std::function<void(QVBoxLayout* column)>& fill) {
    const int scrolled = verticalScrollBar()->value();
    const std::optional<FocusMark> focus = focusMark(widget());

    auto* holder = new QWidget;
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(holder);
    content_->setMaximumWidth(860);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(20, 20, 20, 20);
    column_->setSpacing(18);
    outer->addWidget(content_, 1, Qt::AlignTop);
    outer->addStretch(0);
    fill(column_);

    // setWidget() deletes the widget it replaces. Taking the old one out first leaves it to
    // deleteLater(), so a button in it can start a refill from its own click. The focus had to be
    // read before this, as removal takes it away.
    QWidget* old = takeWidget();
    // Sizes the new content at once, so the scroll range is there to return to.
    setWidget(holder);
    // The bar clamps to its new range: 400 becomes 250 where the new content scrolls only to 250.
    verticalScrollBar()->setValue(scrolled);
    if (focus) {
        const QList<QWidget*> matches = sameKind(holder, focus->kind, focus->name);
        // With three alike and the focus on the last, place is 2; if two remain, index 2 is out of
        // range and the first is taken. With none, the scroll area itself gets the focus.
        QWidget* next = matches.value(focus->place, matches.value(0, nullptr));
        if (next != nullptr && next->isEnabled() && next->focusPolicy() != Qt::NoFocus) {
            next->setFocus(Qt::OtherFocusReason);
        } else {
            setFocus(Qt::OtherFocusReason);
        }
    }
    if (old) {
        old->deleteLater();
    }
}
