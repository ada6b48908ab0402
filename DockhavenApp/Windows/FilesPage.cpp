/*
 * Lets the user drop or choose files and shows what the model finds to be using them. Both ways in
 * end in AppModel::lookup, and the page keeps no result of its own: the model's change signals,
 * and a change of the drag highlight, lead to render. Render first reduces the state to a
 * FilesPageContent, then has the column filled from that value and the model's result.
 */
#include "DockhavenApp/Windows/FilesPage.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Views/ViewText.h"
#include "DockhavenApp/Windows/LookupResultsView.h"
#include "DockhavenApp/Words/Localized.h"
#include "DockhavenApp/Words/LookupWords.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace FilesPageContents {

// A result decides the layout and busy only varies it: a lookup that runs while a result is
// present gives recheck and keeps the compact strip, and only busy without a result gives
// firstLookup and the checking text. Fields of the other layouts stay empty, which dropZone relies
// on when it tests checkingText.
FilesPageContent content(bool hasResult, bool busy, const std::optional<QString>& note, bool targeted,
                         Platform::FileManager fileManager) {
    FilesPageContent shown;
    using State = FilesPageContent::State;
    shown.state = hasResult ? (busy ? State::recheck : State::result) : (busy ? State::firstLookup : State::idle);
    shown.title = Localized::text("Files");
    shown.note = note;
    shown.compactDrop = hasResult;
    shown.targeted = targeted;
    shown.dropAccessibleName = Localized::text("Drop a file or folder to see what’s using it");
    if (hasResult) {
        shown.compactText = Localized::text("Drop another file or folder here");
        shown.chooseTitle = Localized::text("Choose…");
    } else if (busy) {
        shown.checkingText = Localized::text("Checking…");
    } else {
        shown.inviteSymbol = QStringLiteral("doc.viewfinder");
        shown.inviteTitle = Localized::text("What’s using this file?");
        shown.inviteText = Localized::text("Drop a file or folder here from the file manager to see which "
                                           "apps and programs have it open: the one "
                                           "stopping you from moving it, renaming it or emptying the Trash. "
                                           "Folders are checked with everything "
            "inside them.");
        shown.chooseTitle = Localized::text("Choose a File or Folder…");
        shown.fileManagerHint = LookupWords::fileManagerHint(fileManager, true);
    }
    return shown;
}

} // namespace FilesPageContents

void chooseFilesToCheck(AppModel& model, FileChooser& chooser, QWidget* parent) {
    // Without a parent there is no window to raise, and the chooser is still asked.
    if (parent) {
        parent->window()->raise();
        parent->window()->activateWindow();
    }
    const std::optional<QList<QUrl>> urls =
        chooser.choose(parent, Localized::text("Check"), Localized::text("Choose a file or folder to see what’s using it."));
    // No value means no lookup, so whatever result is on the page stays there.
    if (urls) {
        model.lookup(*urls);
    }
}

FilesPage::FilesPage(AppModel& model, PageServices services, QWidget* parent)
    : PageScroll(parent), model_(model), services_(PageServices::filled(std::move(services))),
      fileManager_(Platform::defaultFileManager()) {
    setObjectName(QStringLiteral("files"));
    setAccessibleName(Localized::text("Files"));
    setAcceptDrops(true);
    // One slot serves all four signals because render reads the state afresh each time. Releasing
    // is not part of FilesPageContent, but its signal still has the header and the results made
    // again. The braced list compiles only while the four signals have the same signature, as auto
    // deduces a single element type.
    for (auto signal : {&AppModel::lookupChanged, &AppModel::lookupBusyChanged, &AppModel::lookupNoteChanged,
                        &AppModel::releasingChanged}) {
        connect(&model_, signal, this, &FilesPage::render);
    }
    // No signal has arrived yet, so without this first call the page would stay blank until the
    // model changes.
    render();
}

bool FilesPage::dropFiles(const QList<QUrl>& urls) {
    // An empty list never reaches the model, and the false makes dropEvent refuse the drop.
    if (urls.isEmpty()) {
        return false;
    }
    model_.lookup(urls);
    return true;
}

// Relies on services_.chooser being set once the constructor has passed the services through
// PageServices::filled.
void FilesPage::choose() {
    chooseFilesToCheck(model_, *services_.chooser, this);
}

// Accepting the enter event is what lets the page receive the rest of the drag. The highlight goes
// on here and off again in dragLeaveEvent or dropEvent, whichever ends the drag.
void FilesPage::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        setTargeted(true);
    } else {
        event->ignore();
    }
}

// Makes the same test as dragEnterEvent, so the answer does not change while the pointer moves;
// the highlight is already on.
void FilesPage::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void FilesPage::dragLeaveEvent(QDragLeaveEvent* event) {
    setTargeted(false);
    event->accept();
}

void FilesPage::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the highlight has to be cleared here. Doing it
    // before the lookup means that a render caused by the lookup already sees targeted_ as false.
    setTargeted(false);
    if (dropFiles(event->mimeData()->urls())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// Renders only on a real change, since every render fills the whole column again.
void FilesPage::setTargeted(bool on) {
    if (targeted_ != on) {
        targeted_ = on;
        render();
    }
}

void FilesPage::render() {
    const std::optional<LookupResult>& result = model_.lookup();
    const FilesPageContent content = FilesPageContents::content(result.has_value(), model_.lookupBusy(),
                                                                model_.lookupNote(), targeted_, fileManager_);
    shown_ = content;
    // The lambda captures this function's locals by reference, so it may run only during this call
    // and must not be stored.
    refill([&](QVBoxLayout* column) { fillColumn(column, content, result); });
}

void FilesPage::fillColumn(QVBoxLayout* column, const FilesPageContent& content, const std::optional<LookupResult>& result) {
    QWidget* host = column->parentWidget();
    // A lambda because the note has two possible places: between header and results, or right
    // above the drop zone. Without a note it adds nothing, not even an empty row.
    const auto addNote = [&] {
        if (!content.note) {
            return;
        }
        auto* row = new QWidget(host);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(PageParts::symbol(QStringLiteral("info.circle"), 14, PageParts::tintColor(QStringLiteral("secondary")), row));
        QLabel* note = PageParts::caption(*content.note, row);
        note->setObjectName(QStringLiteral("lookupNote"));
        layout->addWidget(note, 1);
        column->addWidget(row);
    };
    if (result) {
        column->addWidget(new LookupHeader(model_, *result, services_, host));
        addNote();
        column->addWidget(new LookupResultsView(model_, *result, services_, host));
    } else {
        addNote();
    }
    column->addWidget(dropZone(content, host));
    // Takes the spare height, so the rows keep to the top of a tall page.
    column->addStretch(1);
}

// Builds one of three layouts, tested in this order: the compact strip, the progress of a first
// lookup, the large invitation. The frame is only the visible target; the page itself accepts the
// drops, so one beside the frame counts too.
QWidget* FilesPage::dropZone(const FilesPageContent& content, QWidget* parent) {
    auto* zone = new QFrame(parent);
    zone->setObjectName(QStringLiteral("dropZone"));
    zone->setAccessibleName(content.dropAccessibleName);
    zone->setProperty("targeted", content.targeted);
    QColor accent = PageParts::tintColor(QStringLiteral("accent"));
    QColor fill = accent;
    fill.setAlphaF(content.targeted ? 0.14 : 0.04);
    QColor border = content.targeted ? accent : PageParts::tintColor(QStringLiteral("secondary"));
    if (!content.targeted) {
        border.setAlphaF(0.4);
    }
    // HexArgb carries the alpha into the style sheet; the default name() would drop it and paint
    // the faint fill opaque. The selector names the object because QLabel is a QFrame too, and a
    // bare QFrame rule would give the labels inside a dashed border as well.
    zone->setStyleSheet(QStringLiteral("QFrame#dropZone { background: %1; border: 1.5px dashed %2; border-radius: 14px; }")
                            .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    const auto chooseButton = [this, zone](const QString& title) {
        auto* button = new QPushButton(PageParts::buttonTitle(title), zone);
        button->setAccessibleName(title);
        connect(button, &QPushButton::clicked, this, &FilesPage::choose);
        return button;
    };
    if (content.compactDrop) {
        auto* row = new QHBoxLayout(zone);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        row->addWidget(PageParts::symbol(QStringLiteral("arrow.down.doc"), 16, accent, zone));
        row->addWidget(PageParts::text(content.compactText, zone), 1);
        row->addWidget(chooseButton(content.chooseTitle));
        return zone;
    }
    auto* stack = new QVBoxLayout(zone);
    stack->setContentsMargins(12, 44, 12, 44);
    stack->setSpacing(10);
    // Each row is centred on its own: a centred column would be laid out at its preferred width
    // and its wrapped lines cut at the narrower width it gets.
    if (!content.checkingText.isEmpty()) {
        auto* progress = new QProgressBar(zone);
        // An equal minimum and maximum make the bar run without a percentage, as the model reports
        // only that it is busy, not how far it is.
        progress->setRange(0, 0);
        progress->setMaximumWidth(120);
        progress->setAccessibleName(content.checkingText);
        stack->addWidget(progress, 0, Qt::AlignHCenter);
        QLabel* checking = PageParts::heading(content.checkingText, zone);
        checking->setAlignment(Qt::AlignHCenter);
        checking->setObjectName(QStringLiteral("checking"));
        stack->addWidget(checking);
        return zone;
    }
    stack->addWidget(PageParts::symbol(content.inviteSymbol, 46, accent, zone), 0, Qt::AlignHCenter);
    QLabel* title = PageParts::heading(content.inviteTitle, zone);
    title->setAlignment(Qt::AlignHCenter);
    stack->addWidget(title);
    QLabel* text = PageParts::caption(content.inviteText, zone);
    text->setAlignment(Qt::AlignHCenter);
    text->setMaximumWidth(460);
    stack->addLayout(ViewText::centred(text));
    QPushButton* choose = chooseButton(content.chooseTitle);
    choose->setDefault(true);
    stack->addWidget(choose, 0, Qt::AlignHCenter);
    QLabel* hint = PageParts::caption(content.fileManagerHint, zone);
    hint->setAlignment(Qt::AlignHCenter);
    stack->addWidget(hint);
    return zone;
}
