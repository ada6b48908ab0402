/*
 * Supplies working defaults for what the pages reach outside the model, and the file dialog among
 * them. filled() keeps each object or callback the caller has set, which lets a caller replace one
 * and leave the rest.
 */
#include "DockhavenApp/Views/PageServices.h"

#include "DockhavenApp/Model/AppQuitter.h"
#include "Platform/Desktop/LinuxRunningApps.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFileDialog>

#include <unistd.h>

namespace {

// Qt's dialog in the mode that picks several existing files, taking selected folders as well:
// Open with a folder selected returns it rather than going into it.
class FilesAndFoldersDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    QStringList chosen;

    // Calls QDialog::accept() directly, because QFileDialog's version would enter a selected
    // folder instead of returning it. The selection is kept in chosen for the caller to read after
    // exec(). With nothing selected the dialog stays open.
    void accept() override {
        const QStringList selected = selectedFiles();
        if (selected.isEmpty()) {
            return;
        }
        chosen = selected;
        QDialog::accept();
    }
};

class DialogChooser final : public FileChooser {
public:
    std::optional<QList<QUrl>> choose(QWidget* parent, const QString& prompt, const QString& message) override {
        FilesAndFoldersDialog dialog(parent, message);
        // Choosing folders rests on accept() deciding what Open does, which a platform's own
        // dialog would decide for itself.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setLabelText(QFileDialog::Accept, prompt);
        dialog.setLabelText(QFileDialog::FileName, QString());
        if (dialog.exec() != QDialog::Accepted || dialog.chosen.isEmpty()) {
            return std::nullopt;
        }
        QList<QUrl> urls;
        for (const QString& path : std::as_const(dialog.chosen)) {
            urls.append(QUrl::fromLocalFile(path));
        }
        return urls;
    }
};

} // namespace

std::shared_ptr<FileChooser> FileChooser::dialog() {
    return std::make_shared<DialogChooser>();
}

PageServices PageServices::filled(PageServices services) {
    if (!services.alerts) {
        services.alerts = std::make_shared<DialogAlertPresenter>();
    }
    if (!services.chooser) {
        services.chooser = FileChooser::dialog();
    }
    if (!services.workers) {
        services.workers = std::make_shared<PoolWorkers>();
    }
    if (!services.desktop) {
        services.desktop = std::make_shared<Platform::LinuxDesktopActions>();
    }
    // Both callbacks share one quitter and keep it alive for as long as either exists. If only one
    // is missing, the other stays the caller's.
    if (!services.canAsk || !services.showApp) {
        auto quitter = std::make_shared<AppQuitter>(std::make_shared<Platform::LinuxRunningApps>());
        if (!services.canAsk) {
            services.canAsk = [quitter](const Holder& holder) { return quitter->canAsk(holder); };
        }
        if (!services.showApp) {
            services.showApp = [quitter](const Holder& holder) { quitter->showApp(holder); };
        }
        if (services.currentUID == 0) {
            services.currentUID = ::getuid();
        }
    }
    return services;
}
