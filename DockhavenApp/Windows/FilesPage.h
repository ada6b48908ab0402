#pragma once

#include "DockhavenApp/Views/PageParts.h"
#include "DockhavenApp/Views/PageServices.h"
#include "Platform/Desktop/FileManager.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class AppModel;
class FileChooser;
class QVBoxLayout;
class QWidget;
struct LookupResult;

struct FilesPageContent {
    enum class State { idle, firstLookup, result, recheck };

    State state = State::idle;
    QString title;
    // Above the drop zone without a result, between the header and the results with one.
    std::optional<QString> note;
    // The strip under a result; otherwise the large invitation.
    bool compactDrop = false;
    bool targeted = false;
    QString dropAccessibleName;
    // Large, busy.
    QString checkingText;
    // Large, not busy.
    QString inviteSymbol;
    QString inviteTitle;
    QString inviteText;
    QString chooseTitle;
    QString fileManagerHint;
    // Compact.
    QString compactText;

    friend bool operator==(const FilesPageContent&, const FilesPageContent&) = default;
};

namespace FilesPageContents {

FilesPageContent content(bool hasResult, bool busy, const std::optional<QString>& note, bool targeted,
                         Platform::FileManager fileManager);

} // namespace FilesPageContents

// Brings the window to the front and asks for files and folders; a confirmed choice is looked up.
void chooseFilesToCheck(AppModel& model, FileChooser& chooser, QWidget* parent);

// "What's using this file?": a drop anywhere on the page (text/uri-list from a file manager) or
// a choice starts the model's lookup; the model's result, note and progress are shown.
class FilesPage final : public PageScroll {
    Q_OBJECT
public:
    FilesPage(AppModel& model, PageServices services, QWidget* parent = nullptr);

    const FilesPageContent& shown() const { return shown_; }
    // Hands every URL to the model, unfiltered and in order; false for an empty drop.
    bool dropFiles(const QList<QUrl>& urls);
    void choose();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void render();
    void fillColumn(QVBoxLayout* column, const FilesPageContent& content, const std::optional<LookupResult>& result);
    void setTargeted(bool on);
    QWidget* dropZone(const FilesPageContent& content, QWidget* parent);

    AppModel& model_;
    PageServices services_;
    bool targeted_ = false;
    Platform::FileManager fileManager_;
    FilesPageContent shown_;
    bool rendered_ = false;
};
