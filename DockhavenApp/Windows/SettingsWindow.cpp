/*
 * Puts the settings window's wording together as plain values in SettingsContent, builds the tabs
 * from them, and keeps the check boxes in step with the app model. The constructor fills look_
 * first because the tab builders read their text from it, and calls syncFromModel last because
 * that uses the boxes and the note the builders create. A toggle goes to a model setter; the
 * model's change signals lead back to syncFromModel, which re-reads all the boxes with their own
 * signals blocked. The chosen tab is kept in the defaults by its tag rather than its position.
 */
#include "DockhavenApp/Windows/SettingsWindow.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Rules/RuleEditor.h"
#include "DockhavenApp/Views/Components.h"
#include "DockhavenApp/Windows/MoreAppsView.h"
#include "DockhavenApp/Words/Localized.h"
#include "DockhavenKit/History/History.h"
#include "DockhavenKit/Rules/RuleBook.h"
#include "Platform/Defaults/Defaults.h"
#include "Platform/Desktop/Symbols.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace SettingsContent {

namespace {

// In tab order: tabIndex returns a position in this array as the tab's index, so the order has to
// match look.tabs and the pages array in the constructor.
const char* const tags[] = {"general", "automation", "privacy", "more"};

} // namespace

// An empty key gets a wording of its own, so the sentence has no gap where the name would stand.
// With "Ctrl+Alt+E" it reads "Eject All with Ctrl+Alt+E from any app".
QString hotkeyLabel(const QString& key) {
    if (key.isEmpty()) {
        return Localized::text("Eject All with a keyboard shortcut from any app");
    }
    return Localized::format("Eject All with %@ from any app", {key});
}

// The paths come in as arguments, so the text can be built without a model or a window. The window
// calls this once and keeps the result.
SettingsLook look(const QString& historyPath, const QString& rulesPath, const QString& homePath) {
    SettingsLook look;
    look.windowTitle = Localized::text("Dockhaven Settings");
    // The constructor pairs entry i with page i and reads exactly four entries, so a tab added or
    // moved here needs the same change in tags, in the pages array and in both loop limits.
    look.tabs = {
        {QStringLiteral("general"), Localized::text("General"), QStringLiteral("gearshape")},
        {QStringLiteral("automation"), Localized::text("Automation"), QStringLiteral("bolt.horizontal")},
        {QStringLiteral("privacy"), Localized::text("Privacy"), QStringLiteral("hand.raised")},
        {QStringLiteral("more"), Localized::text("More Apps"), QStringLiteral("square.grid.2x2")},
    };
    look.launchAtLogin = Localized::text("Open Dockhaven when you log in");
    look.drivesHeader = Localized::text("Drives");
    look.showDiskImages = Localized::text("Show disk images (.iso, .img)");
    look.showNetworkShares = Localized::text("Show network shares");
    look.drivesFooter = Localized::text("External drives, cards and sticks always show. This computer’s own disks never do.");

    look.keyboardHeader = Localized::text("Keyboard");
    // Only the starting text: syncFromModel replaces it once the model can say which key is bound.
    look.hotkey = hotkeyLabel(hotkeyText);
    look.hotkeyUnavailable = Localized::format(
        "%@ can’t be used in this session: another program holds it, or the desktop doesn’t let apps take keys. To "
        "eject all from a key, add the command dockhaven eject-all as a shortcut in your desktop’s keyboard settings.",
        {hotkeyText});
    look.linksHeader = Localized::text("Links for launchers, Stream Deck and scripts");
    // The links stay outside the translated text because they must work as typed in every
    // language. A space in a drive name is written %20, so Travel%20SSD stands for "Travel SSD".
    const QList<std::pair<QString, QString>> links = {
        {QStringLiteral("dockhaven://eject-all"), Localized::text("Ejects every drive")},
        {QStringLiteral("dockhaven://eject?drive=Travel%20SSD"), Localized::text("Ejects one drive by name")},
        {QStringLiteral("dockhaven://check?drive=Travel%20SSD"), Localized::text("Shows what’s using a drive")},
        {QStringLiteral("dockhaven://whats-using?path=/home/you/file.txt"),
         Localized::text("Shows what’s using a file or folder")},
    };
    // The copy buttons share one symbol and one tooltip, so the accessible name carries the link
    // to tell them apart for a screen reader.
    for (const auto& [url, text] : links) {
        look.links.append({url, text, Localized::format("Copy %@", {url})});
    }
    look.linksFooter = Localized::text(
        "From a terminal or a script: dockhaven eject-all, or dockhaven eject NAME. Other programs can call "
        "EjectAllDrives and EjectDrive of com.qorvel72.dockhaven.Actions on the session bus.");
    look.fileManagerHeader = Localized::text("File Manager");
    look.fileManagerText = Localized::text(
        "Right-click a file or folder in the file manager, then What’s Using This? (in Files, under Scripts).");
    look.fileManagerNote = Localized::text(
        "Dockhaven adds the action to Files, Nemo and Dolphin. Not in the menu? Close every window of the file manager "
        "and open it again.");

    look.privacy = {
        Localized::text("Dockhaven looks at which of your processes have files open on a drive, using the system’s "
                        "process information. It reads file names and paths, never what’s inside the files, and keeps "
                        "nothing but its eject history and drive rules."),
        Localized::format("The history (drive names, dates and the names of apps that blocked an eject) is a file on "
                          "this computer: %@. Clear it from the History page.",
                          {RuleEditorContent::abbreviatedHome(historyPath, homePath)}),
        Localized::format("Drive rules keep the drives you’ve connected (name, size, kind) and what to do with each in "
                          "%@, plus a list of the files already copied from each drive. Files are copied only when you "
                          "set a drive to, only to the folder you choose, and nothing on the drive is changed or deleted.",
                          {RuleEditorContent::abbreviatedHome(rulesPath, homePath)}),
        Localized::text("Dockhaven goes online only to look for updates and, when you open More Apps, to download the "
                        "list of the maker’s other apps from the maker’s web site, at most once a day and the same file "
                        "for everyone. It needs no special permissions and never asks for an administrator password; "
                        "where the system’s policy wants one to eject a drive, the system asks for it itself."),
    };
    return look;
}

// An empty optional equals none of the tags, so it runs through the loop and ends at 0 just as an
// unknown tag does. "privacy" matches at i = 2; "Privacy" matches nothing, since case counts, and
// gives 0.
int tabIndex(const std::optional<QString>& tag) {
    for (int i = 0; i < 4; ++i) {
        if (tag == QLatin1String(tags[i])) {
            return i;
        }
    }
    return 0;
}

} // namespace SettingsContent

namespace {

// Qt reads a single & in a check box's text as the mark of a shortcut letter and hides it.
// Doubling keeps it visible: "Cards & Sticks" is passed as "Cards && Sticks" and shown with one &.
// The copy is needed because replace changes the string it is called on.
QString checkText(const QString& title) {
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The accessible name takes the title as it is, without the doubled &. The box has no parent yet;
// the layout it is added to gives it one.
QCheckBox* toggle(const QString& title) {
    auto* box = new QCheckBox(checkText(title));
    box->setAccessibleName(title);
    return box;
}

// Plain text is set outright because QLabel otherwise guesses the format, and a path containing
// something like <b> could be drawn as markup.
QLabel* label(const QString& text, bool caption = false, bool wrap = true) {
    auto* shown = new QLabel(text);
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(wrap);
    if (caption) {
        shown->setFont(TextStyle::caption());
        shown->setForegroundRole(QPalette::PlaceholderText);
    }
    return shown;
}

// The new layout installs itself on the box and is owned by it, which is why its pointer is
// dropped here. Callers reach it through box->layout(), and automationTab relies on it being a
// QVBoxLayout.
QGroupBox* section(const QString& header) {
    auto* box = new QGroupBox(header);
    box->setAccessibleName(header);
    new QVBoxLayout(box);
    return box;
}

} // namespace

// defaults may be null: the window then opens on General and the chosen tab is not stored. The
// model and the defaults are held through QPointer, so the handlers that run later check them
// before use.
SettingsWindow::SettingsWindow(AppModel& model, Platform::Defaults* defaults, MoreAppsFactory moreApps, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint),
      model_(&model), defaults_(defaults) {
    // The Privacy tab has to name real files, so a model without a history path of its own falls
    // back to the standard one. The rules path does the same, also when the model has no rule
    // book.
    const QString historyPath = model.historyURL().isEmpty() ? History::standardPath() : model.historyURL();
    const QString rulesPath = model.rules() && !model.rules()->rulesFilePath().isEmpty() ? model.rules()->rulesFilePath()
                                                                                          : RuleBook::standardPath();
    look_ = SettingsContent::look(historyPath, rulesPath, QDir::homePath());
    setWindowTitle(look_.windowTitle);
    // No size of its own: the window that holds it takes 580 × 480 as its least and grows where
    // a larger font or a longer language needs more.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget;
    layout->addWidget(tabs_);
    // The order matches look_.tabs. An empty factory counts as false and gives the built-in view;
    // a factory that is set must return a widget, because the loop uses it unchecked. addTab then
    // makes the tab widget the owner of each page.
    QWidget* pages[] = {generalTab(), automationTab(), privacyTab(), moreApps ? moreApps() : new MoreAppsView};
    for (int i = 0; i < 4; ++i) {
        const SettingsTabLook& tab = look_.tabs.at(i);
        pages[i]->setAccessibleName(tab.title);
        tabs_->addTab(pages[i], Platform::Symbols::icon(tab.symbol), tab.title);
        pages[i]->setProperty(Platform::Symbols::property, tab.symbol);
    }
    tabs_->setCurrentIndex(
        SettingsContent::tabIndex(defaults_ ? defaults_->stringValue(QLatin1String(SettingsContent::tabKey)) : std::nullopt));
    // Connected only after the stored tab is restored. QTabWidget already reports a change when
    // its first tab is added, so an earlier connection would write "general" over the stored tag
    // before it was read.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // The index is -1 when no tab is current, and there is no tag to store for that.
        if (defaults_ && index >= 0 && index < look_.tabs.size()) {
            defaults_->setValue(QLatin1String(SettingsContent::tabKey), look_.tabs.at(index).tag);
        }
    });

    // These bring in changes made elsewhere, such as the launch-at-login box of the welcome
    // window. One slot serves all five because it re-reads the whole state.
    connect(&model, &AppModel::launchAtLoginChanged, this, &SettingsWindow::syncFromModel);
    connect(&model, &AppModel::showDiskImagesChanged, this, &SettingsWindow::syncFromModel);
    connect(&model, &AppModel::showNetworkSharesChanged, this, &SettingsWindow::syncFromModel);
    connect(&model, &AppModel::hotkeyEnabledChanged, this, &SettingsWindow::syncFromModel);
    connect(&model, &AppModel::hotkeyWorksChanged, this, &SettingsWindow::syncFromModel);
    syncFromModel();
}

// Creates three of the boxes syncFromModel fills. They are left unchecked here, since their state
// comes from the model at the end of the constructor.
QWidget* SettingsWindow::generalTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* first = section(QString());
    launch_ = toggle(look_.launchAtLogin);
    // The box shows what the system reports after the change, not what was clicked. Each box
    // follows toggled, not clicked: a screen reader's toggle changes the box without a click.
    connect(launch_, &QCheckBox::toggled, this, [this](bool on) {
        if (model_) {
            model_->setLaunchAtLogin(on);
        }
        // Called directly, not left to launchAtLoginChanged, so the box is put right even when the
        // model's value did not change. If the user ticks it and the model still answers false, it
        // goes back to unticked.
        syncFromModel();
    });
    first->layout()->addWidget(launch_);
    layout->addWidget(first);
    auto* drives = section(look_.drivesHeader);
    diskImages_ = toggle(look_.showDiskImages);
    connect(diskImages_, &QCheckBox::toggled, this, [this](bool on) {
        if (model_) {
            model_->setShowDiskImages(on);
        }
    });
    drives->layout()->addWidget(diskImages_);
    networkShares_ = toggle(look_.showNetworkShares);
    connect(networkShares_, &QCheckBox::toggled, this, [this](bool on) {
        if (model_) {
            model_->setShowNetworkShares(on);
        }
    });
    drives->layout()->addWidget(networkShares_);
    drives->layout()->addWidget(label(look_.drivesFooter, true));
    layout->addWidget(drives);
    layout->addStretch(1);
    return page;
}

QWidget* SettingsWindow::automationTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* keyboard = section(look_.keyboardHeader);
    hotkey_ = toggle(look_.hotkey);
    connect(hotkey_, &QCheckBox::toggled, this, [this](bool on) {
        if (model_) {
            model_->setHotkeyEnabled(on);
        }
    });
    keyboard->layout()->addWidget(hotkey_);
    // The note is always built and laid out; syncFromModel alone decides whether it shows.
    hotkeyNote_ = label(look_.hotkeyUnavailable, true);
    keyboard->layout()->addWidget(hotkeyNote_);
    layout->addWidget(keyboard);

    auto* links = section(look_.linksHeader);
    // copyButtons_ is filled in the order of look_.links, so button i copies link i.
    for (const LinkRowLook& link : look_.links) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Wrapping is off so that a link stays on one line and reads as one piece.
        QLabel* url = label(link.url, false, false);
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSizeF(TextStyle::callout().pointSizeF());
        url->setFont(fixed);
        url->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(url);
        texts->addWidget(label(link.text, true, false));
        row->addLayout(texts, 1);
        auto* copy = new QToolButton;
        copy->setAutoRaise(true);
        Platform::Symbols::show(copy, QStringLiteral("doc.on.doc"));
        copy->setToolTip(Localized::text("Copy"));
        copy->setAccessibleName(link.copyName);
        // The handler runs long after this pass of the loop, so it holds its own copy of the link
        // instead of the loop's reference.
        const QString text = link.url;
        connect(copy, &QToolButton::clicked, this, [text] { copyLink(text); });
        copyButtons_.append(copy);
        row->addWidget(copy);
        // Layouts can be nested only through the box layout's own addLayout, which QLayout lacks.
        // The cast holds because section() gives every group box a QVBoxLayout.
        static_cast<QVBoxLayout*>(links->layout())->addLayout(row);
    }
    links->layout()->addWidget(label(look_.linksFooter, true));
    layout->addWidget(links);

    auto* files = section(look_.fileManagerHeader);
    files->layout()->addWidget(label(look_.fileManagerText));
    files->layout()->addWidget(label(look_.fileManagerNote, true));
    layout->addWidget(files);
    layout->addStretch(1);
    return page;
}

QWidget* SettingsWindow::privacyTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* box = section(QString());
    for (qsizetype i = 0; i < look_.privacy.size(); ++i) {
        QLabel* paragraph = label(look_.privacy.at(i));
        // Only the opening paragraph keeps the normal text colour; the later ones are dimmed as
        // detail.
        if (i > 0) {
            paragraph->setForegroundRole(QPalette::PlaceholderText);
        }
        // Lets the user select and copy the file paths named in the text.
        paragraph->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->layout()->addWidget(paragraph);
    }
    layout->addWidget(box);
    layout->addStretch(1);
    return page;
}

void SettingsWindow::syncFromModel() {
    if (!model_) {
        return;
    }
    // Without the blockers, setChecked would emit toggled on a change and the handlers would send
    // the model's own values back to it; the launch box would also call this method again from
    // within. They last until the method returns.
    const QSignalBlocker a(launch_), b(diskImages_), c(networkShares_), d(hotkey_);
    launch_->setChecked(model_->launchAtLogin());
    diskImages_->setChecked(model_->showDiskImages());
    networkShares_->setChecked(model_->showNetworkShares());
    hotkey_->setChecked(model_->hotkeyEnabled());
    // While the key works, it is named as the desktop names it; otherwise as the app asks for it.
    const QString key = model_->hotkeyWorks() ? model_->hotkeyKey() : SettingsContent::hotkeyText;
    // The desktop may bind a key without naming it. key is then empty and the label falls back to
    // the wording without a name.
    const QString title = SettingsContent::hotkeyLabel(key);
    hotkey_->setText(checkText(title));
    hotkey_->setAccessibleName(title);
    // Shown only when the user wants the key and it could not be had: on and working hides it, off
    // hides it whatever hotkeyWorks says.
    hotkeyNote_->setVisible(model_->hotkeyEnabled() && !model_->hotkeyWorks());
}

void SettingsWindow::copyLink(const QString& url) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto* data = new QMimeData;
    // Sets only the plain text form, so a paste never brings formatting along. setMimeData then
    // hands the object to the clipboard, which deletes it; it must not be deleted or reused here.
    data->setText(url);
    clipboard->setMimeData(data);
}
