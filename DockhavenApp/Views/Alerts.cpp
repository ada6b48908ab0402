/*
 * Builds the questions asked before a drive is forced out, its users are quit or its backup is
 * stopped, then shows them and reads the answers. Each question is a plain AlertDescription that
 * AlertDialog turns into widgets. The answer carries the button's index in the description's list,
 * not its place on screen. The functions that interpret an answer compare that index with the
 * order in which the builders list their buttons, so the two must change together. Check boxes are
 * matched to processes by position in the same way.
 */
#include "DockhavenApp/Views/Alerts.h"

#include "DockhavenApp/Words/DisplayWords.h"
#include "DockhavenApp/Words/Localized.h"
#include "DockhavenKit/Holders/HolderPolicy.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString blankLine = QStringLiteral("\n\n");

QList<Holder> writing(const QList<Holder>& holders) {
    QList<Holder> out;
    for (const Holder& holder : holders) {
        if (holder.isWriting()) {
            out.append(holder);
        }
    }
    return out;
}

} // namespace

namespace Alerts {

// The first button that does not cancel becomes main, the first cancelling one becomes cancel, and
// the rest keep their order on the left. For the buttons Save, Cancel, Other, main is 0 and cancel
// is 1, so the result is 2, 1, 0. Each index appears once, which the dialog relies on to place
// each button. A kind that is missing stays at -1 and is left out.
QList<int> buttonPlaces(const AlertDescription& look) {
    int main = -1;
    int cancel = -1;
    for (qsizetype i = 0; i < look.buttons.size(); ++i) {
        if (look.buttons.at(i).cancels) {
            cancel = cancel < 0 ? static_cast<int>(i) : cancel;
        } else if (main < 0) {
            main = static_cast<int>(i);
        }
    }
    QList<int> places;
    for (qsizetype i = 0; i < look.buttons.size(); ++i) {
        if (i != main && i != cancel) {
            places.append(static_cast<int>(i));
        }
    }
    for (const int index : {cancel, main}) {
        if (index >= 0) {
            places.append(index);
        }
    }
    return places;
}

// A program called "R&D" gives "R&&D", which Qt draws as R&D.
QString mnemonicSafe(const QString& title) {
    QString safe = title;
    safe.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return safe;
}

AlertDescription forceEject(const Drive& drive, const QList<Holder>& holders) {
    AlertDescription look;
    look.style = AlertDescription::Style::critical;
    look.message = Localized::format("Force eject %@?", {drive.displayName()});
    look.informative = Localized::text("The system unmounts the drive even though something is using it. Files that "
                                       "are open on it can lose unsaved changes or be damaged.");
    const QList<Holder> writers = writing(holders);
    // The stronger warning needs a holder that is writing; holders that merely have files open are
    // covered by the general text above.
    if (!writers.isEmpty()) {
        look.informative += blankLine
                            + Localized::format("%@ is writing to the drive right now. Forcing it now is likely to "
                                                "damage that file.",
                                                {DisplayWords::holderNames(writers)});
    }
    // Cancel is the default, so Return does not force anything. Force Eject must stay at index 1,
    // where forceEjectChosen() looks for it.
    look.buttons = {AlertButton{Localized::text("Cancel"), true, false, true},
                    AlertButton{Localized::text("Force Eject"), false, true, false}};
    return look;
}

// Sorts the holders by what the policy allows and gives each group its own paragraph. A holder
// that may be both quit and ended appears in two groups; one that may be neither adds to the count
// of others. An empty canAsk makes each app that may be quit unaskable. With no holders the
// informative text is empty, and the dialog leaves its label out.
AlertDescription quitAndEject(const Drive& drive, const QList<Holder>& holders, std::uint32_t currentUID,
                       const CanAsk& canAsk) {
    QList<Holder> apps;
    QList<Holder> unaskable;
    QList<Holder> programs;
    qsizetype others = 0;
    for (const Holder& holder : holders) {
        const QList<HolderAction> actions = HolderPolicy::actions(holder, currentUID);
        const bool quits = actions.contains(HolderAction::quitApp);
        const bool ends = actions.contains(HolderAction::endProcess);
        // An app that cannot be asked is not promised a polite quit; the flow sends it nothing.
        if (quits && canAsk && canAsk(holder)) {
            apps.append(holder);
        } else if (quits) {
            unaskable.append(holder);
        }
        if (ends) {
            programs.append(holder);
        }
        if (!quits && !ends) {
            ++others;
        }
    }

    AlertDescription look;
    look.style = AlertDescription::Style::warning;
    look.message = Localized::format("Quit what’s using %@, then eject it?", {drive.displayName()});
    QStringList paragraphs;
    if (!apps.isEmpty()) {
        paragraphs.append(
            Localized::format("Dockhaven asks %@ to quit, the same as closing its windows. An app with "
                              "unsaved work asks you first; nothing is force-quit.",
                                            {DisplayWords::holderNames(apps)}));
    }
    if (!programs.isEmpty()) {
        paragraphs.append(Localized::text("Tick the programs Dockhaven may stop. Stopping one ends it at once (a "
                                          "terminal window running it closes its program); unsaved work in it is "
                                          "lost."));
    }
    if (!unaskable.isEmpty()) {
        paragraphs.append(Localized::format("Dockhaven can’t ask %@ to quit from here: no window of it can be reached. "
                                            "Save your work and quit it yourself.",
                                            {DisplayWords::holderNames(unaskable)}));
    }
    if (others > 0) {
        paragraphs.append(
            Localized::text("The system’s services on the list are left alone; Dockhaven tries again after they let go."));
    }
    look.informative = paragraphs.join(blankLine);
    for (const Holder& program : programs) {
        // A program that is writing starts unticked, so ending it takes a deliberate choice. The
        // pid travels with the box, so the answer names processes and not titles.
        const bool writes = program.isWriting();
        look.checkBoxes.append(AlertCheckBox{writes ? Localized::format("Stop %@ (writing to the drive)", {program.name})
                                                    : Localized::format("Stop %@", {program.name}),
                                             !writes, program.pid});
    }
    // Here the action itself comes first and is the default, so its index is 0, unlike in the
    // other two questions.
    look.buttons = {AlertButton{Localized::text("Quit and Eject"), true, false, false},
                    AlertButton{Localized::text("Cancel"), false, false, true}};
    return look;
}

AlertDescription stopBackup(const Drive& drive) {
    AlertDescription look;
    look.style = AlertDescription::Style::warning;
    look.message = Localized::format("Stop the Time Machine backup to %@?", {drive.displayName()});
    look.informative = Localized::text("The backup stops partway; Time Machine finishes it the next time it runs. "
                                       "Your earlier backups are kept.");
    // As in forceEject(), Cancel is the default and the action has index 1.
    look.buttons = {AlertButton{Localized::text("Cancel"), true, false, true},
                    AlertButton{Localized::text("Stop Backup"), false, false, false}};
    return look;
}

bool forceEjectChosen(const AlertAnswer& answer) {
    return answer.button == 1;
}

std::optional<QSet<std::int32_t>> quitAndEjectAllowed(const AlertDescription& look, const AlertAnswer& answer) {
    if (answer.button != 0) {
        return std::nullopt;
    }
    QSet<std::int32_t> allowed;
    for (qsizetype i = 0; i < look.checkBoxes.size(); ++i) {
        // A box with no state in the answer counts as it was first shown. With two boxes ticked at
        // first and an answer that lists a single false, the first process is left out and the
        // second is allowed.
        const bool ticked = i < answer.ticked.size() ? answer.ticked.at(i) : look.checkBoxes.at(i).ticked;
        if (ticked) {
            allowed.insert(look.checkBoxes.at(i).pid);
        }
    }
    return allowed;
}

bool stopBackupChosen(const AlertAnswer& answer) {
    return answer.button == 1;
}

} // namespace Alerts

AlertAnswer DialogAlertPresenter::present(const AlertDescription& look, QWidget* parent) {
    AlertDialog dialog(look, parent);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    // This runs its own event loop until the dialog closes. Its result is not used, because
    // answer() tells which button was pressed and how the boxes stand.
    dialog.exec();
    return dialog.answer();
}

AlertDialog::AlertDialog(const AlertDescription& look, QWidget* parent) : QDialog(parent), m_look(look) {
    setModal(true);
    setWindowTitle(QCoreApplication::applicationName());

    auto* outer = new QHBoxLayout(this);
    auto* icon = new QLabel;
    const QStyle::StandardPixmap picture =
        look.style == AlertDescription::Style::critical ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning;
    icon->setPixmap(style()->standardIcon(picture).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    icon->setAccessibleName(look.style == AlertDescription::Style::critical ? Localized::text("Critical")
                                                                     : Localized::text("Warning"));
    outer->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    outer->addLayout(column, 1);

    auto* message = new QLabel(look.message);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    message->setAccessibleName(look.message);
    column->addWidget(message);

    if (!look.informative.isEmpty()) {
        auto* informative = new QLabel(look.informative);
        informative->setTextFormat(Qt::PlainText);
        informative->setWordWrap(true);
        informative->setAccessibleName(look.informative);
        column->addWidget(informative);
    }

    if (!look.checkBoxes.isEmpty()) {
        auto* boxes = new QWidget;
        auto* boxLayout = new QVBoxLayout(boxes);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(0);
        for (const AlertCheckBox& box : look.checkBoxes) {
            auto* check = new QCheckBox(Alerts::mnemonicSafe(box.title));
            check->setChecked(box.ticked);
            // The accessible name takes the title as it is, so a screen reader does not meet the
            // doubled "&".
            check->setAccessibleName(box.title);
            check->setFixedHeight(22);
            boxLayout->addWidget(check, 0, Qt::AlignLeading);
            // Kept in the look's order, which answer() passes on and quitAndEjectAllowed() pairs
            // with the pids.
            m_checkBoxes.append(check);
        }
        boxes->setMinimumWidth(320);
        column->addWidget(boxes);
    }

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    column->addLayout(row);
    // One order for every question: the main answer (the first that does not cancel) rightmost,
    // the cancelling one beside it, any other further left in the look's order.
    for (qsizetype i = 0; i < look.buttons.size(); ++i) {
        const AlertButton& look_ = look.buttons.at(i);
        auto* button = new QPushButton(Alerts::mnemonicSafe(look_.title));
        button->setAccessibleName(look_.title);
        // Push buttons in a dialog are auto-default and would take over as the default when
        // focused. With that off, the look's choice stays the default.
        button->setAutoDefault(false);
        button->setDefault(look_.isDefault);
        if (look_.destructive) {
            button->setProperty("destructive", true);
            QPalette palette = button->palette();
            palette.setColor(QPalette::ButtonText, QColor(0xD7, 0x00, 0x15));
            button->setPalette(palette);
        }
        // The captured index is the place in the look, not in the row, so the answer means the
        // same wherever the button stands.
        connect(button, &QPushButton::clicked, this, [this, i] { press(static_cast<int>(i)); });
        m_buttons.append(button);
    }
    for (const int index : Alerts::buttonPlaces(look)) {
        row->addWidget(m_buttons.at(index));
    }
    // Keyboard order follows the look's order of the buttons.
    for (qsizetype i = 1; i < m_buttons.size(); ++i) {
        // setTabOrder() needs both buttons in the same window, so this must come after they have
        // been added to the row.
        setTabOrder(m_buttons.at(i - 1), m_buttons.at(i));
    }
    for (qsizetype i = 0; i < look.buttons.size(); ++i) {
        if (look.buttons.at(i).isDefault) {
            m_buttons.at(i)->setFocus();
        }
    }
}

void AlertDialog::press(int index) {
    // Stored before the dialog closes, because answer() reads it afterwards. Accept and reject
    // both close the dialog; they do not say which button it was.
    m_pressed = index;
    if (index >= 0 && index < m_look.buttons.size() && m_look.buttons.at(index).cancels) {
        QDialog::reject();
    } else {
        QDialog::accept();
    }
}

void AlertDialog::keyPressEvent(QKeyEvent* event) {
    // Enter on the keypad arrives with KeypadModifier, so it counts as plain. With Shift, Ctrl or
    // Alt held, the key goes on to QDialog.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && event->key() == Qt::Key_Escape) {
        // Escape answers Cancel, never the destructive choice.
        int cancel = -1;
        for (qsizetype i = 0; i < m_look.buttons.size(); ++i) {
            if (m_look.buttons.at(i).cancels) {
                cancel = static_cast<int>(i);
            }
        }
        m_pressed = cancel;
        QDialog::reject();
        return;
    }
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Return presses the default button, whichever control has the focus.
        for (qsizetype i = 0; i < m_look.buttons.size(); ++i) {
            if (m_look.buttons.at(i).isDefault) {
                press(static_cast<int>(i));
                return;
            }
        }
        // Without a default button Return is swallowed here, so QDialog cannot pick a button of
        // its own.
        return;
    }
    QDialog::keyPressEvent(event);
}

AlertAnswer AlertDialog::answer() const {
    AlertAnswer answer;
    // Still -1 if the window was closed by its frame, and then the cancelling button is reported.
    // If the look has no such button, -1 is returned, which none of the functions that read an
    // answer takes as a yes.
    int pressed = m_pressed;
    if (pressed < 0) {
        // Closed some other way: as Escape.
        for (qsizetype i = 0; i < m_look.buttons.size(); ++i) {
            if (m_look.buttons.at(i).cancels) {
                pressed = static_cast<int>(i);
            }
        }
    }
    answer.button = pressed;
    for (const QCheckBox* box : m_checkBoxes) {
        answer.ticked.append(box->isChecked());
    }
    return answer;
}
