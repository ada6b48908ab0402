#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QWidget;

// Asks the user for files and folders to look up, several at once. Main thread.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen items; none when the user cancelled.
    virtual std::optional<QList<QUrl>> choose(QWidget* parent, const QString& prompt, const QString& message) = 0;

    // Qt's own dialog (the desktop's native ones choose files or a folder, never both).
    static std::shared_ptr<FileChooser> dialog();
};
