#pragma once

#include "DockhavenKit/Holders/Holder.h"
#include "DockhavenKit/Volumes/Drive.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;

// The confirmations a drive card asks before an action that forces, quits, ends or stops:
// what each alert says and offers (a pure value), the seam that shows one and gives the answer,
// and the answer's meaning. Main thread.

struct AlertButton {
    // The title as the user reads it; "&" is doubled where it is shown.
    QString title;
    // Return presses it.
    bool isDefault = false;
    // Marked as the destructive choice.
    bool destructive = false;
    // Escape and closing the alert press it.
    bool cancels = false;

    friend bool operator==(const AlertButton&, const AlertButton&) = default;
};

struct AlertCheckBox {
    // The title as the user reads it; "&" is doubled where it is shown.
    QString title;
    bool ticked = true;
    // The process the box allows to be ended.
    std::int32_t pid = 0;

    friend bool operator==(const AlertCheckBox&, const AlertCheckBox&) = default;
};

struct AlertDescription {
    enum class Style { warning, critical };

    Style style = Style::warning;
    QString message;
    QString informative;
    // In the order they were added: the first is the alert's first answer.
    QList<AlertButton> buttons;
    QList<AlertCheckBox> checkBoxes;

    friend bool operator==(const AlertDescription&, const AlertDescription&) = default;
};

// What the user did: the index of the button pressed (Escape and closing press the cancelling
// one), and each check box's state when the alert closed.
struct AlertAnswer {
    int button = -1;
    QList<bool> ticked;

    friend bool operator==(const AlertAnswer&, const AlertAnswer&) = default;
};

// Whether Dockhaven can ask the holder's app to quit (AppQuitter::canAsk).
using CanAsk = std::function<bool(const Holder& holder)>;

namespace Alerts {

AlertDescription forceEject(const Drive& drive, const QList<Holder>& holders);
// The apps are the holders that may be quit and whose app can be asked; the programs those
// that may be ended; the rest are the system's.
AlertDescription quitAndEject(const Drive& drive, const QList<Holder>& holders, std::uint32_t currentUID,
                       const CanAsk& canAsk);
AlertDescription stopBackup(const Drive& drive);

// The answers: whether the action was chosen; for quit and eject the programs allowed to be
// ended (possibly none), or nothing when cancelled.
bool forceEjectChosen(const AlertAnswer& answer);
std::optional<QSet<std::int32_t>> quitAndEjectAllowed(const AlertDescription& look, const AlertAnswer& answer);
bool stopBackupChosen(const AlertAnswer& answer);

// The buttons' indexes from left to right as the alert shows them: the main answer (the first
// that does not cancel) rightmost, the cancelling one beside it, the rest further left.
QList<int> buttonPlaces(const AlertDescription& look);

// A title for a button or check box: "&" doubled, so it shows and makes no shortcut.
QString mnemonicSafe(const QString& title);

} // namespace Alerts

// Shows an alert modally and returns once it is closed.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual AlertAnswer present(const AlertDescription& look, QWidget* parent) = 0;
};

// The real alert: a modal dialog brought to the front.
class DialogAlertPresenter final : public AlertPresenter {
public:
    AlertAnswer present(const AlertDescription& look, QWidget* parent) override;
};

// The dialog of one alert. Its texts are plain text; its buttons stand as buttonPlaces() puts
// them; Escape always answers with the cancelling button.
class AlertDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AlertDialog(const AlertDescription& look, QWidget* parent = nullptr);

    AlertAnswer answer() const;
    const QList<QAbstractButton*>& buttons() const { return m_buttons; }
    const QList<QCheckBox*>& checkBoxes() const { return m_checkBoxes; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void press(int index);

    AlertDescription m_look;
    QList<QAbstractButton*> m_buttons;
    QList<QCheckBox*> m_checkBoxes;
    int m_pressed = -1;
};
