#pragma once

#include "DockhavenApp/Views/Alerts.h"
#include "DockhavenApp/Views/CardServices.h"
#include "DockhavenKit/Holders/Holder.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

// What one holder row of a drive card shows: who holds the drive, what it does there and what
// the user can do about it.
struct HolderRowLook {
    QString symbol;
    QString title;
    // The holder's own name beside a kind's title, when it differs from it.
    std::optional<QString> secondName;
    bool namedBySystem = false;
    bool writing = false;
    QString explanation;
    // Full-size rows only: the first hold's detail.
    std::optional<QString> detail;
    QString advice;
    // Show brings the holder's app forward; offered only where the app can be asked.
    bool offersShow = false;
    QString showName;
    // Reveal shows the held file in the file manager; full-size rows only.
    std::optional<QString> revealPath;
    QString revealName;
    QString revealTip;

    friend bool operator==(const HolderRowLook&, const HolderRowLook&) = default;
};

HolderRowLook holderRowLook(const Holder& holder, bool compact, std::uint32_t currentUID, const CanAsk& canAsk);

// One holder's row. Its buttons act at once, with no confirmation, and change nothing in the
// model: Show brings the app forward through the quitter, Reveal shows the file.
class HolderRow final : public QWidget {
    Q_OBJECT
public:
    HolderRow(const CardServices& services, const Holder& holder, bool compact, QWidget* parent = nullptr);

    const HolderRowLook& look() const { return m_look; }
    const Holder& holder() const { return m_holder; }

private:
    void bringToFront();
    void showInFileManager();

    CardServices m_services;
    Holder m_holder;
    HolderRowLook m_look;
};
