#pragma once

#include "Platform/Desktop/HotkeyRegistering.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>

namespace Platform {

// The hot key through the desktop portal's global shortcuts (org.freedesktop.portal.
// GlobalShortcuts), where a Wayland desktop lets no app grab keys: a session of our own with one
// shortcut, "eject-all", asked for as Ctrl+Alt+Super+E. The desktop may ask the user first and
// may bind another key; the outcome arrives later through the outcome callback. Each Activated
// of our session's shortcut runs the action once. Unregistering closes the session; so does the
// destructor.
//
// A portal without the interface (older GNOME releases, no portal at all) makes it not possible.
class PortalHotkey final : public QObject, public HotkeyRegistering {
    Q_OBJECT
public:
    static constexpr const char* shortcutId = "eject-all";

    // `appId` names the app's desktop entry (its basename), under which the desktop keeps the
    // shortcut; `description` is what the desktop shows for it ("Eject All").
    PortalHotkey(QDBusConnection bus, QString appId, QString description, std::function<void()> action);
    ~PortalHotkey() override;

    // Starts asking the portal, closing an earlier session first; gives `pending`.
    Registration registerKey() override;
    void unregisterKey() override;
    bool isRegistered() const override { return m_registered; }
    QString keyName() const override { return m_keyName; }

private slots:
    void onResponse(const QDBusMessage& message);
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);
    void onShortcutsChanged(const QDBusMessage& message);
    void onSessionClosed(const QDBusMessage& message);

private:
    using Answer = std::function<void(std::uint32_t code, const QVariantMap& results)>;

    void createSession(std::uint64_t attempt);
    void bindShortcut(std::uint64_t attempt);
    // Calls a portal method that answers through a Request object: subscribes to its Response
    // before the call, as the object may answer before the call returns.
    void request(const QString& method, const QVariantList& arguments, const QString& token,
                 std::uint64_t attempt, Answer answer);
    void forgetRequest(const QString& path);
    void followSession(bool follow);
    void closeSession(const QString& session);
    // Closes our session, if any, and forgets the key.
    void dropSession();
    void fail(Registration outcome);
    // The trigger of our shortcut in a list the portal reported; false when it is not there.
    bool takeTrigger(const QVariant& shortcuts);
    QString nextToken();

    QDBusConnection m_bus;
    QString m_appId;
    bool m_appIdGiven = false;
    QString m_description;
    std::function<void()> m_action;
    // Counts the registrations begun; an answer to an older one is stale.
    std::uint64_t m_attempt = 0;
    std::uint64_t m_tokens = 0;
    QHash<QString, Answer> m_requests; // by the Request object's path
    QString m_session;
    bool m_registered = false;
    QString m_keyName;
};

} // namespace Platform
