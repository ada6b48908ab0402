/*
 * Runs a chain of asynchronous D-Bus calls to the desktop portal that ends in one bound global
 * shortcut, whose activations run the action. Registering asks for the interface's version, then
 * creates a session, then binds the shortcut, each step starting from the answer to the one
 * before. The steps carry the attempt number they began with, and an answer whose number is no
 * longer current is stale. The last two steps are answered by Response signals, matched to their
 * callbacks by object path. A failure drops the session before it is reported.
 */
#include "Platform/Desktop/PortalHotkey.h"

#include "Platform/Desktop/PortalShortcut.h"

#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>

namespace Platform {

namespace {

Q_LOGGING_CATEGORY(portalLog, "dockhaven.hotkey")

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// Ctrl+Alt+Super+E as the portal writes key combinations (modifier names, then the key).
const QString preferredTrigger = QStringLiteral("CTRL+ALT+LOGO+e");

// The portal names a request after the caller's unique name (":1.42" as "1_42") and its token.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    // The result must equal the path the portal picks, since the subscription is made before the
    // portal has named it. For ":1.42" and the token "dockhaven3" it is
    // /org/freedesktop/portal/desktop/request/1_42/dockhaven3.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// The session handle is a string in the portal's answer (an object path in some portals).
QString pathOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    return value.toString();
}

} // namespace

PortalHotkey::PortalHotkey(QDBusConnection bus, QString appId, QString description,
                           std::function<void()> action)
    : m_bus(std::move(bus)), m_appId(std::move(appId)), m_description(std::move(description)),
      m_action(std::move(action)) {
    registerPortalShortcutTypes();
}

PortalHotkey::~PortalHotkey() {
    unregisterKey();
}

HotkeyRegistering::Registration PortalHotkey::registerKey() {
    // This also moves the attempt number on, so it has to come before the number is read for the
    // new attempt.
    unregisterKey();
    if (!m_bus.isConnected()) {
        return Registration::notPossible;
    }
    const std::uint64_t attempt = m_attempt;
    // An app outside a sandbox names itself before its first portal call, once per connection;
    // a portal without the registry, or a connection that called a portal already, refuses,
    // and the shortcut is then kept under no app.
    if (!m_appIdGiven && !m_appId.isEmpty()) {
        // Set once and not cleared, so registering again does not repeat the call. The reply is
        // not waited for: messages on one connection keep their order, so the portal gets this one
        // before the version query.
        m_appIdGiven = true;
        QDBusMessage registry = QDBusMessage::createMethodCall(
            portalService, portalPath, QStringLiteral("org.freedesktop.host.portal.Registry"),
            QStringLiteral("Register"));
        registry << m_appId << QVariantMap();
        m_bus.send(registry);
    }
    // Only a portal whose desktop implements global shortcuts has the interface's version.
    QDBusMessage version = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    version << shortcutsInterface << QStringLiteral("version");
    // This object is both the watcher's parent and the context of the connection, so the callback
    // cannot run with a dangling pointer once the hot key is destroyed.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(version), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, attempt](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                if (attempt != m_attempt) {
                    return;
                }
                if (call->isError()) {
                    qCInfo(portalLog)
                        << "The desktop portal offers no global shortcuts:" << call->error().message();
                    fail(Registration::notPossible);
                    return;
                }
                createSession(attempt);
            });
    return Registration::pending;
}

void PortalHotkey::unregisterKey() {
    // Makes the callbacks still under way stale: the first registration runs as attempt 1, and
    // after this the number is 2. Their requests stay subscribed on purpose, so that a session
    // created too late still reaches its callback and is closed there.
    ++m_attempt;
    dropSession();
}

void PortalHotkey::createSession(std::uint64_t attempt) {
    const QString token = nextToken();
    // The two tokens name different objects. The first names the Request and must be the one
    // passed to request(), which builds the path to listen on from it; the second names the
    // session.
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("session_handle_token"), nextToken()}};
    request(QStringLiteral("CreateSession"), {options}, token, attempt,
            [this, attempt](std::uint32_t code, const QVariantMap& results) {
                // Read before the stale check, because even a stale answer may carry a live
                // session that has to be closed.
                const QString session = pathOf(results.value(QStringLiteral("session_handle")));
                if (attempt != m_attempt) {
                    // Switched off meanwhile: the session is nobody's.
                    if (code == 0 && !session.isEmpty()) {
                        closeSession(session);
                    }
                    return;
                }
                if (code != 0 || session.isEmpty()) {
                    fail(Registration::refused);
                    return;
                }
                // The handle must be stored first, as followSession() subscribes to Closed on the
                // path in m_session. Following before binding means that a session closed during
                // the binding is noticed.
                m_session = session;
                followSession(true);
                bindShortcut(attempt);
            });
}

void PortalHotkey::bindShortcut(std::uint64_t attempt) {
    const PortalShortcut shortcut{QString::fromLatin1(shortcutId),
                                  {{QStringLiteral("description"), m_description},
                                   {QStringLiteral("preferred_trigger"), preferredTrigger}}};
    const QString token = nextToken();
    // The handle is kept as a string but must travel as an object path, and the list as its
    // registered type, to fit the method's D-Bus signature.
    const QVariantList arguments{QVariant::fromValue(QDBusObjectPath(m_session)),
                                 QVariant::fromValue(QList<PortalShortcut>{shortcut}), QString(),
                                 QVariantMap{{QStringLiteral("handle_token"), token}}};
    request(QStringLiteral("BindShortcuts"), arguments, token, attempt,
            [this, attempt](std::uint32_t code, const QVariantMap& results) {
                // A stale answer leaves nothing to release here: unregisterKey() has already
                // closed the session that was being bound.
                if (attempt != m_attempt) {
                    return;
                }
                // The portal answers with the shortcuts it bound, which may be none.
                if (code != 0 || !takeTrigger(results.value(QStringLiteral("shortcuts")))) {
                    fail(Registration::refused);
                    return;
                }
                // Set before reporting, so whoever hears the outcome finds isRegistered() true and
                // the key name that takeTrigger() has just stored.
                m_registered = true;
                report(Registration::registered);
            });
}

void PortalHotkey::request(const QString& method, const QVariantList& arguments, const QString& token,
                           std::uint64_t attempt, Answer answer) {
    const QString path = requestPath(m_bus, token);
    m_bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));
    // Stored under the predicted path, because onResponse() looks the callback up by the path the
    // signal came from.
    m_requests.insert(path, answer);
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method, path, attempt, answer](QDBusPendingCallWatcher* pending) {
                pending->deleteLater();
                const QDBusMessage reply = pending->reply();
                // After an error no Response will follow, so the subscription ends here. A good
                // reply only names the Request object; the result itself comes through
                // onResponse().
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    qCInfo(portalLog)
                        << "The desktop portal refused" << method << reply.errorMessage();
                    forgetRequest(path);
                    // The request is forgotten for a stale attempt too, but fail() must not run
                    // for one, as it would drop the session of the newer attempt.
                    if (attempt == m_attempt) {
                        fail(Registration::notPossible);
                    }
                    return;
                }
                // A portal older than the path convention names the request its own way.
                const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
                // When the predicted path has already left the table, its Response has been
                // handled and there is nothing to move.
                if (!handle.isEmpty() && handle != path && m_requests.contains(path)) {
                    forgetRequest(path);
                    m_bus.connect(portalService, handle, requestInterface, QStringLiteral("Response"), this,
                                  SLOT(onResponse(QDBusMessage)));
                    m_requests.insert(handle, answer);
                }
            });
}

void PortalHotkey::forgetRequest(const QString& path) {
    m_requests.remove(path);
    m_bus.disconnect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(QDBusMessage)));
}

void PortalHotkey::onResponse(const QDBusMessage& message) {
    const auto found = m_requests.constFind(message.path());
    if (found == m_requests.constEnd()) {
        return;
    }
    // Copied, because removing the entry invalidates the iterator. The entry goes before the
    // callback runs, since the callback may add a request of its own, as the answer to
    // CreateSession does.
    const Answer answer = found.value();
    forgetRequest(message.path());
    const QVariantList arguments = message.arguments();
    // Missing arguments read as code 0 with empty results; the callbacks still refuse such an
    // answer, finding no session or no shortcut in it.
    answer(arguments.value(0).toUInt(), qdbus_cast<QVariantMap>(arguments.value(1)));
}

void PortalHotkey::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                               const QVariantMap&) {
    // The signal comes from the portal's shared object, not from our session's, so the session and
    // the id in it decide whether it is ours. The unnamed parameters have to stay, as
    // followSession() connects by the full signature.
    if (m_registered && session.path() == m_session && id == QLatin1String(shortcutId) && m_action) {
        m_action();
    }
}

void PortalHotkey::onShortcutsChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // Reporting registered a second time tells the listener that the key name may have changed. A
    // list without our shortcut leaves the old name in place and reports nothing.
    if (m_registered && pathOf(arguments.value(0)) == m_session && takeTrigger(arguments.value(1))) {
        report(Registration::registered);
    }
}

void PortalHotkey::onSessionClosed(const QDBusMessage& message) {
    if (message.path() != m_session) {
        return;
    }
    // The portal ended the session itself: there is nothing left to close.
    followSession(false);
    // Cleared only after unsubscribing, which needs the path. With the handle empty, the
    // dropSession() inside fail() sends no Close.
    m_session.clear();
    fail(Registration::refused);
}

// Needs the handle in m_session for both directions, as Closed comes from the session's own object
// while the other two signals come from the portal's. A disconnect takes effect only with the same
// path, name and slot as the connect, so both branches share these strings.
void PortalHotkey::followSession(bool follow) {
    const QString activated = QStringLiteral("Activated");
    const QString changed = QStringLiteral("ShortcutsChanged");
    const QString closed = QStringLiteral("Closed");
    const char* activatedSlot = SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap));
    const char* changedSlot = SLOT(onShortcutsChanged(QDBusMessage));
    const char* closedSlot = SLOT(onSessionClosed(QDBusMessage));
    if (follow) {
        m_bus.connect(portalService, portalPath, shortcutsInterface, activated, this, activatedSlot);
        m_bus.connect(portalService, portalPath, shortcutsInterface, changed, this, changedSlot);
        m_bus.connect(portalService, m_session, sessionInterface, closed, this, closedSlot);
    } else {
        m_bus.disconnect(portalService, portalPath, shortcutsInterface, activated, this, activatedSlot);
        m_bus.disconnect(portalService, portalPath, shortcutsInterface, changed, this, changedSlot);
        m_bus.disconnect(portalService, m_session, sessionInterface, closed, this, closedSlot);
    }
}

// Takes the handle as an argument because createSession() also closes sessions that never became
// m_session.
void PortalHotkey::closeSession(const QString& session) {
    m_bus.send(
        QDBusMessage::createMethodCall(portalService, session, sessionInterface, QStringLiteral("Close")));
}

void PortalHotkey::dropSession() {
    if (!m_session.isEmpty()) {
        closeSession(m_session);
        // Must run while m_session still holds the path. With no session the whole block is
        // skipped, so repeated calls send nothing.
        followSession(false);
        m_session.clear();
    }
    m_registered = false;
    m_keyName.clear();
}

void PortalHotkey::fail(Registration outcome) {
    dropSession();
    report(outcome);
}

bool PortalHotkey::takeTrigger(const QVariant& shortcuts) {
    for (const PortalShortcut& shortcut : qdbus_cast<QList<PortalShortcut>>(shortcuts)) {
        if (shortcut.id == QLatin1String(shortcutId)) {
            // The portal's readable text for the key that was really bound, which may differ from
            // the preferred one. Without such text the name is empty, yet the shortcut still
            // counts as bound.
            m_keyName = shortcut.properties.value(QStringLiteral("trigger_description")).toString();
            return true;
        }
    }
    return false;
}

QString PortalHotkey::nextToken() {
    // The counter runs on across registrations (dockhaven1, dockhaven2 and so on), so a late
    // answer to an old request cannot share a path with a new one.
    return QStringLiteral("dockhaven%1").arg(++m_tokens);
}

} // namespace Platform
