#include "DockhavenApp/Panel/PanelHost.h"

#include "Platform/Desktop/FloatingPanel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

QRect panelFrame(const std::optional<QRect>& anchor, QSize size, const QRect& available) {
    const int width = std::min(size.width(), available.width());
    const int height = std::min(size.height(), available.height());
    int x = 0;
    int y = 0;
    if (!anchor || anchor->isEmpty()) {
        x = available.right() + 1 - width - panelRightMargin;
        y = available.top() + panelTopMargin;
    } else {
        x = anchor->x() + (anchor->width() - width) / 2;
        const bool upperHalf = 2 * anchor->y() + anchor->height() < 2 * available.y() + available.height();
        y = upperHalf ? anchor->bottom() + 1 + panelAnchorGap : anchor->top() - panelAnchorGap - height;
    }
    x = std::clamp(x, available.left(), available.right() + 1 - width);
    y = std::clamp(y, available.top(), available.bottom() + 1 - height);
    return {x, y, width, height};
}

PanelHost::PanelHost(QWidget* content, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), content_(content) {
    setObjectName(QStringLiteral("menuPanel"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    setAccessibleName(QStringLiteral("Dockhaven"));
}

void PanelHost::showAt(const std::optional<QRect>& anchor) {
    QScreen* screen = nullptr;
    if (anchor && !anchor->isEmpty()) {
        screen = QGuiApplication::screenAt(anchor->center());
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    adjustSize();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    const QRect frame = panelFrame(anchor, sizeHint().expandedTo(minimumSizeHint()), available);
    if (!marked_) {
        // The marks are read when the window is first mapped.
        winId();
        Platform::markAsFloatingPanel(windowHandle());
        marked_ = true;
    }
    setGeometry(frame);
    show();
    raise();
    activateWindow();
}

void PanelHost::toggleAt(const std::optional<QRect>& anchor) {
    if (isVisible()) {
        hide();
    } else {
        showAt(anchor);
    }
}

bool PanelHost::event(QEvent* event) {
    // Losing the focus to another window is the outside click that closes the panel. A window
    // of our own opened from it (a menu, a dialog) takes the focus too; the panel closes then
    // as well, as the window it opened stands on its own.
    if (event->type() == QEvent::WindowDeactivate && isVisible()) {
        hide();
    }
    return QWidget::event(event);
}

void PanelHost::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
