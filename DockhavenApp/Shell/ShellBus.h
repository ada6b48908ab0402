#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QPointer>

#include <optional>

class ShellRequests;

// The program's own object on the session bus (never the system bus), where the one running
// instance takes requests from a second start, the command line and other programs:
//   com.qorvel72.dockhaven.Links   HandleURLs(as)
//   com.qorvel72.dockhaven.Actions EjectAllDrives() -> s, EjectDrive(s) -> s
//   com.qorvel72.dockhaven.Files   WhatsUsing(as)
//   com.qorvel72.dockhaven.CommandLine EjectAll() -> sb, Eject(s) -> sb
// The actions answer when their work is done; an answer to a caller that has gone is dropped by
// the bus. Errors carry the sentence the user reads. A refused eject is no error: the actions
// answer its sentence, and the command line's methods add whether every drive asked for was
// ejected, which becomes the command's exit status.
namespace ShellBus {

inline constexpr const char* serviceName = "com.qorvel72.dockhaven";
inline constexpr const char* objectPath = "/com/qorvel72/dockhaven";
inline constexpr const char* linksInterface = "com.qorvel72.dockhaven.Links";
inline constexpr const char* actionsInterface = "com.qorvel72.dockhaven.Actions";
inline constexpr const char* filesInterface = "com.qorvel72.dockhaven.Files";
inline constexpr const char* commandLineInterface = "com.qorvel72.dockhaven.CommandLine";
inline constexpr const char* noDriveError = "com.qorvel72.dockhaven.Error.NoDrive";
inline constexpr const char* noFilesError = "com.qorvel72.dockhaven.Error.NoFiles";

enum class Claim;

class Object final : public QDBusVirtualObject {
    Q_OBJECT
public:
    explicit Object(ShellRequests& requests, QObject* parent = nullptr);
    // Lets go of the name and the object (release()).
    ~Object() override;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // Once this instance stops taking requests: gives the name back and then unregisters the
    // object, so the next start of the program becomes the instance instead of calling one that
    // no longer answers. Nothing when the claim did not make this process the instance.
    void release();

private:
    friend Claim claim(QDBusConnection bus, Object& object, QString* error);
    void handle(const QDBusMessage& message, QDBusConnection connection);

    QPointer<ShellRequests> requests_;
    // The bus whose name this object holds, none while it holds none.
    std::optional<QDBusConnection> owner_;
};

enum class Claim {
    // This process is the instance: the object is registered and the name is ours.
    owned,
    // Another process owns the name; hand the request to it.
    runningElsewhere,
    // No session bus to be reached.
    noSessionBus,
    // The bus refused the object or the name for another reason.
    failed,
};

// Registers the object first and then asks for the name (never queued, never replacing), so a
// caller that sees the name finds the object. On `runningElsewhere` the object is unregistered
// again.
Claim claim(QDBusConnection bus, Object& object, QString* error = nullptr);

} // namespace ShellBus
