/*
 * Presents the result of looking up what is using a file or folder: a header with the targets and
 * actions, and below it the programs found, split into the user's own and the system's. The
 * functions in LookupContent first reduce a result to plain values, and the two widgets lay those
 * out once, in their constructors. Neither widget has a way to take in a new result, so a changed
 * result or busy state needs new widgets. The one late step is the header's icon, whose facts are
 * gathered on a worker and applied to the label afterwards.
 */
#include "DockhavenApp/Windows/LookupResultsView.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Views/Components.h"
#include "DockhavenApp/Views/GroupCard.h"
#include "DockhavenApp/Words/Localized.h"
#include "DockhavenApp/Words/LookupWords.h"
#include "DockhavenKit/Lookup/GroupPolicy.h"
#include "Platform/Desktop/Symbols.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QString abbreviateHome(const QString& path, const QString& home) {
    QString root = home;
    // Drops trailing slashes so that "/home/al/" and "/home/al" behave alike. The size check keeps
    // a lone "/" from becoming empty.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/'))) {
        root.chop(1);
    }
    // With an empty or root home, nearly every absolute path would count as inside it, so nothing
    // is abbreviated.
    if (root.isEmpty() || root == QLatin1String("/")) {
        return path;
    }
    if (path == root) {
        return QStringLiteral("~");
    }
    // The path starts with the root but isn't equal to it, so it is longer and the index is in
    // range. For the home "/home/al" the character at index 8 decides: a slash in "/home/al/x", an
    // "i" in "/home/alice/x".
    if (path.startsWith(root) && path.at(root.size()) == QLatin1Char('/')) {
        return QLatin1Char('~') + path.mid(root.size());
    }
    return path;
}

namespace LookupContent {

// The caller passes the home folder and the busy state in, so the outcome depends on the arguments
// and the current language only.
LookupHeaderContent header(const LookupResult& result, bool busy, const QString& home) {
    LookupHeaderContent shown;
    shown.title = LookupWords::targetLabel(result);
    QStringList paths;
    // Paths beyond the third are dropped without a mark; with five targets the line names the
    // first three.
    for (qsizetype index = 0; index < result.targets.size() && index < 3; ++index) {
        paths.append(abbreviateHome(result.targets.at(index).path, home));
    }
    shown.paths = paths.join(QStringLiteral(", "));
    shown.tiles = {
        {static_cast<std::int64_t>(result.groups.size()), Localized::text("Using it"), QStringLiteral("lock.fill"),
         result.isUnused() ? QStringLiteral("green") : QStringLiteral("orange")},
        {result.holdCount(), Localized::text("Files held"), QStringLiteral("doc.fill"), QStringLiteral("accent")},
        {result.checked, Localized::text("Processes checked"), QStringLiteral("checkmark.shield.fill"),
         QStringLiteral("secondary")},
    };
    shown.busy = busy;
    shown.checkAgainTitle = Localized::text("Check Again");
    // The opposite of busy, so a running check can't be started again from the header.
    shown.checkAgainEnabled = !busy;
    shown.clearTitle = Localized::text("Clear");
    return shown;
}

// Sorts the groups into two sections by whether GroupPolicy counts them as the system's own for
// the given user. A section holds indexes, not copies, so it has meaning only together with the
// same result.
LookupResultsContent results(const LookupResult& result, std::uint32_t currentUID) {
    LookupResultsContent shown;
    LookupSectionContent mine{QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("orange"),
                              Localized::text("Apps and programs"), 0, false, {}, {}};
    // The true here is leftAlone, which the view later passes to each card of this section.
    LookupSectionContent system{QStringLiteral("gearshape.2.fill"), QStringLiteral("secondary"),
                                Localized::text("System services"), 0, true, {}, {}};
    // Each index goes to exactly one section and the order is kept. If groups 0 and 2 are the
    // user's and 1 is the system's, the lists become [0, 2] and [1].
    for (qsizetype index = 0; index < result.groups.size(); ++index) {
        (GroupPolicy::isMacOSOwn(result.groups.at(index), currentUID) ? system : mine).groups.append(index);
    }
    // Taken from the result's own judgement, not from whether the first section came out empty.
    shown.unused = result.isUnused();
    if (shown.unused) {
        shown.unusedTitle = Localized::text("Nothing of yours is using it");
        shown.unusedText = Localized::text(
            "No app or program of yours has it open, is working in it, or is running from it. You can move, rename or delete it.");
    }
    // The user's programs come first. An empty section is left out altogether, so the view needs
    // no check for a heading without rows. The count is filled in here, as it is known only after
    // the sorting.
    for (LookupSectionContent* section : {&mine, &system}) {
        if (!section->groups.isEmpty()) {
            section->count = section->groups.size();
            section->accessibleName = section->title + QStringLiteral(", ") + Localized::integer(section->count);
            shown.sections.append(*section);
        }
    }
    if (result.truncated) {
        shown.truncatedNote = Localized::text("Long lists are cut to the first 100 files per app (2,000 in all).");
    }
    shown.checkedNote = LookupWords::checkedNote(result);
    return shown;
}

// Picks icon names in three steps: a generic pair without a target, a guess from the target's own
// folder flag when the path doesn't exist, and otherwise the names of its MIME type.
TargetIconFacts iconFacts(const std::optional<LookupTarget>& target) {
    if (!target) {
        return {QStringLiteral("unknown"), QStringLiteral("text-x-generic")};
    }
    const QFileInfo info(target->path);
    // A path that has vanished since the lookup can't be examined, so the recorded flag decides
    // between folder and document.
    if (!info.exists()) {
        return target->isFolder ? TargetIconFacts{QStringLiteral("folder"), QStringLiteral("folder")}
                                : TargetIconFacts{QStringLiteral("text-x-generic"), QStringLiteral("text-x-generic")};
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    return {type.iconName(), type.genericIconName()};
}

} // namespace LookupContent

// The content is computed in the initialiser list, so the body can read shown_ throughout. The
// result is a reference and isn't stored; whatever is needed later has to be copied.
LookupHeader::LookupHeader(AppModel& model, const LookupResult& result, const PageServices& services, QWidget* parent)
    : QWidget(parent), shown_(LookupContent::header(result, model.lookupBusy(), QDir::homePath())) {
    setObjectName(QStringLiteral("lookupHeader"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    icon_ = new QLabel(this);
    // The fixed size holds the icon's place until the worker delivers, so the title doesn't shift
    // when the picture arrives.
    icon_->setFixedSize(44, 44);
    icon_->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = PageParts::heading(shown_.title, this);
    title->setWordWrap(false);
    title->setObjectName(QStringLiteral("lookupTitle"));
    texts->addWidget(title);
    QLabel* paths = PageParts::pathCaption(shown_.paths, shown_.paths, this);
    paths->setObjectName(QStringLiteral("lookupPaths"));
    paths->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(paths);
    titleRow->addLayout(texts, 1);
    if (shown_.busy) {
        auto* progress = new QProgressBar(this);
        // Equal minimum and maximum put the bar into Qt's busy mode, which shows activity without
        // a percentage.
        progress->setRange(0, 0);
        progress->setMaximumWidth(40);
        progress->setAccessibleName(Localized::text("Checking…"));
        titleRow->addWidget(progress);
    }
    auto* checkAgain = new QPushButton(shown_.checkAgainTitle, this);
    Platform::Symbols::show(checkAgain, QStringLiteral("arrow.clockwise"));
    checkAgain->setAccessibleName(shown_.checkAgainTitle);
    checkAgain->setEnabled(shown_.checkAgainEnabled);
    connect(checkAgain, &QPushButton::clicked, &model, &AppModel::recheckLookup);
    titleRow->addWidget(checkAgain);
    auto* clear = new QPushButton(shown_.clearTitle, this);
    clear->setAccessibleName(shown_.clearTitle);
    connect(clear, &QPushButton::clicked, &model, &AppModel::clearLookup);
    titleRow->addWidget(clear);
    column->addLayout(titleRow);
    column->addWidget(PageParts::tileRow(shown_.tiles, this));

    // A copy of the first target, as the worker may run after the constructor's result is gone.
    // Several targets share the icon of the first.
    const std::optional<LookupTarget> first =
        result.targets.isEmpty() ? std::nullopt : std::optional<LookupTarget>(result.targets.first());
    // The label may be deleted while the worker is still reading the file system; the guarded
    // pointer then turns null and the facts are dropped.
    QPointer<QLabel> icon = icon_;
    // The facts arrive on the main thread; the pixmap is made there.
    services.workers->start(this, [first, icon]() -> ModelWorkers::Apply {
        const TargetIconFacts facts = LookupContent::iconFacts(first);
        return [facts, icon] {
            if (icon) {
                // The inner lookup serves as the fallback of the outer one, so the result is null
                // only when the theme has neither name.
                const QIcon themed = QIcon::fromTheme(facts.iconName, QIcon::fromTheme(facts.fallbackName));
                if (themed.isNull()) {
                    // A theme without the type's icon: the symbol of a folder or a document.
                    const bool folder = facts.fallbackName == QLatin1String("folder");
                    Platform::Symbols::show(icon, folder ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"), 40,
                                            PageParts::tintColor(QStringLiteral("secondary")));
                } else {
                    icon->setPixmap(themed.pixmap(44, 44));
                }
                // Records the name that was asked for, even when the fallback or a symbol is what
                // the label shows.
                icon->setProperty("iconName", facts.iconName);
            }
        };
    });
}

// Builds the column from shown_: the card for an unused item, the sections, then the footnote. The
// model, the result and the services are only handed to the cards.
LookupResultsView::LookupResultsView(AppModel& model, const LookupResult& result, const PageServices& services,
                                     QWidget* parent)
    : QWidget(parent), shown_(LookupContent::results(result, services.currentUID)) {
    setObjectName(QStringLiteral("lookupResults"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    if (shown_.unused) {
        auto* card = new Card(PageParts::tintColor(QStringLiteral("green")), this);
        card->setObjectName(QStringLiteral("unusedCard"));
        QVBoxLayout* layout = card->rows();
        auto* titleRow = new QHBoxLayout;
        titleRow->addWidget(PageParts::symbol(QStringLiteral("checkmark.circle.fill"), 16,
                                              PageParts::tintColor(QStringLiteral("green")), card));
        QLabel* title = PageParts::heading(shown_.unusedTitle, card);
        title->setObjectName(QStringLiteral("unusedTitle"));
        titleRow->addWidget(title, 1);
        layout->addLayout(titleRow);
        layout->addWidget(PageParts::text(shown_.unusedText, card));
        column->addWidget(card);
    }
    for (const LookupSectionContent& section : shown_.sections) {
        auto* box = new QWidget(this);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto* headerRow = new QWidget(box);
        headerRow->setObjectName(QStringLiteral("sectionHeader"));
        headerRow->setAccessibleName(section.accessibleName);
        auto* headerLayout = new QHBoxLayout(headerRow);
        headerLayout->setContentsMargins(0, 0, 0, 0);
        headerLayout->setSpacing(6);
        headerLayout->addWidget(PageParts::symbol(section.symbol, 16, PageParts::tintColor(section.tint), headerRow));
        headerLayout->addWidget(PageParts::heading(section.title, headerRow));
        headerLayout->addWidget(PageParts::caption(Localized::integer(section.count), headerRow));
        headerLayout->addStretch(1);
        layout->addWidget(headerRow);
        // The indexes were made from this very result in the initialiser list, so at() stays in
        // range.
        for (const qsizetype index : section.groups) {
            layout->addWidget(new GroupCard(model, result.groups.at(index), result, section.leftAlone, services, box));
        }
        column->addWidget(box);
    }
    auto* footnote = new QVBoxLayout;
    footnote->setSpacing(4);
    // The note about cut lists appears only for a truncated result, while the checked note is
    // added each time.
    if (!shown_.truncatedNote.isEmpty()) {
        footnote->addWidget(PageParts::caption(shown_.truncatedNote, this));
    }
    QLabel* checked = PageParts::caption(shown_.checkedNote, this);
    checked->setObjectName(QStringLiteral("checkedNote"));
    footnote->addWidget(checked);
    column->addLayout(footnote);
}
