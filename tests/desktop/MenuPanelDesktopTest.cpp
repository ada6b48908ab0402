/*
 * Opens the menu panel's host window on a virtual desktop. Two tests give PanelHost plain content
 * and check its place, its closing and its menus. The last runs a MenuPanel over a live AppModel
 * and a real loop drive: a child process holds a file, the card names it, the child ends, and a
 * click ejects the drive and leaves a result. The window manager, udisks2 and the model answer in
 * their own time, so the tests wait for a state before they act on it.
 */
#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Panel/MenuPanel.h"
#include "DockhavenApp/Panel/PanelHost.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/app/RecordingWindowOpener.h"
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/processes/HoldingChild.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// udisks2 answers slowly while other tests keep it busy.
constexpr std::chrono::milliseconds patience{90000};

// Tries up to three times, but only while the error names LoopSetup; another error ends the loop
// at once. A failure is recorded here and null returned, so the caller still has to stop its test.
std::unique_ptr<LoopDrive> makeDrive(const QString& label) {
    QString error;
    LoopDrive::Options options;
    options.labels = {label};
    // udisks2 picks a free loop device and can lose it to a setup running in parallel.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (auto drive = LoopDrive::create(options, &error)) {
            return drive;
        }
        if (!error.contains(QLatin1String("LoopSetup"))) {
            break;
        }
    }
    ADD_FAILURE() << error.toStdString();
    return nullptr;
}

// Every text the panel shows now, in labels and in accessible names.
QStringList shownTexts(QWidget* panel) {
    QStringList texts;
    for (QWidget* widget : panel->findChildren<QWidget*>()) {
        // A widget counts as hidden when a parent is hidden, so a closed panel yields no texts at
        // all.
        if (!widget->isVisible()) {
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts.append(label->text());
        }
        texts.append(widget->accessibleName());
    }
    return texts;
}

// Looks for a part, so a name inside a longer sentence is found. An empty part would match
// whatever text is shown, so callers must make sure it isn't empty.
bool showsText(QWidget* panel, const QString& part) {
    const QStringList texts = shownTexts(panel);
    return std::any_of(texts.cbegin(), texts.cend(), [&](const QString& text) { return text.contains(part); });
}

} // namespace

TEST(MenuPanelDesktop, theHostOpensInsideTheScreenAtTheAnchorAndClosesWhenAnotherWindowTakesTheFocus) {
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::sharedMissing());
    auto* content = new QLabel(QStringLiteral("panel"));
    content->setFixedSize(menuPanelWidth, 300);
    PanelHost host(content);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // An anchor at the top right corner, as a tray there gives.
    host.showAt(QRect(available.right() - 10, available.top(), 24, 24));
    // Closing depends on losing the focus, so the host must have it before the other window takes
    // it.
    ASSERT_TRUE(VirtualDesktop::waitUntil([&] { return host.isActiveWindow(); }));
    // The anchor sticks out of the screen: on one 1920 wide starting at 0, it covers x 1909 to
    // 1932. The host therefore has to move the panel left instead of lining it up with the anchor.
    EXPECT_TRUE(available.contains(host.frameGeometry())) << host.frameGeometry().x() << "," << host.frameGeometry().y();

    QLabel other(QStringLiteral("another window"));
    other.show();
    other.activateWindow();
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !host.isVisible(); }));
}

TEST(MenuPanelDesktop, aMenuOpenedFromThePanelLeavesItOpen) {
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::sharedMissing());
    auto* content = new QWidget;
    content->setFixedSize(400, 200);
    auto* more = new QToolButton(content);
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    menu->addAction(QStringLiteral("About"));
    more->setMenu(menu);
    PanelHost host(content);
    host.showAt(std::nullopt);
    ASSERT_TRUE(VirtualDesktop::waitUntil([&] { return host.isActiveWindow(); }));
    // popup() returns at once, where exec() would block the test until the menu closes.
    menu->popup(host.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(VirtualDesktop::waitUntil([&] { return menu->isVisible(); }));
    // Let the window manager and the server answer the popup's grab.
    VirtualDesktop::waitUntil([] { return false; }, std::chrono::milliseconds(500));
    // The menu is a window of its own and takes the input, yet it must not count as another window
    // that closes the panel.
    EXPECT_TRUE(host.isVisible());
    menu->close();
}

TEST(MenuPanelDesktop, overALiveModelTheCardNamesTheHolderAndOnceItEndsEjectEjectsAndTheResultShows) {
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::sharedMissing());
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QTemporaryDir home;
    ScopedEnvironment environment;
    // The folders are redirected before Defaults and the model are made, so that the paths they
    // look up lie in the temporary home.
    environment.set("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    environment.set("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    Platform::Defaults defaults(Platform::Defaults::standardPath());
    defaults.setValue(QStringLiteral("showDiskImages"), true);
    AppModel::Deps deps = AppModel::Deps::production();
    // The production dependencies stay as they are except for the rules services, which are left
    // empty.
    deps.rulesServices = {};
    AppModel model(true, std::move(deps));
    model.start();

    // Made after the model has started, so the model has to notice the drive arriving.
    auto loop = makeDrive(QStringLiteral("PanelDrive"));
    ASSERT_TRUE(loop);
    HoldingChild::Options holding;
    // An open file on the mounted volume is what keeps the drive in use until the child stops.
    holding.steps = {{HoldingChild::Step::Kind::openForReading, loop->mountPath() + QStringLiteral("/notes.txt")}};
    QString error;
    auto child = HoldingChild::start(holding, &error);
    ASSERT_TRUE(child) << error.toStdString();

    RecordingWindowOpener opener;
    MenuPanel::Services services;
    services.opener = &opener;
    services.defaults = &defaults;
    services.cards.currentUID = ::getuid();
    auto* panel = new MenuPanel(model, services);
    PanelHost host(panel);
    // The model's id isn't known beforehand, so the drive is recognised by its mount path.
    const auto listed = [&]() -> std::optional<Drive> {
        for (const Drive& drive : model.drives()) {
            if (drive.mountPaths().contains(loop->mountPath(0))) {
                return drive;
            }
        }
        return std::nullopt;
    };
    ASSERT_TRUE(VirtualDesktop::waitUntil([&] { return listed().has_value(); }, patience));
    // A copy, because its id and name are still needed after the drive has left the model's list.
    const Drive drive = *listed();
    // Opening the panel checks the drive; the card then names what holds it.
    host.showAt(std::nullopt);
    ASSERT_TRUE(VirtualDesktop::waitUntil(
        [&] { return model.display(drive.id).which() == DriveDisplay::Case::inUse; }, patience));
    // Found by the child's pid, since other processes may hold the drive too. An empty name means
    // the child is not among the holders.
    QString holderName;
    for (const Holder& holder : std::get<DriveDisplay::InUse>(model.display(drive.id).value).holders) {
        if (holder.pid == child->pid()) {
            holderName = holder.name;
        }
    }
    ASSERT_FALSE(holderName.isEmpty());
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return showsText(panel, holderName); }))
        << shownTexts(panel).join(QLatin1Char('|')).toStdString();
    // Searched for anew at each call, so no pointer is kept to a button the panel may have
    // replaced. Returns null when none is visible and enabled.
    const auto ejectButton = [&]() -> QAbstractButton* {
        for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
            // A held drive's card offers the eject again ("Try Again") beside Quit and Eject.
            if (button->isVisible() && button->isEnabled() &&
                button->accessibleName() == QStringLiteral("Try ejecting %1 again").arg(drive.displayName())) {
                return button;
            }
        }
        return nullptr;
    };
    ASSERT_NE(ejectButton(), nullptr) << shownTexts(panel).join(QLatin1Char('|')).toStdString();

    // The child must end before the click, or its open file would still keep the drive busy.
    child->stop();
    ejectButton()->click();
    EXPECT_TRUE(VirtualDesktop::waitUntil(
        [&] {
            // Compared by id: the eject has worked once no listed drive has it.
            return std::none_of(model.drives().cbegin(), model.drives().cend(),
                                [&](const Drive& listedDrive) { return listedDrive.id == drive.id; });
        },
        patience));
    // The panel may have closed during the wait, and the result can't be visible in a closed one,
    // so it is opened again.
    host.showAt(std::nullopt);
    auto* newest = panel->findChild<QWidget*>(QStringLiteral("newestResult"));
    ASSERT_TRUE(VirtualDesktop::waitUntil([&] { return newest->isVisible(); }, patience));
    EXPECT_TRUE(newest->accessibleName().contains(drive.displayName())) << newest->accessibleName().toStdString();
}
