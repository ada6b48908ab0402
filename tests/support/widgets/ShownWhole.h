#pragma once

#include "DockhavenApp/Views/Components.h"
#include "DockhavenApp/Views/ViewText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QRegion>
#include <QStringList>
#include <QWidget>

// What a user sees of a widget tree, for widget tests: a control counts as shown when the
// whole of its rectangle is visible, clipped by no scroll view and no window above it (its
// visible region); a wrapped label when it has the height its lines need at its width; a
// one-line text when none of it is cut away while the room for it is there.
namespace ShownWhole {

// The application font of a desktop (DejaVu Sans at that size) while this lives.
class DesktopFont {
public:
    explicit DesktopFont(double points) : saved_(QApplication::font()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    ~DesktopFont() { QApplication::setFont(saved_); }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

private:
    QFont saved_;
};

inline QString describe(const QWidget* widget) {
    QString name = widget->accessibleName();
    if (name.isEmpty()) {
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            name = label->text();
        }
    }
    return QStringLiteral("%1 \"%2\" %3x%4").arg(QLatin1String(widget->metaObject()->className()), name.left(60))
        .arg(widget->width())
        .arg(widget->height());
}

inline bool whole(const QWidget* widget) {
    return widget->isVisible() && !widget->rect().isEmpty() && widget->visibleRegion() == QRegion(widget->rect());
}

// The controls and texts under `root` that are visible but not wholly shown, described; those
// under `except` (a scrolled list whose rows are looked at one by one) are left out.
inline QStringList cut(const QWidget* root, const QWidget* except = nullptr) {
    QStringList found;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (except != nullptr && except->isAncestorOf(widget)) {
            continue;
        }
        const bool control = qobject_cast<const QAbstractButton*>(widget) != nullptr ||
                             qobject_cast<const QLabel*>(widget) != nullptr ||
                             qobject_cast<const QProgressBar*>(widget) != nullptr ||
                             qobject_cast<const Chip*>(widget) != nullptr;
        if (control && widget->isVisible() && !whole(widget)) {
            const QRect shown = widget->visibleRegion().boundingRect();
            found.append(describe(widget) + QStringLiteral(" shows only %1x%2").arg(shown.width()).arg(shown.height()));
        }
    }
    return found;
}

// The visible wrapped labels under `root` that are shorter than their lines at their width.
inline QStringList shortLabels(const QWidget* root) {
    QStringList found;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible() && label->wordWrap() && !label->text().isEmpty()) {
            const int needed = label->heightForWidth(label->width());
            if (label->height() < needed) {
                found.append(describe(label) + QStringLiteral(" needs %1").arg(needed));
            }
        }
    }
    return found;
}

// The visible one-line texts under `root` (chips, tiles, labels of one line) shown cut short.
inline QStringList elided(const QWidget* root) {
    QStringList found;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible()) {
            continue;
        }
        const auto* chip = qobject_cast<const Chip*>(widget);
        if (chip != nullptr && chip->shownText() != chip->text()) {
            found.append(describe(widget) + QStringLiteral(" reads \"%1\"").arg(chip->shownText()));
        }
        // A label of one line that is not meant to cut its text (OneLineLabel is) narrower than it.
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (label != nullptr && qobject_cast<const OneLineLabel*>(widget) == nullptr && !label->wordWrap() &&
            !label->text().isEmpty() && label->width() < label->sizeHint().width()) {
            found.append(describe(widget) + QStringLiteral(" needs %1 wide").arg(label->sizeHint().width()));
        }
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (button != nullptr && !button->text().isEmpty() && button->width() < button->sizeHint().width()) {
            found.append(describe(widget) + QStringLiteral(" needs %1 wide").arg(button->sizeHint().width()));
        }
        const auto* tile = qobject_cast<const Tile*>(widget);
        if (tile != nullptr && tile->width() < tile->sizeHint().width()) {
            found.append(describe(widget) + QStringLiteral(" needs %1 wide").arg(tile->sizeHint().width()));
        }
    }
    return found;
}

} // namespace ShownWhole
