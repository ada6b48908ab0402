/*
 * Works out what a drive's card shows and builds the widgets for it, in two separate steps.
 * driveCardLook turns the drive, its display state and its note into a plain description without
 * touching a widget, and rebuild makes the widgets from that description alone. A change in the
 * model reaches refresh, which rebuilds only when the description differs from the one on screen.
 * A press goes through a queued call to trigger, which works the description out afresh and acts
 * only if the action is still in it. Actions that ask first run a modal alert, so the card, the
 * model and the drive are checked again before anything is done.
 */
#include "DockhavenApp/Views/DriveCard.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Views/HolderRow.h"
#include "DockhavenApp/Views/ViewText.h"
#include "DockhavenApp/Views/WindowOpening.h"
#include "DockhavenApp/Words/DisplayWords.h"
#include "DockhavenApp/Words/Localized.h"
#include "DockhavenKit/Holders/HolderPolicy.h"
#include "Platform/Defaults/Defaults.h"
#include "Platform/Desktop/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// The switch has no default, so a compiler can warn when an enumerator is added without a word
// here. A value outside the enumerators falls through to a null string.
QString toString(CardAction action) {
    switch (action) {
    case CardAction::eject:
        return QStringLiteral("eject");
    case CardAction::quitAndEject:
        return QStringLiteral("quitAndEject");
    case CardAction::tryAgain:
        return QStringLiteral("tryAgain");
    case CardAction::forceEject:
        return QStringLiteral("forceEject");
    case CardAction::checkAgain:
        return QStringLiteral("checkAgain");
    case CardAction::waitForBackup:
        return QStringLiteral("waitForBackup");
    case CardAction::stopBackup:
        return QStringLiteral("stopBackup");
    case CardAction::stopWaiting:
        return QStringLiteral("stopWaiting");
    case CardAction::showAllHolders:
        return QStringLiteral("showAllHolders");
    }
    return {};
}

// The holders a state names, in the state's own order and never shortened. The card may show fewer
// rows than this, but the alerts and the quit request work on this whole list. States other than
// the three tested here give an empty list.
QList<Holder> listedHolders(const DriveDisplay& display) {
    if (const auto* inUse = std::get_if<DriveDisplay::InUse>(&display.value)) {
        return inUse->holders;
    }
    // This state has one optional holder; wrapping it in a list of one or none lets callers treat
    // the three states alike.
    if (const auto* held = std::get_if<DriveDisplay::HeldByMacOS>(&display.value)) {
        return held->holder ? QList<Holder>{*held->holder} : QList<Holder>{};
    }
    if (const auto* waiting = std::get_if<DriveDisplay::WaitingOnApps>(&display.value)) {
        return waiting->holders;
    }
    return {};
}

// Rounds a fraction to a whole percent: 0.426 gives 43, 1.2 gives 100 and -0.5 gives 0. Rounding
// up means 0.996 already reads as 100. NaN and the infinities are turned away first, because clamp
// would let NaN through and converting NaN to an integer is undefined. Without a number the caller
// shows a sentence that has no percentage.
std::optional<std::int64_t> backupPercent(const std::optional<double>& progress) {
    if (!progress || !std::isfinite(*progress)) {
        return std::nullopt;
    }
    // The tool's fraction runs from 0 to 1; anything outside is held to it.
    return static_cast<std::int64_t>(std::round(std::clamp(*progress, 0.0, 1.0) * 100.0));
}

namespace {

QString kindSymbol(VolumeKind kind) {
    switch (kind) {
    case VolumeKind::externalDrive:
        return QStringLiteral("externaldrive.fill");
    case VolumeKind::memoryCard:
        return QStringLiteral("sdcard.fill");
    case VolumeKind::diskImage:
        return QStringLiteral("opticaldiscdrive.fill");
    case VolumeKind::networkShare:
        return QStringLiteral("server.rack");
    case VolumeKind::optical:
        return QStringLiteral("opticaldisc.fill");
    }
    // Reached only by a value outside the enumerators, which then looks like an external drive.
    return QStringLiteral("externaldrive.fill");
}

CardLine summaryLine(const ScanSummary& summary) {
    return {DisplayWords::scanSummaryWords(summary.checked, summary.hidden), false, true};
}

CardControl tryAgain(const QString& name) {
    return {CardAction::tryAgain, Localized::text("Try Again"), QStringLiteral("arrow.clockwise"),
            Localized::format("Try ejecting %@ again", {name}), QString(), false};
}

// True as soon as one holder can be ended, or can be quit and also be asked. Ending needs no
// canAsk, while quitting does: an empty canAsk counts as a no, and it is tested before the call.
// An empty list gives false.
bool canQuitOrEnd(const QList<Holder>& holders, std::uint32_t currentUID, const CanAsk& canAsk) {
    for (const Holder& holder : holders) {
        const QList<HolderAction> actions = HolderPolicy::actions(holder, currentUID);
        if (actions.contains(HolderAction::endProcess)) {
            return true;
        }
        if (actions.contains(HolderAction::quitApp) && canAsk && canAsk(holder)) {
            return true;
        }
    }
    return false;
}

// Fills the rows with the first holders up to the limit for the card's size. Only a compact card
// gets a link for the remainder: three holders past the compact limit give "3 more…". The count is
// made a 64-bit integer to match the %lld in the text.
void holderList(DriveCardLook& look, const QList<Holder>& holders, bool compact) {
    const qsizetype limit = compact ? compactRowLimit : fullRowLimit;
    look.rows = holders.mid(0, std::min(limit, holders.size()));
    if (compact && holders.size() > compactRowLimit) {
        const QString title = Localized::format("%lld more…", {std::int64_t{holders.size() - compactRowLimit}});
        look.moreLink = CardControl{CardAction::showAllHolders, title, QString(), title, QString(), false};
    }
}

} // namespace

// Depends only on its arguments and makes no widgets, so refresh can compare two results and
// trigger can ask again what is on offer. The order in which lines and buttons are appended is the
// order in which the card shows them. The state is used for its note alone; what the drive is
// doing comes from the display.
DriveCardLook driveCardLook(const Drive& drive, const DriveDisplay& display, const std::optional<DriveState>& state,
                            bool compact, std::uint32_t currentUID, const CanAsk& canAsk) {
    DriveCardLook look;
    look.tint = displayTint(display);
    look.chip = statusChip(display);
    look.name = drive.displayName();
    look.accessibleName = Localized::format("%@, %@", {look.name, look.chip.text});
    look.kindSymbol = kindSymbol(drive.kind());
    look.symbolBox = compact ? 34 : 40;
    look.symbolSize = compact ? 18 : 22;
    look.subtitle = DisplayWords::title(drive.kind()) + QStringLiteral(" · ") + DisplayWords::sizeAndFree(drive);
    // Kept whole beside the possibly shortened rows, since trigger hands this list to the alerts
    // and to the model. Holders behind the "more" link are therefore included.
    look.listed = listedHolders(display);
    if (state && state->note) {
        look.note = state->note;
    }

    // Set by the states in which something holds the drive. Their common buttons and menu are
    // added after the switch, so that the three cases need not repeat them.
    bool offersQuitMenu = false;
    switch (display.which()) {
    // A busy card has no eject button and no menu, so a late press for either is refused by
    // trigger. Waiting for a backup is the one activity that gets a button, to call the wait off.
    case DriveDisplay::Case::busy: {
        look.spinner = true;
        if (std::get<DriveDisplay::BusyWith>(display.value).activity == Busy::waitingForBackup) {
            look.buttons.append({CardAction::stopWaiting, Localized::text("Stop Waiting"), QString(),
                                 Localized::text("Stop Waiting"), QString(), false});
        }
        break;
    }
    case DriveDisplay::Case::inUse: {
        const auto& inUse = std::get<DriveDisplay::InUse>(display.value);
        holderList(look, inUse.holders, compact);
        if (!compact) {
            look.lines.append(summaryLine(inUse.summary));
        }
        offersQuitMenu = true;
        break;
    }
    // Tries the most specific explanation first: a named holder, then the kernel holds, then a
    // general text. A named holder wins even if kernel holds are present too. Each hold adds an
    // explanation and its advice, so two holds give four lines.
    case DriveDisplay::Case::heldByMacOS: {
        const auto& held = std::get<DriveDisplay::HeldByMacOS>(display.value);
        if (held.holder) {
            holderList(look, {*held.holder}, compact);
        } else if (!held.kernelHolds.isEmpty()) {
            for (const KernelHold& hold : held.kernelHolds) {
                look.lines.append({DisplayWords::explanation(hold), true, false});
                look.lines.append({DisplayWords::advice(hold), true, true});
            }
        } else {
            look.lines.append({Localized::text("A system service is still using this drive. Dockhaven can’t look "
                                 "inside the system’s own background services (file indexers, "
                                 "thumbnailers and others run as the system), and the system didn’t "
                                 "say which one it is."),
                               true, false});
            look.lines.append(
                {Localized::text("They usually let go within a few seconds. Try again in a moment."), true, true});
        }
        if (!compact) {
            look.lines.append(summaryLine(held.summary));
        }
        offersQuitMenu = true;
        break;
    }
    // The apps are named in the sentence and get no rows. They are still in the listed holders, so
    // Quit and Eject can be offered for them again.
    case DriveDisplay::Case::waitingOnApps: {
        const auto& waiting = std::get<DriveDisplay::WaitingOnApps>(display.value);
        look.lines.append({Localized::format("%@ didn’t quit yet. It’s probably asking whether to save: Dockhaven "
                                             "brought it to the front. Answer it, then eject again.",
                                             {DisplayWords::holderNames(waiting.holders)}),
                           true, false});
        offersQuitMenu = true;
        break;
    }
    case DriveDisplay::Case::backup: {
        const auto& backup = std::get<DriveDisplay::Backup>(display.value);
        // The condition tests whether there is a number, not whether it is above zero, so a backup
        // that has just begun shows "0% done".
        if (const std::optional<std::int64_t> percent = backupPercent(backup.status.progress)) {
            look.lines.append(
                {Localized::format("Time Machine is backing up to this drive (%lld% done).", {*percent}), true, false});
        } else {
            look.lines.append({Localized::text("Time Machine is backing up to this drive."), true, false});
        }
        look.lines.append({Localized::text("Wait for the backup to finish, or stop it."), true, true});
        look.buttons.append({CardAction::waitForBackup, Localized::text("Wait, Then Eject"), QString(),
                             Localized::text("Wait, Then Eject"), QString(), true});
        look.buttons.append({CardAction::stopBackup, Localized::text("Stop Backup…"), QString(),
                             Localized::text("Stop Backup…"), QString(), false});
        break;
    }
    case DriveDisplay::Case::failed: {
        const auto& failed = std::get<DriveDisplay::Failed>(display.value);
        const QString reason = DisplayWords::failureReason(failed.status, failed.message);
        look.lines.append({Localized::format("The system refused to eject it (%@).", {reason}), true, false});
        // The system's own message is added only when it says more than the reason above it.
        // simplified() trims the ends and folds runs of white space, so a message such as "Disk
        // busy" with a line break at its end is not repeated under the reason "Disk busy".
        if (failed.message && !failed.message->isEmpty() && failed.message->simplified() != reason) {
            look.lines.append({*failed.message, false, true});
        }
        look.buttons.append(tryAgain(look.name));
        break;
    }
    case DriveDisplay::Case::ready:
        look.buttons.append({CardAction::eject, Localized::text("Eject"), QStringLiteral("eject.fill"),
                             Localized::format("Eject %@", {look.name}), QString(), true});
        break;
    }

    if (offersQuitMenu) {
        // One holder that can be quit or ended is enough: with three holders of which one
        // qualifies, the button is there. When macOS holds the drive and no holder is named, the
        // list is empty and only Try Again is added.
        if (!look.listed.isEmpty() && canQuitOrEnd(look.listed, currentUID, canAsk)) {
            look.buttons.append({CardAction::quitAndEject, Localized::text("Quit and Eject"), QStringLiteral("eject.fill"),
                                 Localized::text("Quit and Eject"),
                                 Localized::text("Ask these apps to quit (they can ask you to save), then eject."), true});
        }
        look.buttons.append(tryAgain(look.name));
    }
    // A failed drive gets the same menu but not the block above, because its own case has already
    // added Try Again and going through both would show it twice.
    if (offersQuitMenu || display.which() == DriveDisplay::Case::failed) {
        look.menu = {{CardAction::forceEject, Localized::text("Force Eject…"), QString(),
                      Localized::text("Force Eject…"), QString(), false},
                     {CardAction::checkAgain, Localized::text("Check Again"), QString(), Localized::text("Check Again"),
                      QString(), false}};
        look.menuName = Localized::format("More for %@", {look.name});
    }
    return look;
}

namespace {

// The drive's kind symbol in white on a square of the accent colour's gradient.
class KindSquare final : public QWidget {
public:
    KindSquare(const QString& symbol, int box, int size) : m_symbol(symbol), m_size(size) {
        setFixedSize(box, box);
        setProperty(Platform::Symbols::property, symbol);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The accent is looked up at each paint and not stored, so a repaint after the desktop's
        // highlight colour changes uses the new one.
        const QColor accent = tintColor(Tint::accent);
        QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
        gradient.setColorAt(0, accent.lighter(125));
        gradient.setColorAt(1, accent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        // The pixmap is requested for the screen's pixel ratio to stay sharp, while the position
        // is in logical pixels: a box of 40 with a symbol of 22 starts at (40 - 22) / 2 = 9, and a
        // compact 34 with 18 starts at 8.
        const QPixmap symbol = Platform::Symbols::pixmap(m_symbol, m_size, Qt::white, devicePixelRatioF());
        painter.drawPixmap((width() - m_size) / 2, (height() - m_size) / 2, symbol);
    }

private:
    QString m_symbol;
    int m_size;
};

// Looks in the three places a look can hold a control: the buttons, the menu and the "more" link.
// A new place for controls has to be added here too, or trigger will ignore presses that come from
// it.
bool offers(const DriveCardLook& look, CardAction action) {
    const auto has = [action](const QList<CardControl>& controls) {
        return std::any_of(controls.begin(), controls.end(), [action](const CardControl& c) { return c.action == action; });
    };
    return has(look.buttons) || has(look.menu) || (look.moreLink && look.moreLink->action == action);
}

} // namespace

// The green passed to the base lasts only until refresh, called last, sets the tint of the real
// state and builds the first content. The model may be null; then nothing is connected and the
// card shows its drive as ready. Both connections end when the card is destroyed.
DriveCard::DriveCard(const CardServices& services, const Drive& drive, bool compact, QWidget* parent)
    : Card(tintColor(Tint::green), parent), m_services(services), m_drive(drive), m_compact(compact) {
    if (AppModel* model = m_services.model) {
        connect(model, &AppModel::statesChanged, this, &DriveCard::refresh);
        connect(model, &AppModel::drivesChanged, this, &DriveCard::refresh);
    }
    refresh();
}

// Finds the drive by its id in the model's list, because m_drive is a copy that may be out of
// date. The result is empty both when there is no model and when the drive is no longer listed, so
// callers treat the two alike.
std::optional<Drive> DriveCard::current() const {
    const AppModel* model = m_services.model;
    if (model == nullptr) {
        return std::nullopt;
    }
    for (const Drive& listed : model->drives()) {
        if (listed.id == m_drive.id) {
            return listed;
        }
    }
    return std::nullopt;
}

DriveDisplay DriveCard::display() const {
    const AppModel* model = m_services.model;
    return model != nullptr ? model->display(m_drive.id) : DriveDisplay::ready();
}

// Gives alerts the top-level window the card sits in; for a card without a parent that is the card
// itself.
QWidget* DriveCard::alertParent() const {
    return QWidget::window();
}

// Runs on both model signals, whichever drive they concern, so it must cost little when this drive
// has not changed.
void DriveCard::refresh() {
    const AppModel* model = m_services.model;
    if (model == nullptr) {
        // Without a model there is nothing new to show, so the card is built once and later calls
        // leave it alone.
        if (!m_built) {
            m_look = driveCardLook(m_drive, DriveDisplay::ready(), std::nullopt, m_compact, m_services.currentUID,
                                   m_services.canAsk());
            rebuild();
        }
        return;
    }
    // A drive the model no longer lists keeps its last look until whoever shows it drops it.
    if (const std::optional<Drive> listed = current()) {
        m_drive = *listed;
    } else if (m_built) {
        return;
    }
    // Reached for a listed drive, and also for the first build of one the model does not list. In
    // that second case the copy given to the constructor is shown, so a card is never left without
    // content.
    DriveCardLook look = driveCardLook(m_drive, display(), model->state(m_drive.id), m_compact, m_services.currentUID,
                                       m_services.canAsk());
    // Rebuilding replaces the buttons and closes an open menu, so an equal look must stop here;
    // otherwise a change to another drive would shut this card's menu under the pointer.
    if (m_built && look == m_look) {
        return;
    }
    // Stored before rebuild, which takes no arguments and reads everything from m_look.
    m_look = std::move(look);
    rebuild();
}

// Replaces the whole content instead of updating single widgets. All of it sits in one child
// widget, so dropping the old look is one removal and no part of it can linger in the new one.
void DriveCard::rebuild() {
    m_built = true;
    setTint(tintColor(m_look.tint));
    setAccessibleName(m_look.accessibleName);
    if (m_content != nullptr) {
        // Nothing of the old content is on the stack: controls reach the card through queued
        // calls. An open menu of it is closed first.
        if (m_menu != nullptr) {
            m_menu->hide();
        }
        // Hidden at once because deleteLater destroys it only when control is back in the event
        // loop; until then it would still be a visible child of the card beside its replacement.
        m_content->hide();
        rows()->removeWidget(m_content);
        m_content->deleteLater();
        // The menu is owned by a button inside the old content and goes with it. The pointer is
        // cleared here because the new look may have no menu, and the next rebuild would then use
        // a deleted one.
        m_menu = nullptr;
    }
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new KindSquare(m_look.kindSymbol, m_look.symbolBox, m_look.symbolSize), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new OneLineLabel(m_look.name);
    name->setFont(TextStyle::headline());
    name->setObjectName(QStringLiteral("name"));
    name->setAccessibleName(m_look.name);
    names->addWidget(name);
    auto* subtitle = new OneLineLabel(m_look.subtitle);
    subtitle->setFont(TextStyle::caption());
    ViewText::setShade(subtitle, ViewText::Shade::secondary);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setAccessibleName(m_look.subtitle);
    names->addWidget(subtitle);
    // The name and the subtitle take the room the chip leaves, cut where they do not fit: the
    // chip's word is short and shown whole wherever the card has room for it.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    header->addLayout(names, 1);
    header->addSpacing(6);
    auto* chip = new Chip(m_look.chip);
    chip->setObjectName(QStringLiteral("status"));
    header->addWidget(chip, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Status rows.
    if (!m_look.rows.isEmpty()) {
        auto* holders = new QVBoxLayout;
        holders->setSpacing(8);
        for (const Holder& holder : m_look.rows) {
            holders->addWidget(new HolderRow(m_services, holder, m_compact));
        }
        if (m_look.moreLink) {
            auto* more = new QPushButton(Alerts::mnemonicSafe(m_look.moreLink->title));
            more->setFlat(true);
            more->setFont(TextStyle::caption());
            more->setAccessibleName(m_look.moreLink->accessibleName);
            more->setCursor(Qt::PointingHandCursor);
            connect(more, &QPushButton::clicked, this, [this] {
                // Queued so that the button's click handling has returned before the action runs:
                // the action can change the model, and that can rebuild the card and drop this
                // very button. The call is bound to the card, so Qt discards it if the card is
                // destroyed first.
                QMetaObject::invokeMethod(this, [this] { trigger(CardAction::showAllHolders); }, Qt::QueuedConnection);
            });
            holders->addWidget(more, 0, Qt::AlignLeading);
        }
        column->addLayout(holders);
    }
    for (const CardLine& line : m_look.lines) {
        auto* label = ViewText::label(line.text, line.callout ? TextStyle::callout() : TextStyle::caption(),
                                      line.secondary ? ViewText::Shade::secondary : ViewText::Shade::primary, true);
        label->setObjectName(QStringLiteral("line"));
        column->addWidget(label);
    }

    // Note.
    if (m_look.note) {
        auto* noteRow = new QHBoxLayout;
        noteRow->setSpacing(6);
        auto* info = new QLabel;
        const QFont callout = TextStyle::callout();
        // The symbol is as high as one line of the note's font, so at the top of the row it lines
        // up with the first line of a note that wraps.
        Platform::Symbols::show(info, QStringLiteral("info.circle"), QFontMetrics(callout).height(),
                                palette().color(QPalette::PlaceholderText));
        noteRow->addWidget(info, 0, Qt::AlignTop);
        auto* note = ViewText::label(*m_look.note, callout, ViewText::Shade::secondary, true);
        note->setObjectName(QStringLiteral("note"));
        noteRow->addWidget(note, 1);
        column->addLayout(noteRow);
    }

    // Actions.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // A default-constructed QFont is the application's font, which the full-size card uses
    // unchanged.
    const QFont controlFont = m_compact ? TextStyle::callout() : QFont();
    if (m_look.spinner) {
        auto* spinner = new QProgressBar;
        // A range from 0 to 0 makes the progress bar show a moving busy indicator, with no
        // percentage. It has no visible text, so it takes the chip's text as its accessible name.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(48, 10);
        spinner->setAccessibleName(m_look.chip.text);
        spinner->setObjectName(QStringLiteral("spinner"));
        actions->addWidget(spinner, 0, Qt::AlignVCenter);
    }
    for (const CardControl& control : m_look.buttons) {
        // Qt reads an ampersand in a button's text as a shortcut mark, hence mnemonicSafe for the
        // title. The accessible name is passed on as it is.
        auto* button = new QPushButton(Alerts::mnemonicSafe(control.title));
        button->setFont(controlFont);
        button->setAccessibleName(control.accessibleName);
        if (!control.symbol.isEmpty()) {
            Platform::Symbols::show(button, control.symbol);
        }
        if (!control.toolTip.isEmpty()) {
            button->setToolTip(control.toolTip);
        }
        if (control.prominent) {
            button->setProperty("prominent", true);
            // Works on a copy of the palette, which takes effect only through setPalette. The
            // accent follows the desktop's highlight colour, so the text takes the palette's
            // highlighted text colour, the one meant to be read on it.
            QPalette palette = button->palette();
            palette.setColor(QPalette::Button, tintColor(Tint::accent));
            palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
            button->setPalette(palette);
        }
        // Copied by value for the handler. The loop variable refers into m_look, which the next
        // refresh replaces, so a captured reference would dangle by the time of a click.
        const CardAction action = control.action;
        connect(button, &QPushButton::clicked, this, [this, action] {
            QMetaObject::invokeMethod(this, [this, action] { trigger(action); }, Qt::QueuedConnection);
        });
        actions->addWidget(button);
    }
    if (!m_look.menu.isEmpty()) {
        auto* more = new QToolButton;
        Platform::Symbols::show(more, QStringLiteral("ellipsis.circle"));
        more->setAccessibleName(m_look.menuName);
        more->setAutoRaise(true);
        more->setPopupMode(QToolButton::InstantPopup);
        more->setObjectName(QStringLiteral("more"));
        // Owned by the tool button, since setMenu does not take ownership. It therefore goes away
        // with the content that holds the button.
        m_menu = new QMenu(more);
        for (const CardControl& item : m_look.menu) {
            QAction* entry = m_menu->addAction(Alerts::mnemonicSafe(item.title));
            const CardAction action = item.action;
            connect(entry, &QAction::triggered, this, [this, action] {
                QMetaObject::invokeMethod(this, [this, action] { trigger(action); }, Qt::QueuedConnection);
            });
        }
        more->setMenu(m_menu);
        actions->addWidget(more);
    }
    // Takes up the spare width, so the controls stay together at the leading edge.
    actions->addStretch(1);
    column->addLayout(actions);

    // The content was made without a parent; adding it to the card's layout makes the card its
    // parent and owner.
    rows()->addWidget(m_content);
}

// Carries out one action, called from the event loop. Nothing happens when the model is gone, an
// alert of this card is open, the drive is no longer listed or the action is not on offer at this
// moment.
void DriveCard::trigger(CardAction action) {
    // Copies: an alert's modal loop may end this card, and with it its members.
    const QPointer<AppModel> model = m_services.model;
    const std::shared_ptr<AlertPresenter> alerts = m_services.alerts;
    const std::uint32_t uid = m_services.currentUID;
    const CanAsk canAsk = m_services.canAsk();
    // A modal alert keeps the event loop running, so a second queued press can arrive here while
    // the first waits for its answer. m_asking turns it away, so alerts of one card do not stack.
    if (model == nullptr || m_asking) {
        return;
    }
    const std::optional<Drive> drive = current();
    if (!drive) {
        return;
    }
    // Only what the card offers now: a press that arrives after the drive moved on (a second
    // click on Eject once the eject runs) does nothing.
    const DriveCardLook now = driveCardLook(*drive, model->display(drive->id), model->state(drive->id), m_compact, uid,
                                            canAsk);
    if (!offers(now, action)) {
        return;
    }

    const QPointer<DriveCard> self(this);
    // Shows the alert; after it the drive as the model lists it then, or none when the card,
    // the model or the drive went meanwhile.
    const auto ask = [&](const AlertDescription& look, AlertAnswer& answer) -> std::optional<Drive> {
        if (!alerts) {
            return std::nullopt;
        }
        m_asking = true;
        answer = alerts->present(look, alertParent());
        // Comes before any use of a member: the card may have been destroyed during the alert, and
        // even clearing m_asking would then write to freed memory. The guard is a local variable,
        // so it can still be read at that point.
        if (self == nullptr) {
            return std::nullopt;
        }
        m_asking = false;
        if (model == nullptr) {
            return std::nullopt;
        }
        return current();
    };

    switch (action) {
    case CardAction::eject:
    case CardAction::tryAgain:
        // Eject and Try Again make the same request. Force Eject differs from it only in passing
        // true for the first flag.
        model->eject(*drive, false, false);
        break;
    case CardAction::quitAndEject: {
        // The holders in the alert are the ones later passed to the model, so the request covers
        // what the user was shown and not apps that began using the drive meanwhile. The drive
        // itself is taken fresh after the alert.
        const AlertDescription look = Alerts::quitAndEject(*drive, now.listed, uid, canAsk);
        AlertAnswer answer;
        const std::optional<Drive> after = ask(look, answer);
        if (!after) {
            return;
        }
        // No value means do not go ahead. The test is on the optional and not on the set inside
        // it, so an answer that allows an empty set still starts the quit and eject.
        if (const std::optional<QSet<std::int32_t>> allowed = Alerts::quitAndEjectAllowed(look, answer)) {
            model->quitAndEject(*after, now.listed, *allowed);
        }
        break;
    }
    case CardAction::forceEject: {
        AlertAnswer answer;
        const std::optional<Drive> after = ask(Alerts::forceEject(*drive, now.listed), answer);
        // The drive is tested before the answer, because with no alert presenter or with the card
        // gone there is no drive to act on, whatever the answer holds.
        if (after && Alerts::forceEjectChosen(answer)) {
            model->eject(*after, true, false);
        }
        break;
    }
    case CardAction::checkAgain:
        model->check(*drive);
        break;
    case CardAction::waitForBackup:
        model->waitForBackup(*drive);
        break;
    case CardAction::stopBackup: {
        AlertAnswer answer;
        const std::optional<Drive> after = ask(Alerts::stopBackup(*drive), answer);
        if (after && Alerts::stopBackupChosen(answer)) {
            model->stopBackup(*after);
        }
        break;
    }
    // Needs only the drive's id, and like the check and the wait for a backup it asks nothing
    // first.
    case CardAction::stopWaiting:
        model->cancelBackupWait(drive->id);
        break;
    case CardAction::showAllHolders:
        // The page is stored before the window is asked for, so the choice is already in place
        // when the window opens. Either service may be absent, and its step is then left out.
        if (m_services.defaults) {
            m_services.defaults->setValue(QStringLiteral("mainPage"), QStringLiteral("drives"));
        }
        if (m_services.windows) {
            m_services.windows->open(QStringLiteral("main"));
        }
        break;
    }
}
