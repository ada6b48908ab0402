/*
 * Makes top-level windows on demand, keeps them by identifier and remembers where the user left
 * them. open() looks the identifier up, builds the window if there is none, and brings it forward.
 * Building takes title and size from windowLayout(), content from the factory of that kind, and
 * then any saved frame. Afterwards the opener watches the window as an event filter: moves and
 * resizes queue a delayed save through one shared timer, while hiding or closing saves at once. A
 * window's object name is its identifier, and the save path relies on it to find the right key.
 */
#include "DockhavenApp/Shell/WindowOpener.h"

#include "DockhavenApp/Words/Localized.h"
#include "Platform/Defaults/Defaults.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Moves and resizes come in bursts while the user drags; the frame is written once they pause.
constexpr int frameSaveDelayMs = 400;

// Plain text keeps an identifier that contains markup characters from being rendered as rich text.
QWidget* placeholder(const QString& windowId) {
    auto* label = new QLabel(windowId);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(windowId);
    return label;
}

// A window the user does not resize offers no Maximize either.
constexpr Qt::WindowFlags fixedWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                             Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                             Qt::WindowCloseButtonHint;

} // namespace

// Grows `least` to what the content needs, then cuts it to the screen. With least 580x480, a
// layout minimum of 610x400 gives 610x480; if the text needs 530 at width 610, the result is
// 610x530; an available height of 500 makes it 610x500. The width is settled first because wrapped
// text needs a different height at each width.
QSize fittedWindowSize(QWidget* window, QSize least, const QRect& available) {
    QSize size = least;
    if (QLayout* layout = window->layout()) {
        // Brings the layout up to date first, so the sizes read below include content that was
        // only just added.
        layout->activate();
        size = size.expandedTo(layout->totalMinimumSize());
        if (layout->hasHeightForWidth()) {
            size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
        } else {
            size.setHeight(std::max(size.height(), layout->totalSizeHint().height()));
        }
    }
    if (available.isValid()) {
        size = size.boundedTo(available.size());
    }
    return size;
}

WindowLayout windowLayout(const QString& windowId) {
    if (windowId == QLatin1String("welcome")) {
        return {QStringLiteral("welcome"), Localized::text("Welcome to Dockhaven"), QSize(600, 560), false, {}};
    }
    if (windowId == QLatin1String("help")) {
        return {QStringLiteral("help"), Localized::text("Dockhaven Help"), QSize(640, 620), true, {}};
    }
    if (windowId == QLatin1String("settings")) {
        return {QStringLiteral("settings"), Localized::text("Dockhaven Settings"), QSize(580, 480), false, {}};
    }
    // The kind stays "main" for an unknown identifier, so it uses the main factory, but its window
    // and frame key still follow its own identifier: "second" is stored under "Dockhaven.second".
    return {QStringLiteral("main"), QStringLiteral("Dockhaven"), QSize(920, 640), true, QSize(760, 520)};
}

WindowOpener::WindowOpener(Platform::Defaults* defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_saveTimer(new QTimer(this)) {
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(frameSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, [this] {
        // The list is emptied before saving, so a window queued from now on starts a new round.
        // Entries whose window was deleted meanwhile read as null and are skipped.
        const QList<QPointer<QWidget>> windows = std::exchange(m_unsaved, {});
        for (const QPointer<QWidget>& window : windows) {
            if (window) {
                saveFrame(window);
            }
        }
    });
}

WindowOpener::~WindowOpener() {
    for (const QPointer<QWidget>& window : std::as_const(m_windows)) {
        if (window) {
            // The windows have no parent, so they are deleted here. The filter goes first, because
            // events sent during the deletion would otherwise come back into this object while it
            // is being destroyed.
            window->removeEventFilter(this);
            delete window.data();
        }
    }
}

void WindowOpener::setFactory(const QString& kind, Factory factory) {
    m_factories.insert(kind, std::move(factory));
}

QString WindowOpener::frameKey(const QString& windowId) {
    return QStringLiteral("Dockhaven.") + windowId;
}

QWidget* WindowOpener::window(const QString& windowId) const {
    return m_windows.value(windowId).data();
}

void WindowOpener::open(const QString& windowId) {
    if (!m_model) {
        return;
    }
    // A window deleted elsewhere reads as null here, just like one never opened, and is made
    // again.
    QWidget* window = m_windows.value(windowId).data();
    if (!window) {
        window = make(windowId);
        m_windows.insert(windowId, window);
    }
    // show() alone would leave a minimized window minimized.
    if (window->isMinimized()) {
        window->showNormal();
    } else {
        window->show();
    }
    window->raise();
    window->activateWindow();
}

QWidget* WindowOpener::make(const QString& windowId) {
    const WindowLayout layout = windowLayout(windowId);
    auto* window = new QWidget(nullptr, layout.resizable ? Qt::WindowFlags(Qt::Window) : fixedWindowFlags);
    window->setObjectName(windowId);
    window->setWindowTitle(layout.title);
    window->setAccessibleName(layout.title);
    // Closing must only hide the window, so that the next open() finds it with its state.
    window->setAttribute(Qt::WA_DeleteOnClose, false);

    const Factory factory = m_factories.value(layout.kind);
    QWidget* content = factory ? factory(windowId) : nullptr;
    // Reached both when the kind has no factory and when the factory returns null.
    if (!content) {
        content = placeholder(windowId);
    }
    auto* box = new QVBoxLayout(window);
    box->setContentsMargins(0, 0, 0, 0);
    // The content has to be in the layout before fittedWindowSize() measures it below.
    box->addWidget(content);

    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the rectangle is invalid, which turns off both the size limit and the
    // centring.
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    // A window of a fixed size takes its own size as the least, and more where its content
    // needs more (a larger font, a longer language).
    const QSize size = layout.resizable ? layout.size : fittedWindowSize(window, layout.size, available);
    if (layout.resizable) {
        if (layout.minimumSize) {
            window->setMinimumSize(*layout.minimumSize);
        }
        window->resize(size);
    } else {
        window->setFixedSize(size);
    }
    if (available.isValid()) {
        window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available));
    }
    if (m_defaults) {
        const std::optional<QString> saved = m_defaults->stringValue(frameKey(windowId));
        if (saved && !saved->isEmpty()) {
            // Comes after the centring, so a saved frame overrides it; data that cannot be
            // restored leaves the centred position.
            window->restoreGeometry(QByteArray::fromBase64(saved->toLatin1()));
            if (!layout.resizable) {
                // The saved frame may hold a size from another font or language, so the size
                // worked out for this run is set again.
                window->setFixedSize(size);
            }
        }
    }
    // Installed last, so the sizing and restoring above do not reach eventFilter().
    window->installEventFilter(this);
    return window;
}

bool WindowOpener::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWidget*>(watched);
    if (window && window->isWindow()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // Geometry changes on a window that is not showing are not the user's, so they queue
            // nothing.
            if (window->isVisible()) {
                saveFramesSoon(window);
            }
            break;
        case QEvent::Hide:
        case QEvent::Close:
            // The frame is written right below, so a pending delayed save is no longer needed.
            m_unsaved.removeAll(window);
            saveFrame(window);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowOpener::saveFramesSoon(QWidget* window) {
    if (!m_unsaved.contains(window)) {
        m_unsaved.append(window);
    }
    // Starting a running timer restarts it: moves at 0, 100 and 300 ms lead to one write at 700
    // ms. The timer is shared, so moving one window also postpones the save of another.
    m_saveTimer->start();
}

void WindowOpener::saveFrame(QWidget* window) {
    if (!m_defaults) {
        return;
    }
    const QString key = frameKey(window->objectName());
    const QString frame = QString::fromLatin1(window->saveGeometry().toBase64());
    // An unchanged frame is not written again. A key with no value yet differs from every string,
    // so the first frame is written.
    if (m_defaults->stringValue(key) != frame) {
        m_defaults->setValue(key, frame);
    }
}
