/*
 * Collects what the updater needs to know about the running app and builds the chain that shows
 * updates. The standard driver is wrapped by the bar's driver, which in turn is handed to the
 * updater, so framework calls reach the bar's driver first. The updater starts from the
 * constructor or by a later call to start().
 */
#include "DockhavenApp/Updates/UpdateBannerController.h"

#include "Platform/Text/TextFill.h"

#include <QCoreApplication>
#include <QDir>

#include <syslog.h>

namespace {

// The install is the folder above the program's own "bin".
QString installFolderOf(const QString& programFolder) {
    // "/opt/app/bin" gives "/opt/app"; a program folder with another name is itself the install
    // folder.
    QDir folder(programFolder);
    if (folder.dirName() == u"bin") {
        folder.cdUp();
    }
    return folder.absolutePath();
}

} // namespace

UpdateBannerController::Parts UpdateBannerController::Parts::system() {
    Parts parts;
    parts.host.identifier = QStringLiteral("com.qorvel72.dockhaven");
    parts.host.displayName = QStringLiteral("Dockhaven");
    parts.host.name = QCoreApplication::applicationName();
    if (const QString version = QCoreApplication::applicationVersion(); !version.isEmpty()) {
        parts.host.shortVersion = version;
    }
    parts.host.version = QCoreApplication::applicationVersion();
    parts.host.executablePath = QCoreApplication::applicationFilePath();
    parts.host.installFolder = installFolderOf(QCoreApplication::applicationDirPath());
    std::shared_ptr<SoftwareUpdate::SystemUpdaterParts> owned;
    parts.environment = SoftwareUpdate::SoftwareUpdater::systemEnvironment(parts.host, owned);
    // Held as a void pointer, which still destroys the object as its real type; without it the
    // environment could outlive what it points at.
    parts.keepAlive = owned;
    parts.log = [](const QString& line) {
        // The line is passed as an argument, so a percent sign in it is not read as a format.
        qWarning("%s", qUtf8Printable(line));
        syslog(LOG_ERR, "%s", qUtf8Printable(line));
    };
    return parts;
}

UpdateBannerController::UpdateBannerController(bool startsUpdater, SoftwareUpdate::UpdaterDelegate* delegate,
                                               UpdateBanner& banner, Parts parts)
    : parts_(std::move(parts)) {
    // From here on parts_ must be used, since `parts` has been moved from. Each object refers to
    // the one made before it, and the members are destroyed in reverse order, the updater first.
    standard_ = std::make_unique<SoftwareUpdate::StandardUserDriver>(parts_.host, &UpdateBannerLogic::notesText);
    userDriver_ = std::make_unique<UpdateBannerUserDriver>(*standard_, banner, parts_.host.shortVersion.value_or(QString()));
    updater_ = std::make_unique<SoftwareUpdate::SoftwareUpdater>(parts_.host, *userDriver_, delegate, parts_.environment);
    if (startsUpdater) {
        start();
    }
}

void UpdateBannerController::start() {
    // A failed start is only logged; the controller and its updater stay in place.
    if (const auto error = updater_->start()) {
        if (parts_.log) {
            parts_.log(Platform::fillText(QStringLiteral("UpdateBannerController: the updater failed to start: %@"),
                                          {error->localizedDescription}));
        }
    }
}

void UpdateBannerController::checkForUpdates() { updater_->checkForUpdates(); }
