// A stand-in for the desktop portal's global shortcuts on a test's own session bus: it owns
// org.freedesktop.portal.Desktop and answers CreateSession, BindShortcuts and Session.Close the
// way the portal does, through Request objects named after the caller and its token.
//   --without-global-shortcuts  the portal has no org.freedesktop.portal.GlobalShortcuts
//   --response N                BindShortcuts answers with response code N (1: the user declined)
//   --bind-nothing              BindShortcuts succeeds but binds no shortcut
//   --trigger TEXT              the trigger_description it reports ("" for none)
//   --answer-after MS           emits each Response MS milliseconds after the call
// It also takes an unsandboxed app's name (org.freedesktop.host.portal.Registry.Register), once
// per caller. The test drives it through org.dockhaven.test.StandInPortal on the portal's object:
//   Activate(o session, s id)         emits Activated (to the session's owner; to all for a session it does
//   not know) ChangeTrigger(o session, s text)  emits ShortcutsChanged with the shortcut under a new trigger
//   EndSession(o session)             the portal closes the session itself (emits Session.Closed)
//   Calls() -> as                     the calls so far: "Register APPID", "CreateSession SESSION",
//                                     "BindShortcuts SESSION ID DESCRIPTION TRIGGER", "Close SESSION"
// It quits after two minutes, so a failed test leaves nothing behind.
#include "Platform/Desktop/PortalShortcut.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <cstdio>

namespace {

// Session and request paths are built below this one, which is why main registers the object with
// SubPath.
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString controlInterface = QStringLiteral("org.dockhaven.test.StandInPortal");

// main overwrites every field from the command line, so the empty trigger here gives way to the
// parser's own default.
struct Options {
    bool globalShortcuts = true;
    uint response = 0;
    bool bindNothing = false;
    QString trigger;
    int answerAfter = 0;
};

// Turns a unique bus name into a path element, since neither the colon nor dots may appear there:
// ":1.42" becomes "1_42".
QString senderPart(const QString& uniqueName) {
    QString part = uniqueName.mid(1);
    return part.replace(QLatin1Char('.'), QLatin1Char('_'));
}

// One virtual object answers for the whole subtree, so sessions and requests need no objects of
// their own; m_sessions alone decides which session paths accept a Close.
class StandInPortal final : public QDBusVirtualObject {
public:
    explicit StandInPortal(Options options) : m_options(std::move(options)) {}

    QString introspect(const QString&) const override { return {}; }

    // Dispatches on path, interface and member. Every branch ends in a reply and returns true,
    // errors included, so QtDBus never adds an answer of its own.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        const QString interface = message.interface();
        if (message.path() == portalPath && interface == QLatin1String("org.freedesktop.DBus.Properties") &&
            member == QLatin1String("Get")) {
            // Argument 0 is the interface asked about. The property name in argument 1 is not
            // read, so any property of the shortcuts interface answers 1.
            if (!m_options.globalShortcuts || message.arguments().value(0).toString() != shortcutsInterface) {
                return replyError(message, connection, QStringLiteral("No such interface"));
            }
            // Properties.Get returns a variant, so the number is wrapped in QDBusVariant; a bare
            // uint would change the reply's signature.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            return true;
        }
        // When the option switches the interface off, its calls skip this block and end at the
        // error at the bottom, as do members it does not list.
        if (message.path() == portalPath && interface == shortcutsInterface && m_options.globalShortcuts) {
            if (member == QLatin1String("CreateSession")) {
                return createSession(message, connection);
            }
            if (member == QLatin1String("BindShortcuts")) {
                return bindShortcuts(message, connection);
            }
        }
        if (message.path() == portalPath &&
            interface == QLatin1String("org.freedesktop.host.portal.Registry") &&
            member == QLatin1String("Register")) {
            // The key is the caller's unique bus name, so a second Register on one connection
            // fails even with another app ID. The refused call is not recorded in m_calls.
            if (m_registered.contains(message.service())) {
                return replyError(message, connection, QStringLiteral("Already registered"));
            }
            m_registered.insert(message.service());
            m_calls.append(QStringLiteral("Register ") + message.arguments().value(0).toString());
            connection.send(message.createReply());
            return true;
        }
        // This call arrives on the session's own path, not on portalPath. Once the entry is
        // removed, a second Close for the same session gets the error below.
        if (m_sessions.contains(message.path()) && interface == sessionInterface &&
            member == QLatin1String("Close")) {
            m_calls.append(QStringLiteral("Close ") + message.path());
            m_sessions.remove(message.path());
            connection.send(message.createReply());
            return true;
        }
        if (message.path() == portalPath && interface == controlInterface) {
            return control(message, connection);
        }
        return replyError(message, connection, QStringLiteral("The stand-in portal does not know ") + member);
    }

private:
    // Returns true so that handlers can return its result directly: an error reply still counts as
    // a handled message.
    static bool replyError(const QDBusMessage& message, const QDBusConnection& connection,
                           const QString& text) {
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), text));
        return true;
    }

    // Answers the call with its Request object's path and, right after, emits the Response.
    void respond(const QDBusMessage& message, const QDBusConnection& connection, const QString& token,
                 uint code, const QVariantMap& results) const {
        // For the caller ":1.42" and the token "t1" this ends in "/request/1_42/t1". A caller can
        // work out the same path beforehand and subscribe before it makes the call.
        const QString request = portalPath + QStringLiteral("/request/") + senderPart(message.service()) +
                                QLatin1Char('/') + token;
        // The reply goes out before the Response is even scheduled, so the caller learns the
        // request path first.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createTargetedSignal(
            message.service(), request, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"));
        response << code << results;
        // The lambda runs from the event loop after this method has returned, so it holds copies
        // of the connection and the message. A delay of 0 still waits for the next pass of the
        // loop.
        QTimer::singleShot(m_options.answerAfter, [connection, response] { connection.send(response); });
    }

    // Builds the session's path from the caller's name and its session_handle_token. The response
    // code is always 0 here; the --response option affects BindShortcuts only.
    bool createSession(const QDBusMessage& message, const QDBusConnection& connection) {
        // A map nested in a message arrives as a QDBusArgument, which qdbus_cast unpacks.
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(0));
        const QString session = portalPath + QStringLiteral("/session/") + senderPart(message.service()) +
                                QLatin1Char('/') +
                                options.value(QStringLiteral("session_handle_token")).toString();
        // The recorded owner is what signal() later uses to address the session's signals.
        m_sessions.insert(session, message.service());
        m_calls.append(QStringLiteral("CreateSession ") + session);
        // The session_handle result is sent as a plain string, whereas BindShortcuts and the
        // control calls take the session as an object path.
        respond(message, connection, options.value(QStringLiteral("handle_token")).toString(), 0,
                {{QStringLiteral("session_handle"), session}});
        return true;
    }

    // Reads the session, the shortcuts and the options from arguments 0, 1 and 3; argument 2 is
    // not used.
    bool bindShortcuts(const QDBusMessage& message, const QDBusConnection& connection) {
        const QVariantList arguments = message.arguments();
        const QString session = arguments.value(0).value<QDBusObjectPath>().path();
        const auto shortcuts = qdbus_cast<QList<Platform::PortalShortcut>>(arguments.value(1));
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.value(3));
        QList<Platform::PortalShortcut> bound;
        for (const Platform::PortalShortcut& shortcut : shortcuts) {
            // Each shortcut adds one entry, whatever the answer will be, so a declined bind shows
            // up in Calls too. The multi-argument arg() fills all places in one pass, so a "%1"
            // inside a description stays as it is.
            m_calls.append(
                QStringLiteral("BindShortcuts %1 %2 %3 %4")
                    .arg(session, shortcut.id,
                         shortcut.properties.value(QStringLiteral("description")).toString(),
                         shortcut.properties.value(QStringLiteral("preferred_trigger")).toString()));
            bound.append(reported(shortcut));
        }
        if (m_options.bindNothing) {
            bound.clear();
        }
        // The list of shortcuts is sent along with a non-zero response code as well; only
        // --bind-nothing empties it.
        respond(message, connection, options.value(QStringLiteral("handle_token")).toString(),
                m_options.response, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
        return true;
    }

    // Builds what the portal tells about a shortcut: the ID and description as asked, plus the
    // configured trigger. The caller's preferred_trigger is not echoed.
    Platform::PortalShortcut reported(const Platform::PortalShortcut& asked) const {
        Platform::PortalShortcut shortcut{asked.id, {}};
        const QVariant description = asked.properties.value(QStringLiteral("description"));
        if (description.isValid()) {
            shortcut.properties.insert(QStringLiteral("description"), description);
        }
        // An empty trigger leaves the key out altogether instead of sending an empty text.
        if (!m_options.trigger.isEmpty()) {
            shortcut.properties.insert(QStringLiteral("trigger_description"), m_options.trigger);
        }
        return shortcut;
    }

    // Serves the test's side. Signals are sent before the empty reply on the same connection, so
    // once a control call returns, its signal has already been sent.
    bool control(const QDBusMessage& message, const QDBusConnection& connection) {
        const QVariantList arguments = message.arguments();
        const QString session = arguments.value(0).value<QDBusObjectPath>().path();
        const QString member = message.member();
        if (member == QLatin1String("Calls")) {
            connection.send(message.createReply(m_calls));
            return true;
        }
        if (member == QLatin1String("Activate")) {
            QDBusMessage activated =
                signal(session, portalPath, shortcutsInterface, QStringLiteral("Activated"));
            // The explicit types fix the signal's signature as object path, string, 64-bit
            // unsigned number and map; a plain int would be sent as a 32-bit value.
            activated << QVariant::fromValue(QDBusObjectPath(session)) << arguments.value(1).toString()
                      << qulonglong(1000) << QVariantMap();
            connection.send(activated);
        } else if (member == QLatin1String("ChangeTrigger")) {
            // The new trigger is stored in the options, so later BindShortcuts answers report it
            // as well.
            m_options.trigger = arguments.value(1).toString();
            QDBusMessage changed =
                signal(session, portalPath, shortcutsInterface, QStringLiteral("ShortcutsChanged"));
            // The ID is fixed, whatever was bound, and with no properties to copy from, the signal
            // carries no description.
            const Platform::PortalShortcut shortcut{QStringLiteral("eject-all"), {}};
            changed << QVariant::fromValue(QDBusObjectPath(session))
                    << QVariant::fromValue(QList<Platform::PortalShortcut>{reported(shortcut)});
            connection.send(changed);
        } else if (member == QLatin1String("EndSession")) {
            // The signal must be built before the session is removed, because signal() looks up
            // the owner in m_sessions; afterwards it would become a broadcast. It is emitted from
            // the session's own path.
            QDBusMessage closed = signal(session, session, sessionInterface, QStringLiteral("Closed"));
            closed << QVariantMap();
            m_sessions.remove(session);
            connection.send(closed);
        } else {
            // Returns here so that an unknown control does not also get the success reply below.
            return replyError(message, connection, QStringLiteral("No such control: ") + member);
        }
        connection.send(message.createReply());
        return true;
    }

    // A signal to the session's owner, or to everyone for a session the portal does not know.
    QDBusMessage signal(const QString& session, const QString& path, const QString& interface,
                        const QString& name) const {
        // An unknown session yields an empty string, which selects the broadcast.
        const QString owner = m_sessions.value(session);
        return owner.isEmpty() ? QDBusMessage::createSignal(path, interface, name)
                               : QDBusMessage::createTargetedSignal(owner, path, interface, name);
    }

    Options m_options;
    QHash<QString, QString> m_sessions; // path → its owner's unique name
    // In order of arrival and never cleared, so a test sees everything since the start.
    QStringList m_calls;
    QSet<QString> m_registered; // callers that named their app
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("without-global-shortcuts"), QString()});
    parser.addOption({QStringLiteral("response"), QString(), QStringLiteral("code"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("bind-nothing"), QString()});
    parser.addOption(
        {QStringLiteral("trigger"), QString(), QStringLiteral("text"), QStringLiteral("Ctrl+Alt+Super+E")});
    parser.addOption({QStringLiteral("answer-after"), QString(), QStringLiteral("ms"), QStringLiteral("0")});
    parser.process(app);
    Options options;
    options.globalShortcuts = !parser.isSet(QStringLiteral("without-global-shortcuts"));
    // Text that is not a number becomes 0, the same as success.
    options.response = parser.value(QStringLiteral("response")).toUInt();
    options.bindNothing = parser.isSet(QStringLiteral("bind-nothing"));
    options.trigger = parser.value(QStringLiteral("trigger"));
    options.answerAfter = parser.value(QStringLiteral("answer-after")).toInt();

    // The shortcut types must be known to QtDBus before a message carrying them is unpacked or
    // sent.
    Platform::registerPortalShortcutTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    StandInPortal portal(options);
    // The object is in place before the name is taken, so a client that sees the name appear can
    // call it at once. Failing to get the name ends the program with code 1.
    if (!bus.registerVirtualObject(portalPath, &portal, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fputs("dockhaven-test-portal: could not take org.freedesktop.portal.Desktop\n", stderr);
        return 1;
    }
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    return app.exec();
}
