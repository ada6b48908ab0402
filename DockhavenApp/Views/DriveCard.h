#pragma once

#include "DockhavenApp/Model/DriveDisplay.h"
#include "DockhavenApp/Model/DriveState.h"
#include "DockhavenApp/Views/Alerts.h"
#include "DockhavenApp/Views/CardServices.h"
#include "DockhavenApp/Views/Components.h"
#include "DockhavenKit/Volumes/Drive.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class QMenu;
class QWidget;

// What a drive card does when one of its controls is pressed.
enum class CardAction {
    eject,
    quitAndEject,
    tryAgain,
    forceEject,
    checkAgain,
    waitForBackup,
    stopBackup,
    stopWaiting,
    showAllHolders,
};

QString toString(CardAction action);

struct CardControl {
    CardAction action = CardAction::eject;
    QString title;
    // Empty for a control without a symbol.
    QString symbol;
    QString accessibleName;
    QString toolTip;
    // The prominent, accent-coloured style.
    bool prominent = false;

    friend bool operator==(const CardControl&, const CardControl&) = default;
};

// One sentence of a card's status rows.
struct CardLine {
    QString text;
    // The callout size; otherwise the caption size.
    bool callout = true;
    bool secondary = false;

    friend bool operator==(const CardLine&, const CardLine&) = default;
};

// What a drive card shows: a pure function of the drive, its display state and its state.
struct DriveCardLook {
    Tint tint = Tint::green;
    // The card's own accessible name: the drive's name and its status.
    QString accessibleName;

    // The header.
    QString kindSymbol;
    int symbolBox = 34;
    int symbolSize = 18;
    QString name;
    QString subtitle;
    StatusChip chip;

    // The holder rows shown (the first ones of the listed holders), then the more link, then the
    // sentences.
    QList<Holder> rows;
    std::optional<CardControl> moreLink;
    QList<CardLine> lines;
    // The drive's note, as the model set it.
    std::optional<QString> note;

    // The action row: a spinner first while busy, then the buttons, then the More menu.
    bool spinner = false;
    QList<CardControl> buttons;
    QList<CardControl> menu;
    QString menuName;

    // The holders the card's actions are about.
    QList<Holder> listed;

    friend bool operator==(const DriveCardLook&, const DriveCardLook&) = default;
};

// At most this many holder rows.
inline constexpr qsizetype compactRowLimit = 4;
inline constexpr qsizetype fullRowLimit = 12;

// The holders a card's actions are about, by display state.
QList<Holder> listedHolders(const DriveDisplay& display);

DriveCardLook driveCardLook(const Drive& drive, const DriveDisplay& display, const std::optional<DriveState>& state,
                            bool compact, std::uint32_t currentUID, const CanAsk& canAsk);

// The percentage of a backup's progress, rounded half away from zero; none for no progress or a
// value that is not a finite number.
std::optional<std::int64_t> backupPercent(const std::optional<double>& progress);

// One drive as a card, over the live model: it redraws when the model's drives or states change,
// and its controls call the model's operations, after a confirmation where one is due. A drive
// the model no longer lists when an alert closes is left alone.
class DriveCard final : public Card {
    Q_OBJECT
public:
    DriveCard(const CardServices& services, const Drive& drive, bool compact, QWidget* parent = nullptr);

    const Drive& drive() const { return m_drive; }
    bool isCompact() const { return m_compact; }
    const DriveCardLook& look() const { return m_look; }
    // The More menu, while the card shows one.
    QMenu* moreMenu() const { return m_menu; }

    // Runs a control's action as pressing it would.
    void trigger(CardAction action);

private:
    void refresh();
    void rebuild();
    // The drive as the model lists it now; none once it is gone.
    std::optional<Drive> current() const;
    DriveDisplay display() const;
    QWidget* alertParent() const;

    CardServices m_services;
    Drive m_drive;
    bool m_compact;
    DriveCardLook m_look;
    bool m_built = false;
    // Set while an alert of this card is open, so a second press opens no second alert.
    bool m_asking = false;
    QWidget* m_content = nullptr;
    QMenu* m_menu = nullptr;
};
