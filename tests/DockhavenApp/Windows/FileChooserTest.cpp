/*
 * Runs the real file chooser in Qt's own dialog and checks that files and folders can be picked
 * together, that a single folder is taken, and that cancelling gives no value. choose() blocks
 * until the dialog closes, so each action is queued with whenShown before the call.
 */
#include "DockhavenApp/Views/FileChooser.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Acts on the chooser's dialog once it runs.
void whenShown(const std::function<void(QFileDialog&)>& act) {
    // The zero timer fires in the dialog's own event loop. `act` is copied into the lambda because
    // the reference may be dead by then.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

} // namespace

TEST(FileChooser, takesFilesAndFoldersTogetherInQtsOwnDialog) {
    QTemporaryDir folder;
    QFile file(folder.filePath("notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir("photos"));

    const auto chooser = FileChooser::dialog();
    QString prompt;
    bool native = true;
    whenShown([&](QFileDialog& dialog) {
        native = !dialog.testOption(QFileDialog::DontUseNativeDialog);
        prompt = dialog.labelText(QFileDialog::Accept);
        dialog.setDirectory(folder.path());
        // Several names are passed in quotes, as in the dialog's name field.
        dialog.selectFile("\"notes.txt\" \"photos\"");
        // accept() is protected in QFileDialog, so it is invoked by name.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    const std::optional<QList<QUrl>> chosen = chooser->choose(nullptr, "Check", "Choose a file or folder");
    EXPECT_FALSE(native);
    EXPECT_EQ(prompt, "Check");
    ASSERT_TRUE(chosen);
    QStringList paths;
    for (const QUrl& url : *chosen) {
        paths.append(url.toLocalFile());
    }
    // Sorted because the order of the chosen URLs is not part of the check.
    paths.sort();
    EXPECT_EQ(paths, QStringList({folder.filePath("notes.txt"), folder.filePath("photos")}));

    // A folder alone is taken too, not opened.
    whenShown([&](QFileDialog& dialog) {
        dialog.setDirectory(folder.path());
        dialog.selectFile("photos");
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    const std::optional<QList<QUrl>> folderOnly = chooser->choose(nullptr, "Check", "Choose a file or folder");
    ASSERT_TRUE(folderOnly);
    EXPECT_EQ(*folderOnly, QList<QUrl>({QUrl::fromLocalFile(folder.filePath("photos"))}));

    whenShown([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(chooser->choose(nullptr, "Check", "Choose a file or folder"));
}
