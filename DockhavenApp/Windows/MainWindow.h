#pragma once

#include "DockhavenApp/Views/PageServices.h"
#include "Platform/Defaults/Defaults.h"
#include "Platform/Desktop/HotkeyRegistering.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class AppModel;
class QButtonGroup;
class QStackedWidget;
class QToolBar;
class QToolButton;

// The main window's four pages, in the picker's order.
enum class MainPage { drives, files, rules, history };

// What the main window shows for a value of "mainPage" and the model's state, as plain values.
struct MainToolbarContent {
    MainPage page = MainPage::drives;
    // The picker's selected segment (0 to 3 in picker order); -1 for a value that names no page.
    int selectedSegment = 0;
    QStringList segmentTitles;
    QString pickerName;
    bool showsChoose = false;
    QString chooseTitle;
    QString chooseTooltip;
    QString checkAgainTitle;
    QString checkAgainTooltip;
    QString ejectAllTitle;
    QString ejectAllTooltip;
    bool ejectAllEnabled = false;

    friend bool operator==(const MainToolbarContent&, const MainToolbarContent&) = default;
};

namespace MainWindowContent {

inline constexpr const char* pageKey = "mainPage";
// The picker's tags, in its order.
QStringList pageTags();

// The page a stored value shows: exact text, anything else the Drives page.
MainPage pageFor(const QString& stored);
// The Eject All tooltip names the hot key (`hotkey`, as the desktop names it) only while it is on
// and held; an empty `hotkey` names none.
MainToolbarContent toolbar(const QString& stored, bool hasDrives, bool ejectingAll,
                           const QString& hotkey = QString::fromLatin1(Platform::hotkeyName));


} // namespace MainWindowContent

// The pages another part of the app provides, made when the window is; an empty hook leaves an
// empty page.
struct MainWindowPages {
    using Make = std::function<QWidget*(AppModel& model, QWidget* parent)>;
    Make drives;
    Make rules;

    // The app's own pages (filled in where those pages are built).
    static MainWindowPages app();
};

// The app's main window: a toolbar with the page picker and the window's actions, over the page
// "mainPage" names. A write of "mainPage" through the defaults switches the page at once.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<Platform::Defaults> defaults;
        MainWindowPages pages;
        PageServices pageServices;
    };

    MainWindow(AppModel& model, Services services, QWidget* parent = nullptr);

    MainPage page() const;
    QWidget* pageWidget(MainPage page) const;
    QToolBar* toolbar() const { return toolbar_; }
    // What the window was made with, its page services filled.
    const Services& services() const { return services_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString stored() const;
    void update();
    void recheck();
    void choose();

    AppModel& model_;
    Services services_;
    QToolBar* toolbar_ = nullptr;
    QButtonGroup* segments_ = nullptr;
    QToolButton* choose_ = nullptr;
    QToolButton* checkAgain_ = nullptr;
    QToolButton* ejectAll_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QList<QWidget*> pages_;
};
