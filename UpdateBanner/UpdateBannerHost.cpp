/*
 * Chooses a window for the update bar, puts the bar in it and moves it on when that window goes
 * away. WindowOrder watches activations across the application and ranks the top-level windows;
 * the host turns that ranking into plain candidates, lets UpdateBannerLogic pick one and attaches
 * a view there. While observing, the host's own application filter sees the holding window being
 * hidden or minimized, detaches at once and looks for another window on a later turn of the event
 * loop. Both filters let events through, so windows behave as before.
 */
#include "UpdateBanner/UpdateBannerHost.h"

#include "UpdateBanner/UpdateBanner.h"
#include "UpdateBanner/UpdateBannerView.h"

#include "Platform/Desktop/WindowBundle.h"
#include "Platform/Desktop/WindowStacking.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {

constexpr auto serialProperty = "updateBannerWindowSerial";
constexpr int minimumBarHeight = 30;

bool isPanelType(Qt::WindowType type) {
    return type == Qt::Tool || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
           type == Qt::Drawer;
}

// The layout that holds a titled window's content, where the bar goes first.
QBoxLayout* contentLayout(QWidget* window) {
    // A main window's own layout arranges its tool bars and docks, so the bar goes into the layout
    // of the central widget. Null, for want of a central widget or a box layout, makes attach()
    // use an overlay.
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        return main->centralWidget() ? qobject_cast<QBoxLayout*>(main->centralWidget()->layout()) : nullptr;
    }
    auto* layout = qobject_cast<QBoxLayout*>(window->layout());
    // Only a top-to-bottom layout has its index 0 at the top; in a row the bar would land beside
    // the content.
    return layout && (layout->direction() == QBoxLayout::TopToBottom) ? layout : nullptr;
}

// The hint counts only above the minimum: a hint of 24 gives 30, a hint of 44 stays 44.
int barHeight(QWidget* bar) { return std::max(minimumBarHeight, bar->sizeHint().height()); }

// Keeps the overlay across the top of its window as the window resizes.
class OverlayPin : public QObject {
public:
    // The overlay must already have its parent here. The pin is a child of the overlay, so it is
    // deleted with it and Qt then drops the filter.
    OverlayPin(QWidget* overlay) : QObject(overlay), overlay_(overlay) { overlay->parentWidget()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == overlay_->parentWidget()) {
            overlay_->setGeometry(0, 0, overlay_->parentWidget()->width(), barHeight(overlay_));
            // Keeps the bar above its siblings after the resize.
            overlay_->raise();
        }
        return false;
    }

private:
    QWidget* overlay_;
};

} // namespace

WindowOrder::WindowOrder() { qApp->installEventFilter(this); }

// Numbers a window on first sight, from 1 up, and stores the number on the widget, so it stays the
// same for the window's life. A number is not given out twice, while the address of a deleted
// window may come back.
int WindowOrder::serial(QWidget* window) {
    static int next = 1;
    QVariant value = window->property(serialProperty);
    if (!value.isValid()) {
        value = next++;
        window->setProperty(serialProperty, value);
    }
    return value.toInt();
}

bool WindowOrder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) {
            serial(widget);
            // Removing the window's older entry and the null pointers of deleted windows keeps the
            // list free of duplicates, with the latest activation first.
            activations_.removeAll(QPointer<QWidget>(widget));
            activations_.removeAll(QPointer<QWidget>());
            activations_.prepend(widget);
        }
    }
    return false;
}

// Merges three rankings, best first: the window system's stacking where it is available, then
// recent activation, then serial. A window keeps the first place it gets. Without stacking,
// windows 1, 2 and 3 of which only 3 was activated come out as 3, 1, 2.
QList<QWidget*> WindowOrder::frontToBack() const {
    QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        serial(window);
    }
    std::stable_sort(windows.begin(), windows.end(), [](QWidget* a, QWidget* b) { return serial(a) < serial(b); });
    QList<QWidget*> ordered;
    const auto take = [&](QWidget* window) {
        // Membership in the current top-level list also drops a remembered widget that has since
        // become a child.
        if (window && windows.contains(window) && !ordered.contains(window)) {
            ordered.append(window);
        }
    };
    if (const auto stacking = Platform::clientStackingBottomToTop()) {
        for (auto it = stacking->crbegin(); it != stacking->crend(); ++it) {
            for (QWidget* window : windows) {
                // winId() would create a native window for a widget that has none yet, so the
                // attribute is tested first.
                if (window->testAttribute(Qt::WA_WState_Created) && quint64(window->winId()) == *it) {
                    take(window);
                }
            }
        }
    }
    for (const QPointer<QWidget>& window : activations_) {
        take(window);
    }
    for (QWidget* window : windows) {
        take(window);
    }
    return ordered;
}

UpdateBannerHost::UpdateBannerHost(UpdateBanner& banner) : banner_(banner) {}

UpdateBannerHost::~UpdateBannerHost() { stopObserving(); }

WindowOrder& UpdateBannerHost::windowOrder() {
    static WindowOrder* order = new WindowOrder;
    return *order;
}

UpdateBannerView* UpdateBannerHost::bar() const { return accessory_ ? accessory_.data() : overlay_.data(); }

// Expects that no bar is attached, since the pointers to an earlier one would be overwritten. The
// bar goes into the window's layout when the window has a title bar and a fitting layout;
// otherwise it lies over the content as a child widget.
void UpdateBannerHost::attach(QWidget* window) {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (window == nullptr) {
        return;
    }
    const bool titled = !window->windowFlags().testFlag(Qt::FramelessWindowHint);
    QBoxLayout* layout = titled ? contentLayout(window) : nullptr;
    auto* bar = new UpdateBannerView(banner_);
    if (UpdateBannerLogic::placement(titled) == UpdateBannerPlacement::titlebarAccessory && layout) {
        bar->setFixedHeight(barHeight(bar));
        layout->insertWidget(0, bar);
        accessory_ = bar;
    } else {
        // The parent comes first: OverlayPin installs its filter on it. Setting a parent also
        // hides a widget, hence the explicit show().
        bar->setParent(window);
        bar->setGeometry(0, 0, window->width(), barHeight(bar));
        new OverlayPin(bar);
        bar->show();
        bar->raise();
        overlay_ = bar;
    }
    window_ = window;
    // A window deleted while it shows the bar leaves as a closed one does.
    windowGone_ = connect(window, &QObject::destroyed, this, [this] { holdingWindowLeft(); });
    bar->joinKeyboardNavigation();
}

void UpdateBannerHost::detach() {
    // Cut first, so the later destruction of a window that no longer holds the bar cannot take the
    // bar out of another one.
    disconnect(windowGone_);
    if (accessory_) {
        accessory_->hide();
        // Deletion is deferred because this can run inside an event of the window that holds the
        // bar. Hiding takes effect at once, and the pointers are cleared below so that bar() no
        // longer returns the dying view.
        accessory_->deleteLater();
    }
    if (overlay_) {
        overlay_->hide();
        overlay_->deleteLater();
    }
    accessory_ = nullptr;
    overlay_ = nullptr;
    window_ = nullptr;
}

void UpdateBannerHost::startObserving() {
    // A repeated show() gets here while already observing; the flag keeps installing and removing
    // the filter paired.
    if (observing_) {
        return;
    }
    observing_ = true;
    qApp->installEventFilter(this);
}

void UpdateBannerHost::stopObserving() {
    detach();
    if (observing_) {
        qApp->removeEventFilter(this);
        observing_ = false;
    }
}

void UpdateBannerHost::reattachIfNeeded() {
    // Does nothing once the offer is answered or when another window already took the bar, so late
    // or repeated calls are harmless.
    if (!banner_.offer() || window_) {
        return;
    }
    if (QWidget* window = bestWindow()) {
        attach(window);
    }
}

void UpdateBannerHost::holdingWindowLeft() {
    // Detaching happens now, but the search waits for the event loop: during the event the leaving
    // window may still look usable and be picked again.
    detach();
    QPointer<UpdateBannerHost> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->reattachIfNeeded();
        }
    });
}

bool UpdateBannerHost::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Hide:
        // A window that closes (or is kept and hidden) leaves; Close itself may still be refused.
        if (widget == window_) {
            holdingWindowLeft();
        }
        break;
    case QEvent::WindowStateChange:
        if (widget == window_ && widget->isMinimized()) {
            holdingWindowLeft();
        }
        break;
    case QEvent::WindowActivate:
        // Activation only fills a gap, such as when no window was suitable earlier. A bar that has
        // a window does not follow the focus.
        if (!window_) {
            reattachIfNeeded();
        }
        break;
    default:
        break;
    }
    return false;
}

QList<std::pair<QWidget*, UpdateWindowCandidate>> UpdateBannerHost::windowCandidates() const {
    QList<std::pair<QWidget*, UpdateWindowCandidate>> candidates;
    QWidget* active = QApplication::activeWindow();
    const QList<QWidget*> ordered = windowOrder().frontToBack();
    // Qt knows no main window: the key window when it can be one, else the most recently active
    // window that can.
    const auto canBecomeMain = [](const QWidget* w) { return w->windowType() == Qt::Window; };
    QWidget* main = nullptr;
    if (active && canBecomeMain(active)) {
        main = active;
    }
    // Runs only when the active window cannot be main; the first visible, unminimized ordinary
    // window from the front is taken.
    for (QWidget* window : ordered) {
        if (main) {
            break;
        }
        if (canBecomeMain(window) && window->isVisible() && !window->isMinimized()) {
            main = window;
        }
    }
    for (QWidget* window : ordered) {
        UpdateWindowCandidate c;
        const Qt::WindowFlags flags = window->windowFlags();
        // The serial serves as the id by which bestWindow() finds the widget again.
        c.id = WindowOrder::serial(window);
        c.isVisible = window->isVisible();
        c.isMiniaturized = window->isMinimized();
        c.isKey = window == active;
        c.isMain = window == main;
        c.canBecomeMain = canBecomeMain(window);
        c.isNormalLevel = !flags.testFlag(Qt::WindowStaysOnTopHint) && !flags.testFlag(Qt::WindowStaysOnBottomHint);
        // A window-modal dialog with a parent counts as a sheet even if it lacks the Qt::Sheet
        // type.
        c.isSheet = window->windowType() == Qt::Sheet ||
                    (window->windowModality() == Qt::WindowModal && window->parentWidget() != nullptr);
        c.isPanel = isPanelType(window->windowType());
        c.isUpdaterWindow = isUpdaterWindow(window);
        c.hasTitleBar = !flags.testFlag(Qt::FramelessWindowHint);
        const QRect frame = window->frameGeometry();
        c.width = frame.width();
        c.height = frame.height();
        candidates.append({window, c});
    }
    return candidates;
}

// The choice is made on plain values without widget pointers, so the chosen id has to be mapped
// back to its window. Null when no candidate qualifies.
QWidget* UpdateBannerHost::bestWindow() const {
    const auto candidates = windowCandidates();
    QList<UpdateWindowCandidate> plain;
    for (const auto& [window, candidate] : candidates) {
        plain.append(candidate);
    }
    const auto id = UpdateBannerLogic::pickWindow(plain);
    if (!id) {
        return nullptr;
    }
    for (const auto& [window, candidate] : candidates) {
        if (candidate.id == *id) {
            return window;
        }
    }
    return nullptr;
}

bool UpdateBannerHost::isUpdaterWindow(const QWidget* window) {
    return Platform::windowBundleIdentifier(window) == QLatin1String(Platform::softwareUpdateBundleIdentifier);
}

void UpdateBannerHost::centreUpdaterWindows(const QRectF& frame) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !isUpdaterWindow(window)) {
            continue;
        }
        // The size includes the window frame because move() places a top-level window by its
        // frame.
        const QSize size = window->frameGeometry().size();
        // std::round takes a half away from zero.
        const double x = std::round(frame.center().x() - size.width() / 2.0);
        const double y = std::round(frame.center().y() - size.height() / 2.0);
        // With a centre at x 700 and a window 401 wide, 700 - 200.5 = 499.5 rounds to 500.
        window->move(int(x), int(y));
    }
}
