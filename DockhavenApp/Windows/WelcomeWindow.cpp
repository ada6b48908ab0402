/*
 * Builds the first-run window from plain text values and ties its controls to the app model. The
 * constructor lays out the header, the points, the launch-at-login box and the buttons, then calls
 * syncFromModel, which needs that box to exist. Toggling the box sets the model and reads the
 * result back, while launchAtLoginChanged brings in changes made elsewhere. The Get Started button
 * and the Return key both end in getStarted, which records the onboarding before it closes the
 * window.
 */
#include "DockhavenApp/Windows/WelcomeWindow.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Views/Components.h"
#include "DockhavenApp/Views/WindowOpening.h"
#include "DockhavenApp/Words/Localized.h"
#include "Platform/Desktop/Symbols.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace WelcomeContent {

// A desktop without a tray has no panel symbol to click, so the text must send the user to the
// main window instead. Both forms share one symbol, so only the words differ.
WelcomePoint wherePoint(bool hasTray) {
    if (hasTray) {
        return {QStringLiteral("menubar.rectangle"), Localized::text("It lives in the panel"),
                Localized::text(
                    "Click the eject symbol in the panel to see every drive, whether it’s ready, and what’s "
                    "using it.")};
    }
    return {QStringLiteral("menubar.rectangle"), Localized::text("It lives in its own window"),
            Localized::text(
                "The Dockhaven window shows every drive, whether it’s ready, and what’s using it. Open "
                "Dockhaven again to bring it back.")};
}

// hasTray affects the first point only; the rest of the text is the same on every desktop.
WelcomeLook look(bool hasTray) {
    WelcomeLook look;
    look.windowTitle = Localized::text("Welcome to Dockhaven");
    look.title = Localized::text("Welcome to Dockhaven");
    look.subtitle = Localized::text("Find out what’s keeping a drive from ejecting.");
    look.points = {
        wherePoint(hasTray),
        {QStringLiteral("text.magnifyingglass"), Localized::text("It names the app, in plain words"),
         Localized::text("Which app has a file open, a terminal window sitting in a folder, a command-line program "
                         "still at work, and what to do about each.")},
        {QStringLiteral("eye.slash"), Localized::text("What it can’t see"),
         Localized::text("The system’s own background services run as the system, so only the system can look inside "
                         "them. When one holds a drive, Dockhaven says so and tries again for you.")},
        {QStringLiteral("lock.open"), Localized::text("No special permissions"),
         Localized::text("No administrator password of its own. Apps are only ever asked to quit, the same as closing "
                         "their windows, so they can ask you to save. Where the system wants a password to eject a "
                         "drive, the system asks for it itself.")},
    };
    look.launchAtLogin = Localized::text("Open Dockhaven when you log in");
    look.help = Localized::text("Help");
    look.getStarted = Localized::text("Get Started");
    return look;
}

} // namespace WelcomeContent

namespace {

// Fixes the format to plain text, since QLabel would otherwise guess and could treat a text with
// tags in it as markup. Wrapping stays off unless the caller turns it on, as the point texts do.
QLabel* plain(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// opener may be null, and Help then does nothing. It is kept as a bare pointer, so it has to
// outlive the window; the model is held through QPointer, which turns null when the model goes.
WelcomeWindow::WelcomeWindow(AppModel& model, WindowOpening* opener, bool hasTray, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint),
      model_(&model), opener_(opener), look_(WelcomeContent::look(hasTray)) {
    setWindowTitle(look_.windowTitle);
    // No size of its own: the window that holds it takes 600 × 560 as its least and grows where
    // a larger font or a longer language needs more (a fixed minimum here would keep it at that
    // width and cut the title).
    // Closing hides it; the shell decides when a window goes, and closing never quits.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 26, 26, 26);
    layout->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* icon = new QLabel;
    Platform::Symbols::show(icon, QStringLiteral("eject.circle.fill"), 48, tintColor(Tint::accent));
    header->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel* title = plain(look_.title);
    QFont bold = TextStyle::title();
    bold.setBold(true);
    title->setFont(bold);
    titles->addWidget(title);
    QLabel* subtitle = plain(look_.subtitle);
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    layout->addLayout(header);

    for (const WelcomePoint& point : look_.points) {
        auto* row = new QWidget;
        // The title and text are set on the row as well as shown in its labels, so a screen reader
        // can present each point as one item.
        row->setAccessibleName(point.title);
        row->setAccessibleDescription(point.text);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(12);
        auto* symbol = new QLabel;
        // A symbol drawn at 22 gets a column of 28 in every row, so the titles line up whatever
        // the width of each symbol.
        symbol->setFixedWidth(28);
        Platform::Symbols::show(symbol, point.symbol, 22, tintColor(Tint::accent));
        // Keeps the symbol beside the title when the text below wraps to several lines; centred,
        // it would slide down with the row's height.
        rowLayout->addWidget(symbol, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* pointTitle = plain(point.title);
        pointTitle->setFont(TextStyle::headline());
        texts->addWidget(pointTitle);
        QLabel* text = plain(point.text);
        text->setWordWrap(true);
        text->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(text);
        // The stretch of 1 gives the texts all the width the symbol does not use, which leaves the
        // wrapped text as few lines as possible.
        rowLayout->addLayout(texts, 1);
        layout->addWidget(row);
    }

    launch_ = new QCheckBox(look_.launchAtLogin);
    launch_->setAccessibleName(look_.launchAtLogin);
    // Toggled, not clicked: a screen reader's toggle changes the box without a click.
    connect(launch_, &QCheckBox::toggled, this, [this](bool on) {
        if (model_) {
            model_->setLaunchAtLogin(on);
        }
        // Reads the model back even if it sent no signal. When a change does not take, for example
        // a tick after which launchAtLogin() is still false, the box returns to what the model
        // reports.
        syncFromModel();
    });
    layout->addWidget(launch_);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    help_ = new QPushButton(look_.help);
    help_->setAccessibleName(look_.help);
    // An auto-default button can become the default one when it gets the focus. Turning that off
    // leaves the role to Get Started.
    help_->setAutoDefault(false);
    connect(help_, &QPushButton::clicked, this, [this] {
        if (opener_) {
            opener_->open(QStringLiteral("help"));
        }
    });
    buttons->addWidget(help_);
    buttons->addStretch(1);
    getStarted_ = new QPushButton(look_.getStarted);
    getStarted_->setAccessibleName(look_.getStarted);
    // Marks the button as the default. This is a plain QWidget, though, and Qt sends Return to a
    // default button only in a QDialog, so keyPressEvent does that part.
    getStarted_->setDefault(true);
    connect(getStarted_, &QPushButton::clicked, this, &WelcomeWindow::getStarted);
    buttons->addWidget(getStarted_);
    layout->addLayout(buttons);

    connect(&model, &AppModel::launchAtLoginChanged, this, &WelcomeWindow::syncFromModel);
    syncFromModel();
}

// Both the button and the Return key come here. The onboarding is recorded before the close, so it
// is already set when anything reacts to the window going. Closing the window by its title bar
// does not pass through here and leaves the record as it was.
void WelcomeWindow::getStarted() {
    if (model_) {
        model_->setOnboarded(true);
    }
    // The window that holds this view, whichever window the desktop made active.
    window()->close();
}

void WelcomeWindow::keyPressEvent(QKeyEvent* event) {
    // Return runs Get Started wherever the focus is, as a dialog's default button does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        getStarted();
        // The base class would mark the key as unhandled and let it travel on to a parent, so a
        // key that was used stops here.
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeWindow::syncFromModel() {
    if (!model_) {
        return;
    }
    // Keeps setChecked from emitting toggled, whose handler would set the model again and call
    // back into this method.
    const QSignalBlocker quiet(launch_);
    launch_->setChecked(model_->launchAtLogin());
}
