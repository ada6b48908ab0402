#pragma once

#include "DockhavenApp/Rules/RuleChoosers.h"
#include "DockhavenApp/Rules/RuleEditor.h"
#include "DockhavenApp/Words/DisplayNames.h"
#include "DockhavenKit/Rules/RuleBook.h"
#include "DockhavenKit/Volumes/VolumeKind.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppModel;
class DriveRulesController;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// One row of the known-drives list.
struct RuleRowLook {
    QString id;
    QString name;
    QString summary;
    VolumeKind kind = VolumeKind::externalDrive;
    // The mount path while connected.
    std::optional<QString> mountPath;
    bool connected = false;
    bool working = false;
    bool selected = false;

    friend bool operator==(const RuleRowLook&, const RuleRowLook&) = default;
};

// What the Rules page shows, read from the controller.
struct RulesPageLook {
    QString title;
    // The switch is on while rules are not paused.
    bool rulesOn = true;
    QString switchTitle;
    QString switchCaption;
    bool headerTinted = false;
    QString newDrivesTitle;
    QStringList newDrivesEntries;
    // 0 for ask, 1 for nothing.
    int newDrivesIndex = 0;

    bool empty = true;
    QString listHeading;
    QList<RuleRowLook> rows;
    // The drive whose editor is shown; none shows no editor.
    std::optional<QString> editorId;

    QString emptyTitle;
    QString emptyText;

    friend bool operator==(const RulesPageLook&, const RulesPageLook&) = default;
};

namespace RulesPageContent {

// The current drive is `selected` when set, else the first known drive; the editor shows only
// when the book knows it.
RulesPageLook look(const DriveRulesController& controller,
                   const DisplayNames::DesktopEntryName& entryName = DisplayNames::readDesktopEntryName);

} // namespace RulesPageContent

// A known drive's row: one flat, checkable button drawn from its children, one element for the
// screen reader.
class DriveRuleRow final : public QAbstractButton {
    Q_OBJECT
public:
    explicit DriveRuleRow(QWidget* parent = nullptr);
    void show(const RuleRowLook& look);
    const RuleRowLook& look() const { return look_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RuleRowLook look_;
    QLabel* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* connected_ = nullptr;
    QProgressBar* working_ = nullptr;
};

// The main window's "rules" page: the master switch and the choice for new drives, the drives the
// rules have met, and the editor of the current one. It keeps nothing of its own: every redraw
// reads the controller, and the selection lives there too.
class RulesPage final : public QWidget {
    Q_OBJECT
public:
    RulesPage(DriveRulesController& controller, std::shared_ptr<RuleChoosers> choosers = nullptr,
              QWidget* parent = nullptr);

    // The main window's "rules" page over the model's rules controller, with the desktop's dialogs.
    static QWidget* forModel(AppModel& model, QWidget* parent);

    const RulesPageLook& look() const { return look_; }
    QCheckBox* rulesSwitch() const { return switch_; }
    QComboBox* newDrivesPicker() const { return newDrives_; }
    QList<DriveRuleRow*> rows() const { return rows_; }
    // The editor shown, if any.
    RuleEditor* editor() const { return editor_; }

private:
    void refresh();

    DriveRulesController& controller_;
    std::shared_ptr<RuleChoosers> choosers_;
    RulesPageLook look_;
    // App names read once per page, not on every redraw.
    QHash<QString, std::optional<QString>> appNames_;

    QWidget* header_ = nullptr;
    QCheckBox* switch_ = nullptr;
    QLabel* switchCaption_ = nullptr;
    QComboBox* newDrives_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* emptyState_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<DriveRuleRow*> rows_;
    QWidget* editorSlot_ = nullptr;
    QVBoxLayout* editorLayout_ = nullptr;
    QPointer<RuleEditor> editor_;
};
