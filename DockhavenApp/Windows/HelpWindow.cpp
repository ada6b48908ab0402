/*
 * Builds the help window: titled texts in one scrolling column, then a button for mail to support
 * and one for the product page. makeHelpWindow turns a HelpView into a window of its own, and the
 * view's constructor makes all widgets once from HelpContent. A click only builds a link and hands
 * it to the DesktopActions the view was given. Nothing here updates the texts after construction.
 */
#include "DockhavenApp/Windows/HelpWindow.h"

#include "DockhavenApp/Windows/Heading.h"
#include "DockhavenApp/Words/Localized.h"
#include "DockhavenApp/Words/LookupWords.h"
#include "Platform/Desktop/DesktopActions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace HelpContent {

namespace {

constexpr const char* supportAddress = "support@qorvel72.example";
constexpr const char* productPageText = "https://qorvel72.example/dockhaven";

} // namespace

// Neighbouring literals are joined before Localized::text sees them, so each paragraph goes in as
// one string, and a piece needs its trailing space or the words at the break run together. The
// section on files and folders is the exception: its paragraph, the hint for the given file
// manager and the link form are fetched separately and joined with single spaces.
QList<Section> sections(Platform::FileManager fileManager) {
    using Localized::text;
    // These are fixed texts, tied to no constant elsewhere. Figures and commands in them, such as
    // the 10 seconds before an app is brought to the front, have to be changed by hand when the
    // behaviour changes.
    return {
        {text("How Dockhaven finds what’s using a drive"),
         text(
             "Dockhaven looks at every one of your own processes, the way the lsof command does: files open "
             "on the drive, a current folder on it (a terminal window after cd), a program started from it, "
             "and files mapped into memory. It matches on the drive itself, so files reached through links "
             "count too. It takes a fraction of a second and changes nothing.")},
        {text("What it can’t see"),
         text(
             "The system’s background services (file indexers, the desktop’s volume monitor and others) run "
             "as the system, and without an administrator no app, this one included, can look inside them. "
             "When nothing of yours holds a drive but the system still refuses, Dockhaven says a system "
             "service is using it, names it when the system does, and tries once more after a moment; these "
             "services usually let go within seconds.")},
        {text("Eject and Quit and Eject"),
         text("Eject never touches a drive your apps are using; you get the list instead. Quit and Eject "
              "asks those apps to quit, the same as closing their windows, so an app with unsaved work asks "
              "first; if one is still open after about 10 seconds, Dockhaven brings it to the front and "
              "waits. An app that cannot be asked politely is not offered Quit. Command-line programs are "
              "stopped only when you tick them; system services, the file manager and other people’s "
              "processes are never quit.")},
        {text("What’s using a file or folder"),
         text(
             "When a file won’t move, rename or leave the Trash because it is in use, open the Files page "
             "and drop it there (or choose it); Dockhaven lists every app and program of yours that has it "
             "open, works in it or runs from it, grouped by app, with the files each holds; folders are "
             "checked with everything inside them. Quit asks one app to quit, the same as closing its "
             "windows; command-line programs are stopped only after you confirm.") +
             QLatin1Char(' ') + LookupWords::fileManagerHint(fileManager, false) + QLatin1Char(' ') +
             text("The link form is dockhaven://whats-using?path=/path/to/file.")},
        {text("Drive rules"),
         text("Choose what happens when a drive or card is connected: on the Rules page pick a drive and "
              "choose Ask each time (a small panel offers Open in File Manager and the steps set up), Do "
              "these steps, or Do nothing. The steps: copy the files that were not copied before to a folder "
              "(optionally only certain endings, such as jpg or gcode.3mf), open an app, run a shortcut by "
              "name (a program of that name in the shortcuts folder of dockhaven-shortcuts) with the drive "
              "as its input, and eject when done. Nothing on the drive is changed or deleted, and hidden "
              "files such as .Trash-1000 are skipped. Disk images and network shares never trigger rules. "
              "The switch at the top of the Rules page pauses every rule.")},
        {text("Force Eject"), text("The last resort, behind a warning. The system unmounts the drive even "
                                   "though something is using it, and open files can lose changes or be "
                                   "damaged. Dockhaven never forces anything on its own.")},
        {text("Time Machine"),
         text("Where Time Machine’s tool (tmutil) is installed and backing up to a drive, Dockhaven says so; "
              "it can wait for the backup to finish and then eject, or ask Time Machine to stop the backup "
              "(which finishes the next time it runs). Without it, no drive is ever shown as backing up.")},
        {text("Eject All, the shortcut and automation"),
         text("Eject All ejects every drive, one after another, and lists the result for each. Where the "
              "desktop lets Dockhaven have it, Ctrl+Alt+Super+E (or the key the desktop gives it instead, "
              "named in Settings) does it from any app; elsewhere, Settings says so, and the command "
              "dockhaven eject-all can be given a key in your desktop’s keyboard settings. From a terminal "
              "or a script, use dockhaven eject-all or dockhaven eject NAME. "
              "Links: dockhaven://eject-all, dockhaven://eject?drive=Name, dockhaven://check?drive=Name.")},
        {text("Disk images and network shares"), text("They’re hidden at first. Turn them on in Settings › General.")},
        {text("Privacy"),
         text(
             "Dockhaven reads process and file names, never file contents, and keeps only its eject history "
             "and drive rules on this computer. Drive rules copy files only when you set them to, to the "
             "folder you choose. It goes online only for updates and for downloading the list of the maker’s "
             "other apps when you open it (at most once a day; the same file for everyone).")},
    };
}

// Set part by part, so QUrl takes care of the encoding. The address is the path and not the host,
// as a mailto link has no "//" part; the result has the form mailto:address?subject=Dockhaven. The
// subject is not localized, so it is the same in every language.
QUrl supportMail() {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QString::fromLatin1(supportAddress));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Dockhaven"));
    url.setQuery(query);
    return url;
}

QUrl productPage() {
    // Parsed at the first call only; later calls return a copy of the same value.
    static const QUrl page(QString::fromLatin1(productPageText));
    return page;
}

} // namespace HelpContent

// Keeps only a reference to the desktop actions, which must therefore outlive the view: a click
// can need them at any time while it exists.
HelpView::HelpView(Platform::DesktopActions& desktop, QWidget* parent) : QWidget(parent), desktop_(desktop) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The column follows the width of the scroll area, so the wrapped paragraphs reflow when the
    // window is resized. This matters because the horizontal bar is off: a wider column would have
    // its right side cut with no way to reach it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* column = new QWidget(scroll);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(18);
    layout->setContentsMargins(24, 24, 24, 24);
    // The hint about the file manager is settled here, for the one that is the default when the
    // view is made.
    for (const HelpContent::Section& section : HelpContent::sections(Platform::defaultFileManager())) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        auto* title = new QLabel(section.title, column);
        // By default a QLabel guesses the format and could take text that looks like markup for
        // rich text; plain text shows each character as written.
        title->setTextFormat(Qt::PlainText);
        QFont headline = title->font();
        headline.setBold(true);
        title->setFont(headline);
        // Bold type makes a heading only for the eye; this mark lets a screen reader move from
        // section to section.
        markAsHeading(title);
        auto* body = new QLabel(section.body, column);
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        // Lets the reader select commands and link forms in the text, such as dockhaven eject-all,
        // and copy them.
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->addWidget(title);
        box->addWidget(body);
        layout->addLayout(box);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* mail = new QPushButton(Localized::text("Email Support"), column);
    mail->setAccessibleName(mail->text());
    auto* web = new QPushButton(Localized::text("Dockhaven on the Web"), column);
    web->setAccessibleName(web->text());
    // Passing this as the context ends the connection together with the view, so the lambda cannot
    // run with a dangling pointer. The link is built at the click, not beforehand.
    connect(mail, &QPushButton::clicked, this, [this] { desktop_.openLink(HelpContent::supportMail()); });
    connect(web, &QPushButton::clicked, this, [this] { desktop_.openLink(HelpContent::productPage()); });
    buttons->addWidget(mail);
    buttons->addWidget(web);
    // Keeps both buttons at their own width at the start of the row; the stretch added to the
    // column afterwards takes up spare height below them.
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    // Comes last because the scroll area expects a widget that already has its layout; one given a
    // layout only afterwards may not become visible. The scroll area also takes ownership of the
    // column.
    scroll->setWidget(column);
}

QWidget* makeHelpWindow(Platform::DesktopActions& desktop, QWidget* parent) {
    auto* window = new HelpView(desktop, parent);
    // A widget with a parent is otherwise drawn inside it; the flag makes it a separate window
    // that the parent still owns. It is set before the window is shown, since changing window
    // flags hides a visible widget. The window is returned hidden, and without a parent the caller
    // has to delete it: closing it only hides it, as no delete-on-close attribute is set.
    window->setWindowFlag(Qt::Window);
    window->setWindowTitle(Localized::text("Dockhaven Help"));
    window->setObjectName(QStringLiteral("help"));
    // Only the starting size; the user can still resize the window, and the column scrolls when it
    // does not fit.
    window->resize(HelpContent::windowWidth, HelpContent::windowHeight);
    return window;
}
