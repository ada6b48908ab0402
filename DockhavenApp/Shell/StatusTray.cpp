/*
 * Keeps one tray icon in step with the model's attention count. The constructor makes the icon if
 * a tray is there, otherwise trayAppeared() makes it later. makeIcon() and the model's two signals
 * lead to refresh(), which redraws only when the look differs from m_look.
 */
#include "DockhavenApp/Shell/StatusTray.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Words/Localized.h"
#include "Platform/Desktop/Symbols.h"
#include "Platform/Desktop/TrayWatch.h"

#include <QCoreApplication>

#include <cstdint>

TrayLook trayLook(int attentionCount) {
    // Zero or less gives the plain look; 2 gives the filled symbol and a label ending in 2.
    if (attentionCount < 1) {
        return {QStringLiteral("eject.circle"), QStringLiteral("Dockhaven")};
    }
    return {QStringLiteral("eject.circle.fill"),
            Localized::format("Dockhaven, drives that need you: %lld", {std::int64_t{attentionCount}})};
}

StatusTray::StatusTray(AppModel& model, Click onClick, std::unique_ptr<Platform::TrayWatch> watch)
    : m_model(&model), m_onClick(std::move(onClick)), m_watch(std::move(watch)) {
    connect(&model, &AppModel::drivesChanged, this, &StatusTray::refresh);
    connect(&model, &AppModel::statesChanged, this, &StatusTray::refresh);
    connect(m_watch.get(), &Platform::TrayWatch::trayAppeared, this, &StatusTray::trayAppeared);
    if (m_watch->trayPresent()) {
        makeIcon();
    }
}

StatusTray::~StatusTray() {
    // The icon's parent is the application, so it would outlive this object without the delete. If
    // the application went first, the QPointer is null and the delete does nothing.
    delete m_icon.data();
}

bool StatusTray::present() const {
    return m_watch->trayPresent();
}

void StatusTray::makeIcon() {
    m_icon = new QSystemTrayIcon(QCoreApplication::instance());
    connect(m_icon, &QSystemTrayIcon::activated, this, &StatusTray::activated);
    // An empty look differs from what trayLook() returns, so refresh() gives a new icon its symbol
    // and tooltip before it is shown.
    m_look = {};
    refresh();
    m_icon->show();
}

void StatusTray::trayAppeared(Platform::TrayWatch::Kind kind) {
    if (!m_icon) {
        makeIcon();
    } else if (kind == Platform::TrayWatch::Kind::statusNotifier) {
        // Shown again, the icon registers with the new watcher. Qt docks a shown icon in a new
        // XEmbed tray itself.
        m_icon->hide();
        m_icon->show();
    }
}

void StatusTray::refresh() {
    if (!m_model || !m_icon) {
        return;
    }
    TrayLook look = trayLook(m_model->attentionCount());
    if (look == m_look) {
        return;
    }
    m_look = std::move(look);
    Platform::Symbols::show(m_icon.data(), m_look.symbol);
    m_icon->setToolTip(m_look.label);
}

void StatusTray::activated(QSystemTrayIcon::ActivationReason reason) {
    // Right, middle and double clicks arrive with other reasons and are ignored here.
    if (reason != QSystemTrayIcon::Trigger || !m_onClick) {
        return;
    }
    const QRect geometry = m_icon ? m_icon->geometry() : QRect();
    m_onClick(geometry.isValid() && !geometry.isEmpty() ? std::optional<QRect>(geometry) : std::nullopt);
}
