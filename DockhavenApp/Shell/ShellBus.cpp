/*
 * Puts the app on the session bus: claims its name, checks incoming calls and turns the answers of
 * the requests object into replies. A call enters through handleMessage, moves to the object's own
 * thread if needed, and is matched by interface and member in handle. Replies to ejects and file
 * lookups are sent from callbacks, so those callbacks carry copies of the call and the connection.
 * claim sets the owner that release later uses to give up the name and the path.
 */
#include "DockhavenApp/Shell/ShellBus.h"

#include "DockhavenApp/Shell/ShellRequests.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMetaObject>
#include <QThread>

namespace ShellBus {

namespace {

// What a successful reply carries: no value, the text, or the text and whether the eject was done.
// A failed answer becomes an error reply whichever of these was asked for.
enum class Reply { nothing, text, textAndDone };

QDBusMessage answerMessage(const QDBusMessage& call, const ShellRequests::Answer& answer,
                           const char* errorName, Reply reply) {
    if (!answer.ok) {
        return call.createErrorReply(QLatin1String(errorName), answer.text);
    }
    switch (reply) {
    case Reply::nothing:
        return call.createReply();
    case Reply::text:
        return call.createReply(answer.text);
    case Reply::textAndDone:
        // Two separate values, in the order in which introspect declares them: the sentence, then
        // the flag.
        return call.createReply(QVariantList{answer.text, answer.done});
    }
    return call.createReply();
}

std::optional<QStringList> stringList(const QDBusMessage& message) {
    // None unless the call carries exactly one list of strings. An empty list passes, which keeps
    // it apart from a wrong call.
    if (message.signature() != QLatin1String("as") || message.arguments().size() != 1) {
        return std::nullopt;
    }
    return message.arguments().first().toStringList();
}

} // namespace

Object::Object(ShellRequests& requests, QObject* parent) : QDBusVirtualObject(parent), requests_(&requests) {}

Object::~Object() {
    release();
}

// Can be called again without effect: main releases at quit, and the destructor then finds no
// owner. It also does nothing for an object whose claim failed.
void Object::release() {
    if (!owner_) {
        return;
    }
    // The connection is copied before the owner is cleared, since it is still needed for the two
    // calls below.
    QDBusConnection bus = *owner_;
    owner_.reset();
    if (bus.isConnected()) {
        // The name goes first, so callers stop being led here before the path disappears.
        bus.interface()->unregisterService(QLatin1String(serviceName));
        bus.unregisterObject(QLatin1String(objectPath));
    }
}

// Describes by hand what handle accepts. Nothing ties the two together, so a method or argument
// changed in one must be changed in the other.
QString Object::introspect(const QString&) const {
    return QStringLiteral(
        "<interface name=\"com.qorvel72.dockhaven.Links\">"
        "<method name=\"HandleURLs\"><arg name=\"urls\" type=\"as\" direction=\"in\"/></method>"
        "</interface>"
        "<interface name=\"com.qorvel72.dockhaven.Actions\">"
        "<method name=\"EjectAllDrives\"><arg name=\"summary\" type=\"s\" direction=\"out\"/></method>"
        "<method name=\"EjectDrive\"><arg name=\"driveName\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"sentence\" type=\"s\" direction=\"out\"/></method>"
        "</interface>"
        "<interface name=\"com.qorvel72.dockhaven.Files\">"
        "<method name=\"WhatsUsing\"><arg name=\"paths\" type=\"as\" direction=\"in\"/></method>"
        "</interface>"
        "<interface name=\"com.qorvel72.dockhaven.CommandLine\">"
        "<method name=\"EjectAll\"><arg name=\"summary\" type=\"s\" direction=\"out\"/>"
        "<arg name=\"ejected\" type=\"b\" direction=\"out\"/></method>"
        "<method name=\"Eject\"><arg name=\"driveName\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"sentence\" type=\"s\" direction=\"out\"/>"
        "<arg name=\"ejected\" type=\"b\" direction=\"out\"/></method>"
        "</interface>");
}

bool Object::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // Introspection and the other standard interfaces are Qt's to answer.
    if (message.type() != QDBusMessage::MethodCallMessage ||
        message.interface().startsWith(QLatin1String("org.freedesktop.DBus."))) {
        // False hands the message back to Qt; true, below, means that this object takes care of
        // the reply.
        return false;
    }
    // Everything the requests touch lives on the main thread.
    if (QThread::currentThread() != thread()) {
        // The message and connection are captured by value because the references end with this
        // call, while the queued work runs later. If this object is destroyed first, the queued
        // call is dropped.
        QMetaObject::invokeMethod(this, [this, message, connection] { handle(message, connection); },
                                  Qt::QueuedConnection);
    } else {
        handle(message, connection);
    }
    return true;
}

void Object::handle(const QDBusMessage& message, QDBusConnection connection) {
    const QString interface = message.interface();
    const QString member = message.member();
    // A caller may mark a call as wanting no reply. The work is still done, and only the sending
    // is skipped, errors included.
    const bool wantsAnswer = message.isReplyRequired();
    auto send = [connection, wantsAnswer](const QDBusMessage& reply) mutable {
        if (wantsAnswer) {
            connection.send(reply);
        }
    };
    auto invalid = [&](const QString& why) {
        send(message.createErrorReply(QDBusError::InvalidArgs, why));
    };
    // Without the requests object there is nobody to ask, but the caller gets an error instead of
    // waiting for its timeout.
    if (!requests_) {
        send(message.createErrorReply(QDBusError::Failed, QStringLiteral("Dockhaven is quitting")));
        return;
    }
    // D-Bus lets a caller leave the interface out, and the member name alone then decides. The
    // command-line interface is excepted: EjectAll without an interface is an unknown method,
    // while EjectAllDrives is accepted and answers with the text only.
    const bool anyInterface = interface.isEmpty();
    if ((anyInterface || interface == QLatin1String(linksInterface)) && member == QLatin1String("HandleURLs")) {
        const std::optional<QStringList> links = stringList(message);
        if (!links) {
            invalid(QStringLiteral("HandleURLs takes a list of links (as)"));
            return;
        }
        requests_->handleURLs(*links);
        // Sent as soon as the links are handed over; the reply says nothing about what came of
        // them.
        send(message.createReply());
    } else if (((anyInterface || interface == QLatin1String(actionsInterface)) &&
                member == QLatin1String("EjectAllDrives")) ||
               (interface == QLatin1String(commandLineInterface) && member == QLatin1String("EjectAll"))) {
        if (!message.signature().isEmpty()) {
            invalid(member + QStringLiteral(" takes no arguments"));
            return;
        }
        // The same eject serves both interfaces; only the command line also gets the flag.
        const Reply reply =
            interface == QLatin1String(commandLineInterface) ? Reply::textAndDone : Reply::text;
        requests_->ejectAllDrives([send, message, reply](const ShellRequests::Answer& answer) mutable {
            send(answerMessage(message, answer, noDriveError, reply));
        });
    } else if (((anyInterface || interface == QLatin1String(actionsInterface)) &&
                member == QLatin1String("EjectDrive")) ||
               (interface == QLatin1String(commandLineInterface) && member == QLatin1String("Eject"))) {
        // The signature is checked before the argument is read, so first() below has a value to
        // return.
        if (message.signature() != QLatin1String("s")) {
            invalid(member + QStringLiteral(" takes a drive name (s)"));
            return;
        }
        const Reply reply =
            interface == QLatin1String(commandLineInterface) ? Reply::textAndDone : Reply::text;
        requests_->ejectDrive(message.arguments().first().toString(),
                              [send, message, reply](const ShellRequests::Answer& answer) mutable {
                                  send(answerMessage(message, answer, noDriveError, reply));
                              });
    } else if ((anyInterface || interface == QLatin1String(filesInterface)) &&
               member == QLatin1String("WhatsUsing")) {
        const std::optional<QStringList> paths = stringList(message);
        if (!paths) {
            invalid(QStringLiteral("WhatsUsing takes a list of paths (as)"));
            return;
        }
        // Success sends an empty reply and drops the answer's text; a failure sends that text as
        // an error.
        requests_->whatsUsing(*paths, [send, message](const ShellRequests::Answer& answer) mutable {
            send(answerMessage(message, answer, noFilesError, Reply::nothing));
        });
    } else {
        send(message.createErrorReply(QDBusError::UnknownMethod,
                                      QStringLiteral("No method %1 in interface %2").arg(member, interface)));
    }
}

// Makes this process the one that answers to the service name. `error` may be null, and it is left
// untouched when another instance holds the name, since that is an expected result.
Claim claim(QDBusConnection bus, Object& object, QString* error) {
    if (!bus.isConnected()) {
        if (error) {
            *error = bus.lastError().message();
        }
        return Claim::noSessionBus;
    }
    // The object is registered before the name is asked for, so a call sent as soon as the name is
    // ours already finds it.
    if (!bus.registerVirtualObject(QLatin1String(objectPath), &object, QDBusConnection::SingleNode)) {
        if (error) {
            *error = QStringLiteral("the object path %1 is taken in this process").arg(QLatin1String(objectPath));
        }
        return Claim::failed;
    }
    QDBusConnectionInterface* names = bus.interface();
    // Not queueing gives a plain answer at once: the name is ours, or somebody else has it. Not
    // allowing replacement keeps a later start from taking it over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        names->registerService(QLatin1String(serviceName), QDBusConnectionInterface::DontQueueService,
                               QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        // Set only once the name is ours, which makes release act for this object alone.
        object.owner_ = bus;
        return Claim::owned;
    }
    // Every other result takes the object off its path again, so a failed claim leaves nothing
    // registered.
    bus.unregisterObject(QLatin1String(objectPath));
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
        return Claim::runningElsewhere;
    }
    if (error) {
        *error = reply.error().message();
    }
    return Claim::failed;
}

} // namespace ShellBus
