/*
 * Builds the main window: a toolbar with a page picker and three actions above a stack of four
 * pages. The chosen page is kept as a text tag in the defaults, not in a member, and update()
 * derives the whole toolbar and the visible page from that tag and the model. A click on a segment
 * therefore writes the tag and then calls update(), and changes of the defaults or the model lead
 * to the same method. The button ids, the tags, the titles and the page list are tied together by
 * position, so they must keep one order.
 */
#include "DockhavenApp/Windows/MainWindow.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Views/AccessibleChoice.h"
#include "DockhavenApp/Windows/FilesPage.h"
#include "DockhavenApp/Windows/HistoryPage.h"
#include "DockhavenApp/Words/Localized.h"
#include "Platform/Desktop/Symbols.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSizePolicy>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// Takes up spare width. One stands on each side of the picker, so the two share the free room and
// hold it between them.
QWidget* spacer(QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return widget;
}

// A toolbar action shows its symbol, its title in its tool tip and accessible name: a page's
// own buttons with the same titles (the lookup's Check Again) are not shown twice.
QToolButton* toolButton(QWidget* parent, const QString& symbol) {
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    Platform::Symbols::show(button, symbol);
    return button;
}

} // namespace

namespace MainWindowContent {

// The position of a tag is also the id of its segment button and the index of its title in
// toolbar(); a new page has to be added at the same place in each.
QStringList pageTags() {
    return {QStringLiteral("drives"), QStringLiteral("files"), QStringLiteral("rules"), QStringLiteral("history")};
}

MainPage pageFor(const QString& stored) {
    if (stored == QLatin1String("history")) {
        return MainPage::history;
    }
    if (stored == QLatin1String("files")) {
        return MainPage::files;
    }
    if (stored == QLatin1String("rules")) {
        return MainPage::rules;
    }
    // Unknown or empty text lands on the drives page, so a damaged setting still opens something.
    return MainPage::drives;
}

// Works out the toolbar's state from plain arguments, without reading the model or a widget.
MainToolbarContent toolbar(const QString& stored, bool hasDrives, bool ejectingAll, const QString& hotkey) {
    MainToolbarContent content;
    content.page = pageFor(stored);
    // Looks for the exact tag, unlike pageFor(). For a stored "other" this gives -1 while the page
    // is drives, so the drives page is shown with no segment checked.
    content.selectedSegment = static_cast<int>(pageTags().indexOf(stored));
    content.segmentTitles = {Localized::text("Drives"), Localized::text("Files"), Localized::text("Rules"),
                             Localized::text("History")};
    content.pickerName = Localized::text("Page");
    content.showsChoose = stored == QLatin1String("files");
    content.chooseTitle = Localized::text("Choose…");
    content.chooseTooltip = Localized::text("Choose a file or folder to see what’s using it");
    content.checkAgainTitle = Localized::text("Check Again");
    content.checkAgainTooltip = content.showsChoose ? Localized::text("Check the file again")
                                                    : Localized::text("Check the drives again");
    content.ejectAllTitle = Localized::text("Eject All");
    // The key is named only if the caller passes one; update() passes none when the hotkey is off
    // or doesn't work.
    content.ejectAllTooltip = hotkey.isEmpty() ? Localized::text("Eject every drive")
                                               : Localized::format("Eject every drive (%@)", {hotkey});
    // Needs at least one drive and no Eject All under way, which keeps a second one from being
    // started by this button.
    content.ejectAllEnabled = hasDrives && !ejectingAll;
    return content;
}

} // namespace MainWindowContent

MainWindow::MainWindow(AppModel& model, Services services, QWidget* parent)
    : QMainWindow(parent), model_(model), services_(std::move(services)) {
    setWindowTitle(QStringLiteral("Dockhaven"));
    setObjectName(QStringLiteral("main"));
    resize(920, 640);
    // Done before the pages are made, since two of them are given these services below.
    services_.pageServices = PageServices::filled(std::move(services_.pageServices));

    toolbar_ = addToolBar(QString());
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    // With the toggle action disabled and the context menu suppressed, the toolbar can't be hidden
    // by way of its menu.
    toolbar_->toggleViewAction()->setEnabled(false);
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);

    toolbar_->addWidget(spacer(toolbar_));
    auto* picker = new QWidget(toolbar_);
    picker->setFixedWidth(380);
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    segments_ = new QButtonGroup(picker);
    segments_->setExclusive(true);
    const QStringList tags = MainWindowContent::pageTags();
    for (int index = 0; index < tags.size(); ++index) {
        auto* segment = new QToolButton(picker);
        // Only one is checked at a time (or none, for a stored page that names none).
        AccessibleChoice::mark(segment);
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The index becomes the button's id, which idClicked reports and update() uses to find the
        // button again.
        segments_->addButton(segment, index);
        pickerRow->addWidget(segment);
    }
    picker->setAccessibleName(Localized::text("Page"));
    toolbar_->addWidget(picker);
    toolbar_->addWidget(spacer(toolbar_));

    // The window's actions as one group that keeps its width when Choose… comes and goes, so
    // the picker stays where it is from page to page.
    auto* actions = new QWidget(toolbar_);
    auto* actionsRow = new QHBoxLayout(actions);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(2);
    choose_ = toolButton(actions, QStringLiteral("doc.viewfinder"));
    QSizePolicy keepsRoom = choose_->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    choose_->setSizePolicy(keepsRoom);
    checkAgain_ = toolButton(actions, QStringLiteral("arrow.clockwise"));
    ejectAll_ = toolButton(actions, QStringLiteral("eject.fill"));
    for (QToolButton* button : {choose_, checkAgain_, ejectAll_}) {
        actionsRow->addWidget(button);
    }
    toolbar_->addWidget(actions);

    stack_ = new QStackedWidget(this);
    stack_->setMinimumSize(760, 520);
    setCentralWidget(stack_);
    // A page maker may be unset or return null. A blank widget then takes the slot, so the pages
    // after it keep their positions in the list.
    const auto makeOr = [this](const MainWindowPages::Make& make) -> QWidget* {
        QWidget* made = make ? make(model_, stack_) : nullptr;
        return made ? made : new QWidget(stack_);
    };
    // The order has to follow the values of MainPage, because the enum is cast to an index into
    // this list.
    pages_ = {makeOr(services_.pages.drives), new FilesPage(model_, services_.pageServices, stack_),
              makeOr(services_.pages.rules), new HistoryPage(model_, services_.pageServices, stack_)};
    for (QWidget* page : std::as_const(pages_)) {
        stack_->addWidget(page);
    }

    // idClicked comes from clicks and not from setChecked(), so the checking done in update()
    // doesn't lead back here.
    connect(segments_, &QButtonGroup::idClicked, this, [this](int index) {
        if (services_.defaults) {
            services_.defaults->setValue(QString::fromLatin1(MainWindowContent::pageKey),
                                         MainWindowContent::pageTags().value(index));
        }
        // Called directly because without defaults no change is announced. The tag is then still
        // "drives", and this call moves the checked segment back to match it.
        update();
    });
    connect(choose_, &QToolButton::clicked, this, &MainWindow::choose);
    connect(checkAgain_, &QToolButton::clicked, this, &MainWindow::recheck);
    connect(ejectAll_, &QToolButton::clicked, this, [this] { model_.ejectAll(false); });
    if (services_.defaults) {
        // Follows changes of the page made elsewhere through the same defaults; other keys are
        // ignored.
        connect(services_.defaults.get(), &Platform::Defaults::changed, this, [this](const QString& key) {
            if (key == QLatin1String(MainWindowContent::pageKey)) {
                update();
            }
        });
    }
    connect(&model_, &AppModel::drivesChanged, this, &MainWindow::update);
    connect(&model_, &AppModel::ejectingAllChanged, this, &MainWindow::update);
    connect(&model_, &AppModel::hotkeyEnabledChanged, this, &MainWindow::update);
    connect(&model_, &AppModel::hotkeyWorksChanged, this, &MainWindow::update);
    // The buttons have no titles and no page has been chosen until this first call.
    update();
}

// The raw tag, not checked against the known ones; a missing setting or missing defaults both read
// as "drives".
QString MainWindow::stored() const {
    if (!services_.defaults) {
        return QStringLiteral("drives");
    }
    return services_.defaults->stringValue(QString::fromLatin1(MainWindowContent::pageKey), QStringLiteral("drives"));
}

MainPage MainWindow::page() const {
    return MainWindowContent::pageFor(stored());
}

QWidget* MainWindow::pageWidget(MainPage page) const {
    // value() returns a null pointer for an index outside the list.
    return pages_.value(static_cast<int>(page));
}

// Brings the toolbar and the stack in line with the stored tag and the model. It can be called at
// any time and repeated freely, as it sets every state anew. Inside this class the name hides
// QWidget::update(), so a plain call comes here and doesn't ask for a repaint.
void MainWindow::update() {
    const QString hotkey = model_.hotkeyEnabled() && model_.hotkeyWorks() ? model_.hotkeyKey() : QString();
    const MainToolbarContent content =
        MainWindowContent::toolbar(stored(), !model_.drives().isEmpty(), model_.ejectingAll(), hotkey);
    const QList<QAbstractButton*> buttons = segments_->buttons();
    // An exclusive group refuses to uncheck its checked button, which would leave the old segment
    // marked when the selection is -1. Exclusivity is lifted for the loop and restored after it.
    segments_->setExclusive(false);
    for (int index = 0; index < buttons.size(); ++index) {
        QAbstractButton* segment = segments_->button(index);
        segment->setText(content.segmentTitles.value(index));
        segment->setAccessibleName(content.segmentTitles.value(index));
        segment->setChecked(index == content.selectedSegment);
    }
    segments_->setExclusive(true);

    // The button keeps its space when hidden, as set in the constructor, so the other actions
    // don't move.
    choose_->setVisible(content.showsChoose);
    choose_->setText(content.chooseTitle);
    choose_->setAccessibleName(content.chooseTitle);
    // Qt guesses whether a tool tip is rich text; escaping keeps a character such as < from being
    // read as markup.
    choose_->setToolTip(content.chooseTooltip.toHtmlEscaped());
    checkAgain_->setText(content.checkAgainTitle);
    checkAgain_->setAccessibleName(content.checkAgainTitle);
    checkAgain_->setToolTip(content.checkAgainTooltip.toHtmlEscaped());
    ejectAll_->setText(content.ejectAllTitle);
    ejectAll_->setAccessibleName(content.ejectAllTitle);
    ejectAll_->setToolTip(content.ejectAllTooltip.toHtmlEscaped());
    ejectAll_->setEnabled(content.ejectAllEnabled);

    stack_->setCurrentWidget(pages_.value(static_cast<int>(content.page)));
}

// One button with two meanings: on the files page it repeats the lookup, on the others it
// refreshes the drives and then checks for idle ones.
void MainWindow::recheck() {
    if (page() == MainPage::files && stored() == QLatin1String("files")) {
        model_.recheckLookup();
        return;
    }
    model_.refresh();
    model_.checkIdleDrives();
}

void MainWindow::choose() {
    // The chooser is dereferenced here, so the page services must hold one before the first click.
    chooseFilesToCheck(model_, *services_.pageServices.chooser, this);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Only a show made by the program itself starts the check for idle drives.
    if (!event->spontaneous()) {
        model_.checkIdleDrives();
    }
}
