/*
 * Supplies the choices a rule can be given and the dialogs to pick them in. The free functions
 * read desktop entries and the shortcuts folder from disk and build sorted lists; the class runs
 * modal dialogs and turns their outcome into a value, or none on a cancel. The two halves meet in
 * the app chooser: it opens with an empty list, a worker collects the entries, and the path stored
 * on the chosen row is the result. Nothing is kept between calls.
 */
#include "DockhavenApp/Rules/RuleChoosers.h"

#include "DockhavenApp/Views/Alerts.h"
#include "DockhavenApp/Words/Localized.h"
#include "Platform/Async/Async.h"
#include "Platform/Desktop/AppEntries.h"
#include "Platform/Desktop/DesktopIcons.h"

#include <QCollator>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace RuleChoices {

// The order of `folders` decides which of two entries with one id wins, because the seen ids are
// shared across all folders. A folder without entries adds nothing.
QList<InstalledApp> installedApps(const QStringList& folders) {
    QList<InstalledApp> apps;
    QSet<QString> seenIds;
    for (const QString& folder : folders) {
        QDirIterator entries(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (entries.hasNext()) {
            paths.append(entries.next());
        }
        // The iterator promises no order. Sorting makes the winner the same on each call when two
        // paths in one folder give the same id.
        paths.sort();
        for (const QString& path : std::as_const(paths)) {
            const QString id = Platform::AppEntries::desktopIdOf(path);
            if (seenIds.contains(id)) {
                continue;
            }
            // An earlier folder's entry stands, also when it hides the app.
            seenIds.insert(id);
            const std::optional<Platform::AppEntries::AppEntry> entry = Platform::AppEntries::readEntry(path);
            if (!entry || !entry->graphical) {
                continue;
            }
            QString name = entry->name.trimmed();
            if (name.isEmpty()) {
                // Only the last ending is cut: "org.example.Editor.desktop" gives
                // "org.example.Editor", where baseName() would stop at "org".
                name = QFileInfo(path).completeBaseName();
            }
            apps.append({path, name, entry->icon.value_or(QString())});
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so apps whose names compare equal keep the order they were found in: by folder, then
    // by path.
    std::stable_sort(apps.begin(), apps.end(), [&](const InstalledApp& a, const InstalledApp& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return apps;
}

QList<InstalledApp> installedApps() { return installedApps(Platform::AppEntries::applicationFolders()); }

QString shortcutsFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value counts as unset. With XDG_CONFIG_HOME "conf" and HOME "/home/user", the
    // base becomes "/home/user/.config".
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
            return {};
        }
        config = home + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/com.qorvel72.dockhaven/shortcuts");
}

bool usableShortcutName(const QString& name) {
    // A slash would let a name such as "../tool" reach outside the folder, a NUL would end the
    // path early in system calls, and a leading "-" is how command line options begin.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'))
           && name != QLatin1String(".") && name != QLatin1String("..") && !name.startsWith(QLatin1Char('-'));
}

QStringList shortcutNames(const QString& folder) {
    // QDir takes an empty path for the current directory, so without this return the names would
    // come from wherever the app was started.
    if (folder.isEmpty()) {
        return {};
    }
    QStringList names;
    // Hidden is needed for names that begin with a dot, which usableShortcutName() allows.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Executable | QDir::Hidden);
    for (const QFileInfo& file : files) {
        // What the runner will start: a regular file (a link is followed), executable.
        if (file.isFile() && file.isExecutable() && usableShortcutName(file.fileName())) {
            names.append(file.fileName());
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

} // namespace RuleChoices

std::optional<QString> DialogRuleChoosers::chooseFolder(QWidget* parent, const QString& prompt, const QString& message) {
    // Qt's own dialog, which shows the message and the prompt on its button.
    QFileDialog dialog(parent, message);
    // Chosen before the other settings, since it decides which kind of dialog they are applied to.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    dialog.setDirectory(QDir::homePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // The stored path gets one plain form: "/data/photos/../music/" becomes "/data/music".
    return QDir::cleanPath(path);
}

std::optional<QString> DialogRuleChoosers::chooseApp(QWidget* parent, const QString& prompt, const QString& message) {
    QDialog dialog(parent);
    dialog.setWindowTitle(message);
    dialog.resize(420, 480);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(message);
    // The message can hold a drive's name, so a "<" in it must show as a character and not start
    // markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* list = new QListWidget;
    list->setAccessibleName(message);
    list->setIconSize(QSize(24, 24));
    layout->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(prompt);
    // The dialog opens with an empty list, so there is nothing to accept yet. The row signal
    // switches the button on, and off again at row -1.
    ok->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(Localized::text("Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::currentRowChanged, ok, [ok](int row) { ok->setEnabled(row >= 0); });
    // A double click or Enter on a row accepts directly, without the OK button.
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    layout->addWidget(buttons);

    // The entries are read on a worker; the list fills in when they are there.
    Platform::Async::run(
        list, [] { return RuleChoices::installedApps(); },
        [list](const QList<InstalledApp>& apps) {
            // Only this part touches widgets. The worker's part captures nothing and returns plain
            // values.
            for (const InstalledApp& app : apps) {
                auto* item = new QListWidgetItem(app.name, list);
                // The row shows the name, but names can repeat, so the path is what identifies the
                // app when the dialog closes.
                item->setData(Qt::UserRole, app.path);
                item->setToolTip(app.path.toHtmlEscaped());
                // The Icon= value only tells whether to ask for an icon; the lookup itself goes by
                // the entry's path.
                if (!app.icon.isEmpty()) {
                    item->setIcon(Platform::DesktopIcons::forApp(app.path));
                }
            }
        });
    // Being accepted doesn't prove that a row is current, so both are checked before the row is
    // read.
    if (dialog.exec() != QDialog::Accepted || list->currentItem() == nullptr) {
        return std::nullopt;
    }
    const QString path = list->currentItem()->data(Qt::UserRole).toString();
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

bool DialogRuleChoosers::confirmForget(QWidget* parent, const QString& title, const QString& message,
                                       const QString& cancelTitle, const QString& forgetTitle) {
    // The app's one question dialog, so Cancel and the answer stand where every question has them.
    AlertDescription look;
    look.style = AlertDescription::Style::warning;
    look.message = title;
    look.informative = message;
    look.buttons = {AlertButton{cancelTitle, true, false, true}, AlertButton{forgetTitle, false, true, false}};
    // The answer is the button's place in `look.buttons`, counted from 0: Cancel is 0 and Forget
    // is 1. Any other answer counts as no, and reordering the buttons means changing this number.
    return DialogAlertPresenter().present(look, parent).button == 1;
}
