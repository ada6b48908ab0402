/*
 * Wires the program together: the constructor builds the model with its desktop services, then the
 * window opener, the panel and the objects that carry out outside requests. finishLaunching()
 * later adds the tray icon and hands the launch steps to runLaunchSequence. Many of the callbacks
 * made here reach back into the shell or its members, so the order of construction matters and the
 * destructor takes the parts down in a matching order. The tray and the hot key are missing until
 * launch, and code that can run earlier checks for the tray.
 */
#include "DockhavenApp/Shell/AppShell.h"

#include "DockhavenApp/Model/AppCore.h"
#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Model/AppQuitter.h"
#include "DockhavenApp/Panel/AboutDialog.h"
#include "DockhavenApp/Panel/MenuPanel.h"
#include "DockhavenApp/Panel/PanelHost.h"
#include "DockhavenApp/Rules/RulesPage.h"
#include "DockhavenApp/Shell/FileManagerActions.h"
#include "DockhavenApp/Shell/HotkeySwitch.h"
#include "DockhavenApp/Shell/InstalledFiles.h"
#include "DockhavenApp/Shell/Launch.h"
#include "DockhavenApp/Shell/ModelShellActions.h"
#include "DockhavenApp/Shell/ShellRequests.h"
#include "DockhavenApp/Shell/StatusTray.h"
#include "DockhavenApp/Shell/Toast.h"
#include "DockhavenApp/Shell/WindowOpener.h"
#include "DockhavenApp/Updates/Updater.h"
#include "DockhavenApp/Views/AccessibleWindows.h"
#include "DockhavenApp/Views/Alerts.h"
#include "DockhavenApp/Views/CardServices.h"
#include "DockhavenApp/Windows/DrivesPage.h"
#include "DockhavenApp/Windows/HelpWindow.h"
#include "DockhavenApp/Windows/MainWindow.h"
#include "DockhavenApp/Windows/SettingsWindow.h"
#include "DockhavenApp/Windows/WelcomeWindow.h"
#include "DockhavenApp/Words/Localized.h"
#include "MenuBaseline/StatusMenu/OpenWindow.h"
#include "Platform/Async/Async.h"
#include "Platform/Defaults/Defaults.h"
#include "Platform/Desktop/AccessibleAnnouncer.h"
#include "Platform/Desktop/DesktopActions.h"
#include "Platform/Desktop/HotkeyChoice.h"
#include "Platform/Desktop/LinuxRunningApps.h"
#include "Platform/Desktop/TrayWatch.h"
#include "UpdateBanner/UpdateBanner.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>

#include <unistd.h>

AppShell::AppShell() {
    AccessibleWindows::install();
    m_apps = std::make_shared<Platform::LinuxRunningApps>();
    m_quitter = std::make_shared<AppQuitter>(m_apps);
    AppModel::Deps::Desktop desktop;
    desktop.quitter = m_quitter;
    desktop.appLookup = m_quitter->appLookup();
    desktop.findApp = [quitter = m_quitter](const Holder& holder) { return quitter->canAsk(holder); };
    // The model is this shell's own, so it never outlives the opener it reaches through it.
    desktop.openWindow = [this](const QString& windowId) {
        // The opener is made after the model and dropped before it, so at both ends of the shell's
        // life a request to open a window finds none and is ignored.
        if (m_opener) {
            m_opener->open(windowId);
        }
    };
    AppModel::Deps deps = AppModel::Deps::production(desktop);
    // Holders are named and grouped by their apps' desktop names, and asked through the quitter.
    const EjectFlow::Sleep sleep = AppModel::Deps::workerSleep(deps.clock);
    // makeAppEjectFlow returns a whole flow, so sleep and onMain have to be set after this
    // assignment; set before it, they would be overwritten. The file lookup below follows the same
    // order.
    deps.flow = makeAppEjectFlow(m_quitter);
    deps.flow.sleep = sleep;
    deps.flow.onMain = &Platform::Async::hopToMain;
    deps.fileLookup = makeAppFileLookup(m_quitter);
    deps.fileLookup.sleep = sleep;
    deps.fileLookup.onMain = &Platform::Async::hopToMain;

    // The clock and the defaults are copied out of deps here because deps is moved into the model
    // further down. The announcer and the toast must likewise be put into deps before that move.
    m_clock = deps.clock;
    m_announcer = std::make_shared<Platform::AccessibleAnnouncer>(*m_clock);
    m_toast = std::make_shared<Toast>(*m_clock, *m_announcer);
    deps.announcer = m_announcer;
    deps.toast = m_toast;
    m_defaults = deps.defaults;
    m_desktop = std::make_shared<Platform::LinuxDesktopActions>();
    m_alerts = std::make_shared<DialogAlertPresenter>();

    m_model = std::make_unique<AppModel>(true, std::move(deps));
    m_opener = std::make_shared<WindowOpener>(m_defaults.get());
    m_opener->setModel(m_model.get());
    registerWindows();
    // The function is handed to code outside the shell, so it holds the opener weakly: a call
    // after the opener is gone does nothing, and the function does not keep the windows alive.
    MacMenuBaseline::handOffOpenWindow([opener = std::weak_ptr<WindowOpener>(m_opener)](const QString& windowId) {
        if (const std::shared_ptr<WindowOpener> windows = opener.lock()) {
            windows->open(windowId);
        }
    });

    CardServices cards;
    cards.model = m_model.get();
    cards.quitter = m_quitter;
    cards.desktop = m_desktop;
    cards.alerts = m_alerts;
    // The panel is not owned by the opener, so its cards may share ownership of it without forming
    // a cycle. It does mean that the opener can outlive m_opener.reset() while the panel exists,
    // which is why the destructor deletes the panel first.
    cards.windows = m_opener;
    cards.defaults = m_defaults;
    cards.currentUID = ::getuid();
    MenuPanel::Services services;
    services.opener = m_opener.get();
    services.defaults = m_defaults.get();
    services.now = [] { return QDateTime::currentDateTime(); };
    services.checkForUpdates = [] { Updater::shared().checkForUpdates(); };
    services.showAbout = [] { showAboutPanel(); };
    services.quit = [] { QCoreApplication::quit(); };
    services.cards = cards;
    m_panel = new PanelHost(new MenuPanel(*m_model, services));

    // The tray does not exist yet, so the first function looks at m_tray on each call instead of
    // capturing the tray, and answers false until finishLaunching() has made it.
    m_actions = std::make_unique<ModelShellActions>(
        *m_model, *m_opener, [this] { return m_tray && m_tray->present(); }, [this] { showPanelAtTheIcon(); });
    m_requests = std::make_unique<ShellRequests>(*m_actions, *m_toast, *m_defaults, *m_clock);
    connect(m_model.get(), &AppModel::hasListedChanged, this, [this] {
        if (m_model->hasListed()) {
            m_requests->firstListingLanded();
        }
    });
}

// Users go before what they use. The model's hot key callback dereferences m_hotkey, so it is
// cleared first; a key press reaches m_requests, so the hot key goes before the requests, and
// these go before the actions they refer to. The tray can toggle the panel and so goes ahead of
// it. The model is left to member destruction, after this body, because the windows and the panel
// still refer to it.
AppShell::~AppShell() {
    m_model->setOnHotkeyChange({});
    m_hotkey.reset();
    m_requests.reset();
    m_actions.reset();
    MacMenuBaseline::handOffOpenWindow({});
    m_tray.reset();
    delete m_panel.data();
    m_opener.reset();
}

// Registers one factory for each window id; a factory runs when its window is made, not here. The
// factories are stored in the opener, so they capture it weakly: a shared pointer would make the
// opener own itself and it would not be freed. The model is captured as a plain pointer, which
// holds because the opener is released first.
void AppShell::registerWindows() {
    AppModel* model = m_model.get();
    const std::shared_ptr<Platform::Defaults> defaults = m_defaults;
    const std::shared_ptr<AppQuitter> quitter = m_quitter;
    const std::shared_ptr<Platform::LinuxDesktopActions> desktop = m_desktop;
    const std::shared_ptr<AlertPresenter> alerts = m_alerts;
    const std::weak_ptr<WindowOpener> opener = m_opener;

    m_opener->setFactory(QStringLiteral("main"), [model, defaults, quitter, desktop, alerts,
                                                  opener](const QString&) {
        MainWindow::Services services;
        services.defaults = defaults;
        services.pageServices.alerts = alerts;
        services.pageServices.desktop = desktop;
        services.pageServices.canAsk = [quitter](const Holder& holder) { return quitter->canAsk(holder); };
        services.pageServices.showApp = [quitter](const Holder& holder) { quitter->showApp(holder); };
        services.pageServices.currentUID = ::getuid();
        services.pageServices = PageServices::filled(services.pageServices);
        CardServices cards;
        cards.model = model;
        cards.quitter = quitter;
        cards.desktop = desktop;
        cards.alerts = alerts;
        // The opener owns this window, so the window's cards must not keep the opener alive:
        // they point at it without owning it.
        cards.windows = std::shared_ptr<WindowOpening>(std::shared_ptr<void>(), opener.lock().get());
        // Sharing an empty owner gives a shared_ptr with a usable address but no reference count,
        // so the address is good just as long as the opener itself lives.
        cards.defaults = defaults;
        cards.currentUID = ::getuid();
        services.pages.drives = [cards](AppModel& pageModel, QWidget* parent) -> QWidget* {
            return new DrivesPage(pageModel, cards, parent);
        };
        services.pages.rules = [](AppModel& pageModel, QWidget* parent) -> QWidget* {
            return RulesPage::forModel(pageModel, parent);
        };
        return static_cast<QWidget*>(new MainWindow(*model, std::move(services)));
    });
    m_opener->setFactory(QStringLiteral("settings"), [model, defaults](const QString&) -> QWidget* {
        return new SettingsWindow(*model, defaults.get());
    });
    // m_tray is read when the window is made. Copying the answer at registration would fix it at
    // false, since the constructor registers the windows before there is a tray.
    m_opener->setFactory(QStringLiteral("welcome"), [this, model, opener](const QString&) -> QWidget* {
        return new WelcomeWindow(*model, opener.lock().get(), m_tray != nullptr);
    });
    m_opener->setFactory(QStringLiteral("help"), [desktop](const QString&) -> QWidget* {
        return new HelpView(*desktop);
    });
}

// The member is a QPointer to QWidget, and the constructor puts a PanelHost into it, so the cast
// holds. The result is null once the panel has been deleted, and callers check for that.
PanelHost* AppShell::panel() const {
    return static_cast<PanelHost*>(m_panel.data());
}

// Without a tray or an icon the rectangle stays default-made, which is invalid, and some desktops
// report no geometry for a tray icon. In each case the panel is given no anchor instead of an
// empty one.
void AppShell::showPanelAtTheIcon() {
    PanelHost* host = panel();
    if (!host) {
        return;
    }
    const QRect icon = m_tray && m_tray->icon() ? m_tray->icon()->geometry() : QRect();
    host->showAt(icon.isValid() && !icon.isEmpty() ? std::optional<QRect>(icon) : std::nullopt);
}

void AppShell::togglePanel(const std::optional<QRect>& anchor) {
    if (PanelHost* host = panel()) {
        host->toggleAt(anchor);
    }
}

// The hooks are handed to the status menu, so they hold the model through a QPointer and the
// opener weakly. When either is gone, its hooks do nothing, and launchAtLogin answers false.
void AppShell::installStatusMenu() {
    QPointer<AppModel> model = m_model.get();
    const std::weak_ptr<WindowOpener> opener = m_opener;
    StatusMenuHooks hooks;
    hooks.openWindow = [opener](const QString& windowId) {
        if (const std::shared_ptr<WindowOpener> windows = opener.lock()) {
            windows->open(windowId);
        }
    };
    hooks.ejectAll = [model] {
        if (model) {
            model->ejectAll(false);
        }
    };
    hooks.checkForUpdates = [] { Updater::shared().checkForUpdates(); };
    hooks.about = [] { showAboutPanel(); };
    hooks.launchAtLogin = [model] { return model && model->launchAtLogin(); };
    hooks.setLaunchAtLogin = [model](bool on) {
        if (model) {
            model->setLaunchAtLogin(on);
        }
    };
    appStatusMenu(hooks).install();
}

// The tray must be made before the sequence runs, because the hasTray step uses m_tray without a
// check. A second call would keep the tray already made but run the steps again.
void AppShell::finishLaunching() {
    // Only the one instance gets here: a start that hands its links on never shows an icon.
    if (!m_tray) {
        m_tray = std::make_unique<StatusTray>(
            *m_model, [this](const std::optional<QRect>& anchor) { togglePanel(anchor); },
            std::make_unique<Platform::TrayWatch>());
    }
    LaunchSteps steps;
    steps.startModel = [this] { m_model->start(); };
    steps.refreshServices = [this] { refreshServices(); };
    steps.startUpdater = [this] {
        UpdateBanner::shared().setAnnouncer(m_announcer.get());
        Updater::shared();
    };
    steps.installStatusMenu = [this] { installStatusMenu(); };
    steps.setUpHotkey = [this] { setUpHotkey(); };
    steps.onboarded = [this] { return m_model->onboarded(); };
    steps.hasTray = [this] { return m_tray->present(); };
    steps.openWindow = [this](const QString& windowId) { m_opener->open(windowId); };
    runLaunchSequence(steps);
}

// Failures are logged and the launch goes on, since the program runs without these files.
// noquote() keeps qWarning from putting the messages in quotes and escaping them.
void AppShell::refreshServices() {
    const InstalledFiles::UserOutcome outcome =
        InstalledFiles::installForUser(FileManagerActions::userDataFolder(), InstalledFiles::systemDataFolders(),
                                       QCoreApplication::applicationFilePath());
    for (const QString& error : outcome.errors) {
        qWarning().noquote() << "dockhaven:" << error;
    }
}

// Needs m_requests, which the key press calls. The outcome handler is set before the first
// registration, so an answer that comes later from the desktop has somewhere to go.
void AppShell::setUpHotkey() {
    m_hotkey = Platform::makeHotkey(Localized::text("Eject All"), [this] { m_requests->hotkeyPressed(); });
    m_hotkey->setOnOutcome([this](Platform::HotkeyRegistering::Registration outcome) {
        showHotkeyOutcome(outcome, *m_hotkey, *m_model);
    });
    // The same function serves the launch and each later change of the setting. With the setting
    // off, applyHotkey unregisters the key and gives no outcome, so the model is told nothing.
    const auto apply = [this] {
        if (const auto outcome = applyHotkey(m_model->hotkeyEnabled(), *m_hotkey)) {
            showHotkeyOutcome(*outcome, *m_hotkey, *m_model);
        }
    };
    m_model->setOnHotkeyChange(apply);
    apply();
}
