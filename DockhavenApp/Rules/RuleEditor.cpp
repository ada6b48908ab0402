/*
 * Shows one remembered drive's rule as a form and stores the user's changes. A control's signal
 * runs write(), which alters a fresh copy of the stored rule and hands it to the controller; the
 * controller's signals run refresh(), which reads the book again, has look() derive the texts and
 * states as plain values, and puts them into the widgets. The book is thus the one source, and a
 * refresh must not set off a write. Only the endings field is filled once and then left alone.
 * Shortcut names and the app icon need the disk and arrive later from a worker.
 */
#include "DockhavenApp/Rules/RuleEditor.h"

#include "DockhavenApp/Rules/DriveRulesController.h"
#include "DockhavenApp/Rules/JobView.h"
#include "DockhavenApp/Rules/RulesUiParts.h"
#include "DockhavenApp/Views/AccessibleChoice.h"
#include "DockhavenApp/Views/Components.h"
#include "DockhavenApp/Words/ByteCount.h"
#include "DockhavenApp/Words/DisplayWords.h"
#include "DockhavenApp/Words/Localized.h"
#include "DockhavenApp/Words/RuleWords.h"
#include "DockhavenApp/Words/VolumeIcon.h"
#include "Platform/Async/Async.h"
#include "Platform/Desktop/DesktopIcons.h"
#include "Platform/Desktop/Symbols.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace RuleEditorContent {

// English puts the month first, other languages the day. The fifth of March 2024 reads "Mar 5,
// 2024" in English and "5 Mar 2024", with the language's own month name, elsewhere; the local time
// follows in the locale's short form.
QString dateTime(const QDateTime& date) {
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    const QString day = locale.language() == QLocale::English ? locale.toString(local.date(), QStringLiteral("MMM d, yyyy"))
                                                              : locale.toString(local.date(), QStringLiteral("d MMM yyyy"));
    return day + QStringLiteral(", ") + locale.toString(local.time(), QLocale::ShortFormat);
}

// Shortens paths for display only; the result must not be stored or opened, as "~" is no real
// folder name to the file functions. With home "/home/user", "/home/user/Photos" becomes
// "~/Photos".
QString abbreviatedHome(const QString& path, const QString& homePath) {
    const QString home = QDir::cleanPath(homePath);
    // An empty home would match every absolute path, turning "/data" into "~/data", and a home of
    // "/" would show the root itself as "~".
    if (home.isEmpty() || home == QLatin1String("/")) {
        return path;
    }
    if (path == home) {
        return QStringLiteral("~");
    }
    // The slash is part of the comparison, so "/home/user2/Photos" is not taken for a folder
    // inside "/home/user".
    if (path.startsWith(home + QLatin1Char('/'))) {
        return QLatin1Char('~') + path.mid(home.size());
    }
    return path;
}

QString modeCaption(DriveRule::Mode mode) {
    // Without a default case, compilers can warn when a mode is added but has no caption here. The
    // empty return after the switch serves only values outside the enumeration.
    switch (mode) {
    case DriveRule::Mode::ask:
        return Localized::text("A small panel offers Open in File Manager and whichever of the steps below are set up. "
                               "It doesn’t take you out of the app you’re in.");
    case DriveRule::Mode::steps:
        return Localized::text("The steps that are on run by themselves, in this order, each time the drive is connected.");
    case DriveRule::Mode::nothing:
        return Localized::text("Dockhaven leaves this drive alone when it’s connected. It still shows in the drive list.");
    }
    return {};
}

QString shortcutCaption(const QString& folder, const QString& homePath) {
    return Localized::format("Exactly as it’s named in the shortcuts folder, %@. It gets the drive’s folder as its input.",
                             {abbreviatedHome(folder, homePath)});
}

// Derives what the form shows from its arguments, the locale and the translations, without
// touching a widget or the controller. A rule without a folder, app or earlier copy is normal
// input and gets a placeholder or an empty text.
RuleEditorLook look(const KnownVolume& known, const std::optional<MountedVolume>& mounted, bool jobRunning,
                    const QString& homePath, const DisplayNames::DesktopEntryName& entryName) {
    static const QString separator = QStringLiteral(" \u00B7 ");
    const DriveRule& rule = known.rule;
    RuleEditorLook look;
    look.name = known.name;
    look.detailLine = DisplayWords::title(known.kind) + separator
                      + ByteCount::fileStyle(ByteCount::capped(known.totalBytes)) + separator + known.fileSystem.toUpper();
    // Being mounted decides which of two texts is filled, the connected one or the last-seen one.
    // The other keeps its default.
    look.connected = mounted.has_value();
    if (look.connected) {
        look.connectedText = Localized::text("Connected now");
    } else {
        look.lastConnected = Localized::format("Last connected %@", {dateTime(known.lastSeen)});
    }
    // Running needs the drive present and no job under way. Forgetting needs only the second, so a
    // drive that is away can still be forgotten.
    look.runNowEnabled = look.connected && !jobRunning;
    look.runNowHelp = look.connected ? Localized::text("Do this drive’s steps now")
                                     : Localized::text("Connect the drive to run its steps");
    look.forgetEnabled = !jobRunning;

    for (const DriveRule::Mode mode : allDriveRuleModes) {
        look.modeTitles.append(RuleWords::title(mode));
        if (mode == rule.mode) {
            // Taken after the append, so the size minus one is the place of the title just added:
            // a match on the second mode gives 2 - 1 = 1. The constructor numbers the mode buttons
            // the same way, which lets refresh() use this as a button id.
            look.modeIndex = static_cast<int>(look.modeTitles.size()) - 1;
        }
    }
    look.modeCaption = modeCaption(rule.mode);
    // `nothing` hides the whole steps part. `ask` shows it without the file manager switch,
    // because the panel offers that choice in any case. `steps` shows everything.
    look.showsSteps = rule.mode != DriveRule::Mode::nothing;
    look.stepsHeading = rule.mode == DriveRule::Mode::steps ? Localized::text("Steps") : Localized::text("Choices and steps");
    look.showsOpenInFinder = rule.mode == DriveRule::Mode::steps;

    look.openInFinder = rule.openInFinder;
    look.copyFiles = rule.copyFiles;
    look.openApp = rule.openApp;
    look.runShortcut = rule.runShortcut;
    look.ejectWhenDone = rule.ejectWhenDone;

    // A missing path and an empty one both count as not chosen. This is separate from the step's
    // switch: a rule can have the copy switched on and still have no folder.
    look.folderChosen = rule.copyTo.has_value() && !rule.copyTo->isEmpty();
    look.folderText = look.folderChosen ? abbreviatedHome(*rule.copyTo, homePath) : Localized::text("No folder chosen");
    look.appChosen = rule.appPath.has_value() && !rule.appPath->isEmpty();
    look.appName = look.appChosen ? DisplayNames::appName(*rule.appPath, entryName) : Localized::text("No app chosen");
    look.shortcutName = rule.shortcutName;
    // Left empty when nothing was copied yet, which makes refresh() hide the line.
    if (known.lastCopy) {
        look.lastCopy = Localized::format("Last copy, %@: %@",
                                          {dateTime(known.lastCopy->date), RuleWords::sentence(*known.lastCopy)});
    }
    look.forgetCopiesEnabled = !jobRunning;

    // These texts wait in `look_` until a dialog is opened, so the dialog names the drive as the
    // last refresh knew it.
    look.folderMessage = Localized::format("Choose the folder new files from %@ are copied to.", {known.name});
    look.appMessage = Localized::format("Choose the app to open when %@ is connected.", {known.name});
    look.forgetTitle = Localized::format("Forget %@?", {known.name});
    return look;
}

} // namespace RuleEditorContent

namespace {

constexpr int maxFormWidth = 560;

QCheckBox* stepSwitch(const QString& title) {
    auto* box = new QCheckBox(RulesUi::buttonText(title));
    box->setAccessibleName(title);
    QFont font = box->font();
    font.setWeight(QFont::DemiBold);
    box->setFont(font);
    return box;
}

} // namespace

// Builds the widgets once; afterwards only their contents, visibility and enabled state change.
// The first refresh() must come after the last widget is made, as it touches nearly all of them.
// `controller` is kept by reference and has to outlive the editor. `choosers` may be null, and
// then the choose buttons and Forget Drive do nothing.
RuleEditor::RuleEditor(DriveRulesController& controller, QString id, std::shared_ptr<RuleChoosers> choosers,
                       QWidget* parent)
    : QWidget(parent), controller_(controller), id_(std::move(id)), choosers_(std::move(choosers)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    scroll->setWidget(page);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(20, 20, 20, 20);
    auto* form = new QWidget;
    form->setMaximumWidth(maxFormWidth);
    // Aligned to the top only (an alignment across cuts wrapped captions, see DrivesPage); its
    // maximum width keeps it at the leading edge.
    pageLayout->addWidget(form, 1, Qt::AlignTop);
    auto* stack = new QVBoxLayout(form);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);

    // Header: icon, name, detail, connected or last seen; Run Now and Forget Drive….
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    icon_ = new QLabel;
    icon_->setFixedSize(48, 48);
    header->addWidget(icon_, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    name_ = RulesUi::plainLabel();
    name_->setFont(RulesUi::scaledFont(name_->font(), 1.4, QFont::DemiBold));
    titles->addWidget(name_);
    detail_ = RulesUi::plainLabel();
    detail_->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(detail_);
    chip_ = new Chip(Localized::text("Connected now"), QStringLiteral("bolt.horizontal.fill"), RulesUi::green());
    titles->addWidget(chip_, 0, Qt::AlignLeft);
    lastSeen_ = RulesUi::captionLabel();
    titles->addWidget(lastSeen_);
    header->addLayout(titles, 1);
    auto* actions = new QVBoxLayout;
    actions->setSpacing(6);
    runNow_ = new QPushButton(Localized::text("Run Now"));
    runNow_->setAccessibleName(Localized::text("Run Now"));
    Platform::Symbols::show(runNow_, QStringLiteral("play.fill"));
    connect(runNow_, &QPushButton::clicked, this, [this] { controller_.runNow(id_); });
    actions->addWidget(runNow_, 0, Qt::AlignRight);
    forget_ = new QPushButton(Localized::text("Forget Drive…"));
    forget_->setAccessibleName(Localized::text("Forget Drive…"));
    forget_->setFlat(true);
    connect(forget_, &QPushButton::clicked, this, &RuleEditor::askToForget);
    actions->addWidget(forget_, 0, Qt::AlignRight);
    header->addLayout(actions);
    stack->addLayout(header);

    // Belongs to refreshJob(), which shows it only while the controller holds a job for this
    // drive.
    jobView_ = new JobView(controller_);
    stack->addWidget(jobView_);

    // Mode.
    auto* modeSection = new QVBoxLayout;
    modeSection->setSpacing(6);
    const QString whenConnected = Localized::text("When it’s connected");
    modeSection->addWidget(RulesUi::heading(whenConnected));
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    modes_ = new QButtonGroup(this);
    modes_->setExclusive(true);
    // Button ids count from 0 along allDriveRuleModes. The click handler below and modeButton()
    // translate between id and mode by that position, so the ids must keep following the array's
    // order.
    int index = 0;
    for (const DriveRule::Mode mode : allDriveRuleModes) {
        auto* segment = new QToolButton;
        AccessibleChoice::mark(segment);
        segment->setCheckable(true);
        segment->setText(RulesUi::buttonText(RuleWords::title(mode)));
        segment->setAccessibleName(RuleWords::title(mode));
        segment->setAccessibleDescription(whenConnected);
        modes_->addButton(segment, index++);
        segments->addWidget(segment);
    }
    segments->addStretch(1);
    // idClicked is raised by the user's clicks and not by setChecked(), so refresh() can move the
    // checked segment without writing the rule.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int chosen) {
        const DriveRule::Mode mode = allDriveRuleModes.at(static_cast<std::size_t>(chosen));
        write([mode](DriveRule& rule) { rule.mode = mode; });
    });
    modeSection->addLayout(segments);
    modeCaption_ = RulesUi::captionLabel();
    modeCaption_->setWordWrap(true);
    modeSection->addWidget(modeCaption_);
    stack->addLayout(modeSection);

    // Steps.
    steps_ = new QWidget;
    auto* stepsLayout = new QVBoxLayout(steps_);
    stepsLayout->setContentsMargins(0, 0, 0, 0);
    stepsLayout->setSpacing(12);
    stepsHeading_ = RulesUi::heading(QString());
    stepsLayout->addWidget(stepsHeading_);

    openInFinder_ = new QCheckBox(RulesUi::buttonText(Localized::text("Open in File Manager")));
    openInFinder_->setAccessibleName(Localized::text("Open in File Manager"));
    // toggled, unlike clicked, is also raised when code changes the box. That is why refresh()
    // blocks the signals of this and the other step switches while it sets them.
    connect(openInFinder_, &QCheckBox::toggled, this,
            [this](bool on) { write([on](DriveRule& rule) { rule.openInFinder = on; }); });
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(openInFinder_);
        // The card is kept as a member because it is hidden on its own in `ask` mode, frame
        // included. The other cards come and go with `steps_` as a whole.
        finderCard_ = RulesUi::wrapInCard(content, RulesUi::secondary());
        stepsLayout->addWidget(finderCard_);
    }

    // Copy.
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        copyFiles_ = stepSwitch(Localized::text("Copy new files to a folder"));
        connect(copyFiles_, &QCheckBox::toggled, this,
                [this](bool on) { write([on](DriveRule& rule) { rule.copyFiles = on; }); });
        layout->addWidget(copyFiles_);
        auto* folderRow = new QHBoxLayout;
        auto* folderIcon = new QLabel;
        Platform::Symbols::show(folderIcon, QStringLiteral("folder"), 16, palette().color(QPalette::PlaceholderText));
        folderRow->addWidget(folderIcon);
        folder_ = RulesUi::plainLabel();
        // A long path would otherwise set the minimum width of the row and push the form wider.
        // Ignored lets the label take what space is left, and the tooltip carries the whole text.
        folder_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        folderRow->addWidget(folder_, 1);
        chooseFolder_ = new QPushButton(Localized::text("Choose…"));
        chooseFolder_->setObjectName(QStringLiteral("chooseFolder"));
        chooseFolder_->setAccessibleName(Localized::text("Choose…"));
        chooseFolder_->setAccessibleDescription(Localized::text("Copy new files to a folder"));
        connect(chooseFolder_, &QPushButton::clicked, this, &RuleEditor::chooseFolder);
        folderRow->addWidget(chooseFolder_);
        layout->addLayout(folderRow);
        auto* endingsRow = new QHBoxLayout;
        auto* endingsLabel = RulesUi::plainLabel();
        endingsLabel->setText(Localized::text("Only files ending in"));
        endingsRow->addWidget(endingsLabel);
        endings_ = new QLineEdit;
        endings_->setPlaceholderText(Localized::text("every file"));
        endings_->setAccessibleName(Localized::text("Only files ending in"));
        endingsLabel->setBuddy(endings_);
        endingsRow->addWidget(endings_, 1);
        layout->addLayout(endingsRow);
        auto* note = RulesUi::captionLabel();
        note->setWordWrap(true);
        note->setText(Localized::text("Only files that weren’t copied before, in the drive’s own folders. Hidden files "
                                      "(like .Trash-1000) are skipped. Nothing on the drive is changed or deleted."));
        layout->addWidget(note);
        lastCopy_ = RulesUi::captionLabel();
        lastCopy_->setForegroundRole(QPalette::WindowText);
        lastCopy_->setWordWrap(true);
        layout->addWidget(lastCopy_);
        forgetCopies_ = new QPushButton(Localized::text("Forget Copied Files"));
        forgetCopies_->setAccessibleName(Localized::text("Forget Copied Files"));
        forgetCopies_->setFlat(true);
        forgetCopies_->setToolTip(
            Localized::text("The next copy takes every file again (files already in the folder are still skipped)").toHtmlEscaped());
        // Runs without a question, unlike forgetting the drive: it clears the record of copied
        // files, while the rule stays. refresh() disables the button while a job runs.
        connect(forgetCopies_, &QPushButton::clicked, this, [this] { controller_.forgetCopies(id_); });
        layout->addWidget(forgetCopies_, 0, Qt::AlignLeft);
        stepsLayout->addWidget(RulesUi::wrapInCard(content, RulesUi::accent()));
    }

    // Open an app.
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        openApp_ = stepSwitch(Localized::text("Open an app"));
        connect(openApp_, &QCheckBox::toggled, this,
                [this](bool on) { write([on](DriveRule& rule) { rule.openApp = on; }); });
        layout->addWidget(openApp_);
        auto* row = new QHBoxLayout;
        appIcon_ = new QLabel;
        appIcon_->setFixedSize(20, 20);
        row->addWidget(appIcon_);
        appName_ = RulesUi::plainLabel();
        row->addWidget(appName_, 1);
        chooseApp_ = new QPushButton(Localized::text("Choose…"));
        chooseApp_->setObjectName(QStringLiteral("chooseApp"));
        chooseApp_->setAccessibleName(Localized::text("Choose…"));
        chooseApp_->setAccessibleDescription(Localized::text("Open an app"));
        connect(chooseApp_, &QPushButton::clicked, this, &RuleEditor::chooseApp);
        row->addWidget(chooseApp_);
        layout->addLayout(row);
        stepsLayout->addWidget(RulesUi::wrapInCard(content, RulesUi::accent()));
    }

    // Run a Shortcut.
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        runShortcut_ = stepSwitch(Localized::text("Run a Shortcut"));
        connect(runShortcut_, &QCheckBox::toggled, this,
                [this](bool on) { write([on](DriveRule& rule) { rule.runShortcut = on; }); });
        layout->addWidget(runShortcut_);
        shortcut_ = new QComboBox;
        shortcut_->setEditable(true);
        // Otherwise Enter in the field would add the typed text to the list, which is meant to
        // hold only names found in the folder.
        shortcut_->setInsertPolicy(QComboBox::NoInsert);
        shortcut_->lineEdit()->setPlaceholderText(Localized::text("Shortcut name"));
        shortcut_->setAccessibleName(Localized::text("Shortcut name"));
        shortcut_->lineEdit()->setAccessibleName(Localized::text("Shortcut name"));
        // Stores the name on each keystroke and doesn't check it against the list. The list only
        // helps with typing, so a shortcut can be named before its file exists.
        connect(shortcut_, &QComboBox::editTextChanged, this,
                [this](const QString& text) { write([text](DriveRule& rule) { rule.shortcutName = text; }); });
        layout->addWidget(shortcut_);
        auto* note = RulesUi::captionLabel();
        note->setWordWrap(true);
        // Worked out once, when the editor is made.
        note->setText(RuleEditorContent::shortcutCaption(RuleChoices::shortcutsFolder(), QDir::homePath()));
        layout->addWidget(note);
        stepsLayout->addWidget(RulesUi::wrapInCard(content, RulesUi::accent()));
    }

    // Eject when done.
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        ejectWhenDone_ = stepSwitch(Localized::text("Eject when done"));
        connect(ejectWhenDone_, &QCheckBox::toggled, this,
                [this](bool on) { write([on](DriveRule& rule) { rule.ejectWhenDone = on; }); });
        layout->addWidget(ejectWhenDone_);
        auto* note = RulesUi::captionLabel();
        note->setWordWrap(true);
        note->setText(Localized::text("After the copy and the Shortcut finish, Dockhaven ejects the drive, the same as the "
                                      "Eject button. Never after a copy that failed or stopped."));
        layout->addWidget(note);
        stepsLayout->addWidget(RulesUi::wrapInCard(content, RulesUi::accent()));
    }
    stack->addWidget(steps_);
    stack->addStretch(1);

    // All three signals lead to the same full refresh, so it doesn't matter in which order they
    // come or how many arrive for one change.
    connect(&controller_, &DriveRulesController::bookChanged, this, &RuleEditor::refresh);
    connect(&controller_, &DriveRulesController::mountedChanged, this, &RuleEditor::refresh);
    connect(&controller_, &DriveRulesController::jobsChanged, this, &RuleEditor::refresh);
    refresh();

    // The endings field is filled once; the fill counts as a change, so a stored list that is not
    // in its normal form is written normalised. After that the text stays as typed.
    connect(endings_, &QLineEdit::textChanged, this, &RuleEditor::applyEndings);
    if (const std::optional<KnownVolume> volume = known()) {
        endings_->setText(volume->rule.copyEndings.join(QStringLiteral(", ")));
        // setText() raises no textChanged when the text stays the same, so a stored list that
        // joins to an empty text would never reach applyEndings(). Where the signal did run, this
        // second call finds the endings already stored and write() changes nothing.
        applyEndings(endings_->text());
    }
    loadShortcutNames();
}

// Finds the button by the mode's place in the array, which is the id it was given. Null for a mode
// that isn't in the array.
QAbstractButton* RuleEditor::modeButton(DriveRule::Mode mode) const {
    for (std::size_t i = 0; i < allDriveRuleModes.size(); ++i) {
        if (allDriveRuleModes.at(i) == mode) {
            return modes_->button(static_cast<int>(i));
        }
    }
    return nullptr;
}

// Asks the book on each call and keeps no copy, so callers work with the rule as it is now. None
// once the drive is no longer in the book.
std::optional<KnownVolume> RuleEditor::known() const { return controller_.book().volume(id_); }

// The one way from the form into the stored rule. Each change starts from the current rule and
// touches only its own fields, so a change made elsewhere in the meantime is kept. If the drive is
// gone from the book, the change is dropped.
void RuleEditor::write(const std::function<void(DriveRule&)>& change) {
    const std::optional<KnownVolume> volume = known();
    if (!volume) {
        return;
    }
    DriveRule rule = volume->rule;
    change(rule);
    // An unchanged rule isn't handed on. This stops a round of write, signal, refresh and write,
    // and spares the controller calls that would alter nothing.
    if (rule != volume->rule) {
        controller_.setRule(rule, id_);
    }
}

// Parses the whole text after each keystroke, so "jp" on the way to "jpg" is stored for a moment.
// The field isn't rewritten from the result, which would pull a comma or space away while the user
// types.
void RuleEditor::applyEndings(const QString& text) {
    const QStringList endings = DriveRule::endings(text);
    write([&endings](DriveRule& rule) { rule.copyEndings = endings; });
}

// Brings every widget but the endings field in line with the book, the mounted drives and the
// jobs. It can run at any time, also while a dialog of this editor is open, and must not cause a
// write: setters whose signals are connected to one are blocked here.
void RuleEditor::refresh() {
    const std::optional<KnownVolume> volume = known();
    if (!volume) {
        // The book dropped the drive; the page replaces this editor.
        setEnabled(false);
        return;
    }
    // Undoes the branch above in case the drive is back in the book while this editor still
    // exists.
    setEnabled(true);
    const auto mounted = controller_.mounted().constFind(id_);
    // The iterator is compared with the end from another call to mounted(), so both calls have to
    // give the same container. The volume is then copied out, and the rest of the refresh doesn't
    // depend on the iterator.
    const std::optional<MountedVolume> connected =
        mounted == controller_.mounted().constEnd() ? std::nullopt : std::optional<MountedVolume>(*mounted);
    // Replaced as a whole, so the dialogs opened later find texts that match what is on screen.
    look_ = RuleEditorContent::look(*volume, connected, controller_.hasRunningJob(id_), QDir::homePath());

    RulesUi::showVolumeIcon(icon_, volume->kind, connected ? std::optional<QString>(connected->mountPath) : std::nullopt,
                            48, connected.has_value());
    name_->setText(look_.name);
    detail_->setText(look_.detailLine);
    chip_->setVisible(look_.connected);
    lastSeen_->setVisible(!look_.connected);
    lastSeen_->setText(look_.lastConnected);
    runNow_->setEnabled(look_.runNowEnabled);
    runNow_->setToolTip(look_.runNowHelp.toHtmlEscaped());
    runNow_->setAccessibleDescription(look_.runNowHelp);
    forget_->setEnabled(look_.forgetEnabled);

    // The group is exclusive, so checking one segment unchecks the one before.
    if (QAbstractButton* segment = modes_->button(look_.modeIndex); segment && !segment->isChecked()) {
        segment->setChecked(true);
    }
    modeCaption_->setText(look_.modeCaption);

    steps_->setVisible(look_.showsSteps);
    stepsHeading_->setText(look_.stepsHeading);
    finderCard_->setVisible(look_.showsOpenInFinder);
    const auto showChecked = [](QCheckBox* box, bool on) {
        // Without the blocker, setChecked() would raise toggled and run write() in the middle of
        // the refresh, before the later boxes show the new rule.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    };
    showChecked(openInFinder_, look_.openInFinder);
    showChecked(copyFiles_, look_.copyFiles);
    showChecked(openApp_, look_.openApp);
    showChecked(runShortcut_, look_.runShortcut);
    showChecked(ejectWhenDone_, look_.ejectWhenDone);

    folder_->setText(look_.folderText);
    folder_->setForegroundRole(look_.folderChosen ? QPalette::WindowText : QPalette::PlaceholderText);
    folder_->setToolTip(look_.folderChosen ? look_.folderText.toHtmlEscaped() : QString());
    appName_->setText(look_.appName);
    appName_->setForegroundRole(look_.appChosen ? QPalette::WindowText : QPalette::PlaceholderText);
    // Reading the path is fine here because appChosen is only true when the rule has one. An empty
    // string stands for no app.
    checkAppIcon(look_.appChosen ? *volume->rule.appPath : QString());
    // Typing comes back here by way of write() and the book's signal with the same text. Setting
    // it again would move the cursor to the end after each keystroke, so only a differing name is
    // put in, and without raising editTextChanged.
    if (shortcut_->currentText() != look_.shortcutName) {
        const QSignalBlocker quiet(shortcut_);
        shortcut_->setEditText(look_.shortcutName);
    }
    lastCopy_->setVisible(!look_.lastCopy.isEmpty());
    lastCopy_->setText(look_.lastCopy);
    forgetCopies_->setEnabled(look_.forgetCopiesEnabled);
    refreshJob();
}

// Shows the drive's job, if there is one. The view is filled before it becomes visible, so it
// doesn't appear with an earlier job's contents.
void RuleEditor::refreshJob() {
    const auto job = controller_.jobs().constFind(id_);
    if (job == controller_.jobs().constEnd()) {
        jobView_->setVisible(false);
        return;
    }
    jobView_->showJob(*job);
    jobView_->setVisible(true);
}

// Shows the app's icon in two stages: a placeholder symbol at once, the real icon when a worker
// has found the file. If the file is missing or has no icon, the placeholder stays.
void RuleEditor::checkAppIcon(const QString& path) {
    // Refreshes come often, for instance with each change of a job, so an unchanged path must not
    // start another check or make the icon flicker.
    if (path == iconPath_) {
        return;
    }
    iconPath_ = path;
    Platform::Symbols::show(appIcon_, QStringLiteral("app.dashed"), 20, palette().color(QPalette::PlaceholderText));
    if (path.isEmpty()) {
        return;
    }
    // Whether the app is still there is a question for the file system, asked off this thread.
    Platform::Async::run(
        this, [path] { return QFileInfo::exists(path); },
        [this, path](bool exists) {
            // Answers can come late. If app A is replaced by B before A's check is done, A's
            // answer arrives with a path that differs from `iconPath_` and is dropped, leaving the
            // label to B.
            if (!exists || path != iconPath_) {
                return;
            }
            // A desktop entry is shown with the icon of the app it describes; any other path gets
            // the icon of the file itself.
            const QIcon icon = path.endsWith(QStringLiteral(".desktop")) ? Platform::DesktopIcons::forApp(path)
                                                                         : Platform::DesktopIcons::forFile(path);
            if (!icon.isNull()) {
                appIcon_->setPixmap(icon.pixmap(20, 20));
                // The label now holds a pixmap in place of the symbol, so the symbol's property is
                // emptied with it.
                appIcon_->setProperty(Platform::Symbols::property, QString());
            }
        });
}

// Reads the folder on a worker and fills the suggestions afterwards. It runs once, from the
// constructor, so a shortcut added later isn't in the list until an editor is made anew, though
// its name can still be typed.
void RuleEditor::loadShortcutNames() {
    Platform::Async::run(
        this, [] { return RuleChoices::shortcutNames(RuleChoices::shortcutsFolder()); },
        [this](const QStringList& names) {
            // clear() empties the edit field and addItems() puts the first name into it.
            // Unblocked, both would be written to the rule as the user's choice.
            const QSignalBlocker quiet(shortcut_);
            // Read when the names arrive and not when the search starts, so what was typed in
            // between is kept.
            const QString typed = shortcut_->currentText();
            shortcut_->clear();
            shortcut_->addItems(names);
            shortcut_->setEditText(typed);
        });
}

// The drive is looked up first only to avoid a dialog for one that is gone. That copy isn't used
// for the change: the dialog runs its own event loop, in which the rule may change, and write()
// reads it anew.
void RuleEditor::chooseFolder() {
    const std::optional<KnownVolume> volume = known();
    if (!volume || !choosers_) {
        return;
    }
    const std::optional<QString> path = choosers_->chooseFolder(this, Localized::text("Choose"), look_.folderMessage);
    if (!path || path->isEmpty()) {
        return;
    }
    write([&path](DriveRule& rule) {
        rule.copyTo = *path;
        // Picking a folder also switches the copy on, in the same write, so the rule is never
        // stored with only one of the two changed. A cancel leaves both as they were.
        rule.copyFiles = true;
    });
}

// Works like chooseFolder(): a cancel or an empty path changes nothing, and the rule is read again
// after the dialog.
void RuleEditor::chooseApp() {
    const std::optional<KnownVolume> volume = known();
    if (!volume || !choosers_) {
        return;
    }
    const std::optional<QString> path = choosers_->chooseApp(this, Localized::text("Choose"), look_.appMessage);
    if (!path || path->isEmpty()) {
        return;
    }
    write([&path](DriveRule& rule) {
        rule.appPath = *path;
        // Choosing an app switches its step on as well, as one change of the rule.
        rule.openApp = true;
    });
}

// Asks before the drive's rule and copy record are dropped. Without choosers there is no one to
// ask, so nothing is forgotten.
void RuleEditor::askToForget() {
    // The button is disabled during a job, but the state is asked again here so that the rule
    // doesn't rest on the button alone.
    if (!known() || !choosers_ || controller_.hasRunningJob(id_)) {
        return;
    }
    const bool forget = choosers_->confirmForget(
        this, look_.forgetTitle,
        Localized::text("Its rule and the list of files already copied from it are removed. Nothing on the drive or in "
                        "your folders changes. It shows up again the next time it’s connected."),
        Localized::text("Cancel"), Localized::text("Forget Drive"));
    // The job may have started while the question was open.
    if (forget && !controller_.hasRunningJob(id_)) {
        controller_.forget(id_);
    }
}
