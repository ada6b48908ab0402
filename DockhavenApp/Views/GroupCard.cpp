/*
 * Turns one group of holders into a card in two stages. The functions in GroupCardContents first
 * reduce the group, the lookup result and the permitted actions to a plain content value, and the
 * constructor then builds widgets from that value, leaving out what is empty. Only the icon
 * changes later, when a worker has read the desktop entry. Pressing Quit or Stop queues a call on
 * the application, which asks the question on copies and then releases the group as the model
 * lists it at that moment. The alert button indexes and the two confirmation checks depend on each
 * other and must change together.
 */
#include "DockhavenApp/Views/GroupCard.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Views/PageParts.h"
#include "DockhavenApp/Words/DisplayWords.h"
#include "DockhavenApp/Words/Localized.h"
#include "DockhavenApp/Words/LookupWords.h"
#include "Platform/Desktop/DesktopEntry.h"
#include "Platform/Desktop/Symbols.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QStandardPaths>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace GroupCardContents {

// Apps, sync tools and command-line programs are told apart by their own name; every other kind
// falls to the default branch and gets its kind's title. content() compares the result with the
// group's name to decide whether the name is shown as well.
QString title(const HolderGroup& group) {
    switch (group.kind) {
    case HelperKind::app:
    case HelperKind::cloudSync:
    case HelperKind::commandLine:
        return group.name;
    default:
        return DisplayWords::title(group.kind);
    }
}

// The lead holder, its app and the app's bundle ID can each be missing, and an empty ID counts as
// missing, so a returned value is never an empty string.
std::optional<QString> iconEntry(const HolderGroup& group) {
    if (group.kind != HelperKind::app && group.kind != HelperKind::finder && group.kind != HelperKind::cloudSync) {
        return std::nullopt;
    }
    const std::optional<Holder> lead = group.leadHolder();
    if (!lead || !lead->app || !lead->app->bundleID || lead->app->bundleID->isEmpty()) {
        return std::nullopt;
    }
    return lead->app->bundleID;
}

// locate() would take an id with a slash as a relative path, so something like "../x" could lead
// out of the applications directories. Such an id gives an empty result before any lookup.
QString entryIcon(const QString& desktopId) {
    if (desktopId.contains(QLatin1Char('/'))) {
        return QString();
    }
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    if (file.isEmpty()) {
        return QString();
    }
    // An entry that cannot be read and an entry without an Icon key both end as an empty string,
    // which the constructor treats as no icon of its own.
    const std::optional<Platform::DesktopEntry> entry = Platform::DesktopEntry::read(file);
    const QString icon = entry ? entry->string(QStringLiteral("Icon")).value_or(QString()) : QString();
    // Only an absolute path is checked here. A theme name passes through as it is, and the
    // constructor's second step finds out whether the theme has it.
    if (QDir::isAbsolutePath(icon) && !QFileInfo(icon).isFile()) {
        return QString();
    }
    return icon;
}

// The list is taken by value, so the removal leaves the caller's list alone. endProcess stays:
// with quitApp and endProcess in the list and canAsk false, content() goes on to offer Stop
// instead of Quit.
QList<HolderAction> offered(QList<HolderAction> actions, bool canAsk) {
    if (!canAsk) {
        actions.removeAll(HolderAction::quitApp);
        actions.removeAll(HolderAction::showApp);
    }
    return actions;
}

GroupCardContent content(const HolderGroup& group, const LookupResult& result, bool leftAlone,
                         const QList<HolderAction>& actions, bool releasing) {
    GroupCardContent shown;
    const bool writing = group.isWriting();
    // Left alone wins over writing for the tint: a group that is both is tinted "secondary" but
    // still gets the "Writing" mark below.
    shown.tint = leftAlone ? QStringLiteral("secondary") : (writing ? QStringLiteral("red") : QStringLiteral("orange"));
    shown.title = title(group);
    // For the kinds titled by their own name the two are equal, so the name is not shown twice.
    if (shown.title != group.name) {
        shown.nameBeside = group.name;
    }
    if (group.holders.size() >= 2) {
        shown.processes = Localized::format("%lld processes", {static_cast<std::int64_t>(group.holders.size())});
    }
    if (writing) {
        shown.writingMark = Localized::text("Writing");
    }
    shown.explanation = LookupWords::explanation(group, result.targets);
    shown.advice = LookupWords::advice(group, leftAlone);
    shown.iconSymbol = DisplayWords::symbol(group.kind);
    shown.iconFill = group.kind == HelperKind::app ? QStringLiteral("accent") : QStringLiteral("gray");

    // At most shownHolds rows are built and the rest are only counted: with 7 holds there are 5
    // rows and "And 2 more", with exactly 5 there is no such line.
    const QList<Hold> holds = group.holds();
    for (qsizetype index = 0; index < holds.size() && index < shownHolds; ++index) {
        const Hold& hold = holds.at(index);
        HoldRowContent row;
        row.word = LookupWords::word(hold.kind, hold.writing);
        row.writing = hold.writing;
        row.pathName = LookupWords::lookupPathName(hold.path, result.targets);
        row.path = hold.path;
        row.tooltip = hold.path.toHtmlEscaped();
        row.accessibleName = row.word + QLatin1Char(' ') + row.pathName;
        shown.holds.append(row);
    }
    if (holds.size() > shownHolds) {
        shown.moreHolds = Localized::format("And %lld more", {static_cast<std::int64_t>(holds.size() - shownHolds)});
    }

    // The order decides what the action row starts with. A release already under way hides both
    // buttons, so this card offers no second press, and when both actions are listed Quit is
    // chosen over Stop.
    if (releasing) {
        shown.release = GroupCardContent::Release::asking;
        shown.releaseTitle = Localized::text("Asking it to quit…");
    } else if (actions.contains(HolderAction::quitApp)) {
        shown.release = GroupCardContent::Release::quit;
        shown.releaseTitle = Localized::format("Quit %@", {group.name});
        shown.releaseTooltip =
            Localized::text("Ask it to quit, the same as closing its windows (it can ask you to save).");
    } else if (actions.contains(HolderAction::endProcess)) {
        shown.release = GroupCardContent::Release::stop;
        shown.releaseTitle = Localized::format("Stop %@…", {group.name});
    }
    // Separate from the chain above, so Show can stand beside Quit, Stop or the progress
    // indicator.
    if (actions.contains(HolderAction::showApp)) {
        shown.showsShow = true;
        shown.showTitle = Localized::text("Show");
        shown.showAccessibleName = Localized::format("Show %@", {group.name});
    }
    // Takes the first hold that is not merely the program running from the volume or folder. All
    // holds are searched, not just the shown ones, so a sixth hold can supply the path; if every
    // hold is runningFrom, revealPath stays unset and no reveal button is built.
    for (const Hold& hold : holds) {
        if (hold.kind != HoldKind::runningFrom) {
            shown.revealPath = hold.path;
            shown.revealTooltip = Localized::text("Show the file in the file manager");
            shown.revealAccessibleName = Localized::format("Show the file %@ is using in the file manager", {group.name});
            break;
        }
    }
    if (leftAlone) {
        shown.leftAloneBadge = Localized::text("Left alone");
    }
    return shown;
}

AlertDescription quitQuestion(const HolderGroup& group) {
    AlertDescription question;
    question.message = Localized::format("Quit %@?", {group.name});
    question.informative = Localized::format("Dockhaven asks %@ to quit, the same as closing its windows. If "
                                             "it has unsaved work it asks you first; nothing "
                                             "is force-quit.",
        {group.name});
    // The flags after each title mean Return, destructive and Escape, in that order. Quit has to
    // stay first, because quitConfirmed() looks for index 0.
    question.buttons = {{Localized::text("Quit"), true, false, false}, {Localized::text("Cancel"), false, false, true}};
    return question;
}

AlertDescription stopQuestion(const HolderGroup& group) {
    AlertDescription question;
    question.message = Localized::format("Stop %@?", {group.name});
    question.informative = Localized::text("Stopping a command-line program ends it at once. Unsaved work in it is lost.");
    // The warning is a paragraph added after the general text. It goes by the group passed in,
    // which for a card is the copy it was built with, not the state at the time of the press.
    if (group.isWriting()) {
        question.informative += QStringLiteral("\n\n")
                            + Localized::text("It’s writing to the file right now. Stopping it now can leave that file incomplete.");
    }
    // Cancel takes both Return and Escape, so neither key stops the program. That puts Stop at
    // index 1, the reverse of the order in quitQuestion().
    question.buttons = {{Localized::text("Cancel"), true, false, true}, {Localized::text("Stop"), false, true, false}};
    return question;
}

// Index 0 is Quit in quitQuestion(); an answer to stopQuestion() must not be tested here, as index
// 0 is Cancel there.
bool quitConfirmed(const AlertAnswer& answer) {
    return answer.button == 0;
}

// Index 1 is Stop in stopQuestion(), whereas in quitQuestion() the same index is Cancel.
bool stopConfirmed(const AlertAnswer& answer) {
    return answer.button == 1;
}

} // namespace GroupCardContents

// The group, result and services parameters have been moved from once the body runs, so the body
// must use group_, result_ and services_. The model's permitted actions and its releasing set are
// read once here; the finished card does not follow later changes to them.
GroupCard::GroupCard(AppModel& model, HolderGroup group, LookupResult result, bool leftAlone, PageServices services,
                     QWidget* parent)
    : Card(QColor(), parent), model_(&model), group_(std::move(group)), result_(std::move(result)),
      services_(PageServices::filled(std::move(services))) {
    const std::optional<Holder> lead = group_.leadHolder();
    // A group without a lead holder counts as one that can't be asked, so it gets neither Quit nor
    // Show.
    const bool canAsk = lead && services_.canAsk(*lead);
    shown_ = GroupCardContents::content(group_, result_, leftAlone,
                                        GroupCardContents::offered(model.canQuit(group_), canAsk),
                                        model.releasing().contains(group_.id));
    const GroupCardContent& c = shown_;

    setObjectName(QStringLiteral("groupCard"));
    setAccessibleName(c.title);
    setTint(PageParts::tintColor(c.tint));
    setProperty("tintName", c.tint);
    QVBoxLayout* column = rows();

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* icon = PageParts::symbol(c.iconSymbol, 17, Qt::white, this);
    icon_ = icon;
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    // The backing colour is the label's Window palette colour, which a label paints only with
    // auto-fill on. The symbol itself is white.
    icon->setAutoFillBackground(true);
    QPalette iconPalette = icon->palette();
    iconPalette.setColor(QPalette::Window,
                         c.iconFill == QLatin1String("accent") ? PageParts::tintColor(QStringLiteral("accent")) : QColor(Qt::gray));
    icon->setPalette(iconPalette);
    top->addWidget(icon, 0, Qt::AlignTop);
    // An app comes in here even without an entry, so that it can still get the theme's generic
    // application icon. A file manager or sync tool without an entry keeps its kind's symbol.
    if (group_.kind == HelperKind::app || GroupCardContents::iconEntry(group_)) {
        // An app shows its own icon, from its desktop entry; one without an entry or whose icon
        // the theme lacks, the theme's icon of an application.
        QPointer<QLabel> guard = icon;
        // The outer function reads files and so belongs on a worker; the function it returns
        // touches a widget and icons and so belongs on the main thread. Both capture copies and a
        // guarded pointer, never the card itself.
        services_.workers->start(this, [entry = GroupCardContents::iconEntry(group_), guard]() -> ModelWorkers::Apply {
            const QString name = entry ? GroupCardContents::entryIcon(*entry) : QString();
            return [name, guard] {
                // The card and its label may have been deleted while the worker was reading.
                if (!guard) {
                    return;
                }
                QIcon appIcon;
                if (!name.isEmpty()) {
                    appIcon = QDir::isAbsolutePath(name) ? QIcon(name) : QIcon::fromTheme(name);
                }
                // Settled before the fallback is loaded, so that the iconName property tells which
                // icon is really shown: the app's own name or path, or the generic one.
                const QString shown = appIcon.isNull() ? QStringLiteral("application-x-executable") : name;
                if (appIcon.isNull()) {
                    appIcon = QIcon::fromTheme(shown);
                }
                // When the theme lacks the generic icon too, the symbol and its coloured backing
                // stay and iconName is never set.
                if (appIcon.isNull()) {
                    return;
                }
                // Without this the backing colour would show through the transparent parts of the
                // app's icon.
                guard->setAutoFillBackground(false);
                guard->setPixmap(appIcon.pixmap(36, 36));
                guard->setProperty("iconName", shown);
            };
        });
    }
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    QLabel* title = PageParts::text(c.title, this);
    title->setWordWrap(false);
    QFont headline = title->font();
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    titleLine->addWidget(title);
    if (!c.nameBeside.isEmpty()) {
        titleLine->addWidget(PageParts::caption(c.nameBeside, this));
    }
    if (!c.processes.isEmpty()) {
        titleLine->addWidget(PageParts::caption(c.processes, this));
    }
    if (!c.writingMark.isEmpty()) {
        titleLine->addWidget(PageParts::symbol(QStringLiteral("pencil"), 12, PageParts::tintColor(QStringLiteral("red")), this));
        QLabel* mark = PageParts::caption(c.writingMark, this);
        mark->setObjectName(QStringLiteral("writingMark"));
        titleLine->addWidget(mark);
    }
    titleLine->addStretch(1);
    names->addLayout(titleLine);
    names->addWidget(PageParts::text(c.explanation, this));
    names->addWidget(PageParts::caption(c.advice, this));
    top->addLayout(names, 1);
    column->addLayout(top);

    auto* holds = new QVBoxLayout;
    // The indent is the icon's width of 36 plus the spacing of 12 in the top row, which lines the
    // holds up under the title. Change the three numbers together.
    holds->setContentsMargins(48, 0, 0, 0);
    holds->setSpacing(3);
    for (const HoldRowContent& hold : c.holds) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("hold"));
        row->setAccessibleName(hold.accessibleName);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        QLabel* word = PageParts::caption(hold.word, row);
        // A shared minimum width makes the paths start at the same place in each row, as long as
        // the word fits into it.
        word->setMinimumWidth(70);
        layout->addWidget(word);
        QLabel* path = PageParts::pathCaption(hold.pathName, hold.path, row);
        path->setObjectName(QStringLiteral("holdPath"));
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The system's fixed font comes with its own size, so the caption's size is carried over
        // to it.
        fixed.setPointSizeF(path->font().pointSizeF());
        path->setFont(fixed);
        layout->addWidget(path, 1);
        holds->addWidget(row);
    }
    if (!c.moreHolds.isEmpty()) {
        holds->addWidget(PageParts::caption(c.moreHolds, this));
    }
    column->addLayout(holds);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    switch (c.release) {
    case GroupCardContent::Release::asking: {
        auto* progress = new QProgressBar(this);
        // An equal minimum and maximum of 0 makes the bar a busy indicator, since there is no
        // measure of how far the quitting has come.
        progress->setRange(0, 0);
        progress->setMaximumWidth(60);
        progress->setAccessibleName(c.releaseTitle);
        actions->addWidget(progress);
        actions->addWidget(PageParts::caption(c.releaseTitle, this));
        break;
    }
    case GroupCardContent::Release::quit:
    case GroupCardContent::Release::stop: {
        auto* button = new QPushButton(PageParts::buttonTitle(c.releaseTitle), this);
        button->setAccessibleName(c.releaseTitle);
        if (!c.releaseTooltip.isEmpty()) {
            button->setToolTip(c.releaseTooltip.toHtmlEscaped());
        }
        const bool stop = c.release == GroupCardContent::Release::stop;
        // Quit is marked as the default button and Stop is not, in line with stopQuestion() giving
        // Return to Cancel.
        button->setDefault(!stop);
        connect(button, &QPushButton::clicked, this, [this, stop] { release(stop); });
        actions->addWidget(button);
        break;
    }
    case GroupCardContent::Release::none:
        break;
    }
    if (c.showsShow) {
        auto* show = new QPushButton(PageParts::buttonTitle(c.showTitle), this);
        show->setAccessibleName(c.showAccessibleName);
        connect(show, &QPushButton::clicked, this, &GroupCard::bringToFront);
        actions->addWidget(show);
    }
    if (c.revealPath) {
        auto* reveal = new QToolButton(this);
        Platform::Symbols::show(reveal, QStringLiteral("magnifyingglass"));
        reveal->setToolTip(c.revealTooltip.toHtmlEscaped());
        reveal->setAccessibleName(c.revealAccessibleName);
        // The path is copied into the handler, so it does not depend on the content value, and
        // with the card as context the connection ends when the card does.
        connect(reveal, &QToolButton::clicked, this, [this, path = *c.revealPath] { GroupCard::reveal(path); });
        actions->addWidget(reveal);
    }
    if (!c.leftAloneBadge.isEmpty()) {
        actions->addWidget(PageParts::symbol(QStringLiteral("lock.shield"), 12, PageParts::tintColor(QStringLiteral("secondary")), this));
        QLabel* badge = PageParts::caption(c.leftAloneBadge, this);
        badge->setObjectName(QStringLiteral("leftAlone"));
        actions->addWidget(badge);
    }
    actions->addStretch(1);
    column->addLayout(actions);
}

namespace {

// The question's modal loop goes on while the model changes, and the page then redraws and
// frees the card: so the question runs here, on copies, and not in a method of the card.
void askToRelease(const QPointer<GroupCard>& card, const QPointer<AppModel>& model, const HolderGroup& group,
                  const std::shared_ptr<AlertPresenter>& alerts, bool stop) {
    // The call was queued, so the card or the model may have gone before it runs. Without a
    // presenter nothing can be asked, and so nothing is released.
    if (!card || !model || !alerts) {
        return;
    }
    const AlertDescription question = stop ? GroupCardContents::stopQuestion(group) : GroupCardContents::quitQuestion(group);
    const AlertAnswer answer = alerts->present(question, card->window());
    // Both pointers are tested again because present() can return long after the check above, with
    // the card redrawn and freed meanwhile. The answer is read with the check that belongs to the
    // question asked, as the two number their buttons differently.
    if (!card || !model || !(stop ? GroupCardContents::stopConfirmed(answer) : GroupCardContents::quitConfirmed(answer))) {
        return;
    }
    // The group as the shown lookup has it now; none when it went meanwhile.
    const std::optional<LookupResult>& shown = model->lookup();
    if (!shown) {
        return;
    }
    // Matched by id, and the model gets its current group rather than the copy the question was
    // asked about, so holders that came or went in the meantime are taken into account. No match
    // releases nothing, and the return limits it to one group.
    for (const HolderGroup& current : shown->groups) {
        if (current.id == group.id) {
            model->release(current, stop);
            return;
        }
    }
}

} // namespace

// Returns before anything is asked. The queued function holds a guarded pointer to the card and
// the model and its own copies of the rest, so it can run after the card has been deleted.
void GroupCard::release(bool stop) {
    // After the click has returned; the application, not the card, carries the call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [card = QPointer<GroupCard>(this), model = model_, group = group_, alerts = services_.alerts, stop] {
            askToRelease(card, model, group, alerts, stop);
        },
        Qt::QueuedConnection);
}

// Asks canAsk again instead of relying on the button being there, since the app's windows may have
// closed after the card was built.
void GroupCard::bringToFront() {
    if (const std::optional<Holder> lead = group_.leadHolder(); lead && services_.canAsk(*lead)) {
        services_.showApp(*lead);
    }
}

void GroupCard::reveal(const QString& path) {
    services_.desktop->revealFile(path);
}
