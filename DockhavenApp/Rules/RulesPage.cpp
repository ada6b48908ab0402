/*
 * Draws the Drive Rules page in one direction: a function without widgets turns the controller's
 * book, mounted drives, jobs and selection into plain look values, and the page's refresh copies
 * those values into widgets. User input goes the other way: each handler on this page calls a
 * setter of the controller and then refreshes, so the widgets show what the controller holds
 * afterwards. The controller's four change signals lead to the same refresh, so it can run more
 * than once for one change and has to be repeatable. Rows are reused by position, while the editor
 * is replaced only when the current drive changes.
 */
#include "DockhavenApp/Rules/RulesPage.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Rules/DriveRulesController.h"
#include "DockhavenApp/Rules/RuleEditor.h"
#include "DockhavenApp/Rules/RulesUiParts.h"
#include "DockhavenApp/Views/AccessibleChoice.h"
#include "DockhavenApp/Views/ViewText.h"
#include "DockhavenApp/Words/Localized.h"
#include "DockhavenApp/Words/RuleWords.h"
#include "Platform/Desktop/Symbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace RulesPageContent {

RulesPageLook look(const DriveRulesController& controller, const DisplayNames::DesktopEntryName& entryName) {
    const RuleBook& book = controller.book();
    RulesPageLook look;
    look.title = Localized::text("Drive Rules");
    look.rulesOn = !book.paused;
    look.switchTitle = Localized::text("Drive rules");
    look.switchCaption = book.paused
                             ? Localized::text("Paused: nothing happens when a drive is connected.")
                             : Localized::text("When a drive or card is connected, Dockhaven asks or does what you set.");
    look.headerTinted = book.paused;
    look.newDrivesTitle = Localized::text("New drives");
    look.newDrivesEntries = {RuleWords::title(DriveRule::Mode::ask), RuleWords::title(DriveRule::Mode::nothing)};
    // The index follows the order of the entries above, and the picker's handler maps it back the
    // same way: 1 is nothing, everything else is ask.
    look.newDrivesIndex = book.newDrives == DriveRule::Mode::nothing ? 1 : 0;

    look.empty = book.volumes.isEmpty();
    look.listHeading = Localized::text("Drives Dockhaven has seen");
    // The fallback to the first drive stays in this local and is never written to the controller.
    // While nothing is selected, the current drive is therefore whichever one the book lists first
    // at that moment.
    std::optional<QString> current = controller.selected();
    if (!current && !book.volumes.isEmpty()) {
        current = book.volumes.constFirst().id;
    }
    for (const KnownVolume& known : book.volumes) {
        RuleRowLook row;
        row.id = known.id;
        row.name = known.name;
        row.summary = RuleWords::summary(known.rule, entryName);
        row.kind = known.kind;
        const auto mounted = controller.mounted().constFind(known.id);
        if (mounted != controller.mounted().constEnd()) {
            row.connected = true;
            row.mountPath = mounted->mountPath;
        }
        const auto job = controller.jobs().constFind(known.id);
        // A finished job stays in the map until the next one replaces it, so finding a job is not
        // enough: only one without results counts as working.
        row.working = job != controller.jobs().constEnd() && job->isRunning();
        // An empty optional equals no id, and a selected id that is not in the book leaves every
        // row unmarked.
        row.selected = current == known.id;
        look.rows.append(row);
    }
    // The selection may name a drive the book does not hold. Then the editor id stays empty, and
    // refresh takes the old editor away without making another.
    if (current && book.volume(*current)) {
        look.editorId = current;
    }
    look.emptyTitle = Localized::text("No drives yet");
    look.emptyText = Localized::text(
        "Connect a drive or card and it shows up here. Then choose what happens each time it’s connected: ask, open it "
        "in the file manager, copy its new files to a folder, open an app or run a Shortcut, and eject when done.");
    return look;
}

} // namespace RulesPageContent

// Builds the parts without any drive's data; show() fills them in. The row starts with the
// connected label and the progress bar not hidden, so it needs one full pass through show() before
// it is right.
DriveRuleRow::DriveRuleRow(QWidget* parent) : QAbstractButton(parent) {
    AccessibleChoice::mark(this);
    setCheckable(true);
    // The mark comes from the look's selected flag, which follows the controller, and not from Qt
    // unchecking sibling buttons.
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);
    icon_ = new QLabel;
    layout->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = RulesUi::plainLabel();
    name_->setFont(RulesUi::scaledFont(name_->font(), 1.0, QFont::DemiBold));
    texts->addWidget(name_);
    summary_ = RulesUi::captionLabel();
    summary_->setWordWrap(true);
    texts->addWidget(summary_);
    connected_ = RulesUi::plainLabel();
    connected_->setText(Localized::text("Connected now"));
    connected_->setProperty(Platform::Symbols::property, QStringLiteral("bolt.horizontal.fill"));
    connected_->setFont(RulesUi::scaledFont(connected_->font(), 0.85, QFont::DemiBold));
    QPalette green = connected_->palette();
    green.setColor(QPalette::WindowText, RulesUi::green());
    connected_->setPalette(green);
    texts->addWidget(connected_);
    layout->addLayout(texts, 1);
    working_ = new QProgressBar;
    // Equal minimum and maximum of 0 make Qt draw a busy indicator with no percentage.
    working_->setRange(0, 0);
    working_->setTextVisible(false);
    working_->setFixedSize(40, 8);
    working_->setAccessibleName(Localized::text("Working"));
    layout->addWidget(working_, 0, Qt::AlignVCenter);
    // The row is one element: its parts take no clicks of their own.
    for (QWidget* child : {static_cast<QWidget*>(icon_), static_cast<QWidget*>(name_), static_cast<QWidget*>(summary_),
                           static_cast<QWidget*>(connected_), static_cast<QWidget*>(working_)}) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// Takes the place of QWidget::show() for callers holding a DriveRuleRow, since a method of the
// same name hides the inherited one.
void DriveRuleRow::show(const RuleRowLook& look) {
    // A click on the shown row unchecks it; the selection did not move, so the mark comes back.
    setChecked(look.selected);
    // A new row holds a default look, so a default look passed in would compare equal and leave
    // the row unfilled. The empty name label tells that first call apart; a drive with an empty
    // name is simply refilled each time.
    if (look == look_ && !name_->text().isEmpty()) {
        return;
    }
    look_ = look;
    RulesUi::showVolumeIcon(icon_, look.kind, look.mountPath, 30, look.connected);
    name_->setText(look.name);
    summary_->setText(look.summary);
    connected_->setVisible(look.connected);
    working_->setVisible(look.working);
    // The screen reader gets the row's state as one phrase: a connected drive with a running job
    // reads as its summary, then "Connected now", then "Working", joined by commas.
    QStringList description{look.summary};
    if (look.connected) {
        description.append(Localized::text("Connected now"));
    }
    if (look.working) {
        description.append(Localized::text("Working"));
    }
    setAccessibleName(look.name);
    setAccessibleDescription(description.join(QStringLiteral(", ")));
    update();
}

// The size comes from the layout of the labels, because the button has no text of its own.
QSize DriveRuleRow::sizeHint() const { return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint(); }

void DriveRuleRow::paintEvent(QPaintEvent*) {
    // Only the selection fill and the focus outline are painted here; the labels paint themselves
    // on top.
    if (!look_.selected && !hasFocus()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the outline inside the widget. At a width of 200 the path runs
    // from 0.5 to 199.5, so a pen 1 wide covers 0 to 1 and 199 to 200 and is not cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // Reads the look and not isChecked(), because a click flips the checked state before the
    // controller has been asked.
    if (look_.selected) {
        QColor fill = RulesUi::accent();
        fill.setAlphaF(0.16f);
        painter.fillPath(shape, fill);
    }
    if (hasFocus()) {
        painter.setPen(QPen(RulesUi::accent(), 1));
        painter.drawPath(shape);
    }
}

// The model may have no rules controller. The caller still gets a widget, an empty one, and needs
// no null check.
QWidget* RulesPage::forModel(AppModel& model, QWidget* parent) {
    if (DriveRulesController* rules = model.rules()) {
        return new RulesPage(*rules, nullptr, parent);
    }
    return new QWidget(parent);
}

// Builds every widget first, then connects the controller, then refreshes once. The order matters,
// as refresh uses the widgets without checking them for null.
RulesPage::RulesPage(DriveRulesController& controller, std::shared_ptr<RuleChoosers> choosers, QWidget* parent)
    : QWidget(parent), controller_(controller), choosers_(std::move(choosers)) {
    // Tests the member, since the parameter has already been moved from. The same choosers are
    // handed to each editor the page makes.
    if (!choosers_) {
        choosers_ = std::make_shared<DialogRuleChoosers>();
    }
    setWindowTitle(Localized::text("Drive Rules"));
    setAccessibleName(Localized::text("Drive Rules"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    header_ = new QWidget;
    // The style sheet in refresh selects the header by this name, which keeps the paused tint off
    // the widgets inside it.
    header_->setObjectName(QStringLiteral("rulesHeader"));
    header_->setAttribute(Qt::WA_StyledBackground);
    auto* header = new QHBoxLayout(header_);
    header->setContentsMargins(20, 12, 20, 12);
    header->setSpacing(16);
    auto* switchBox = new QVBoxLayout;
    switchBox->setSpacing(1);
    switch_ = new QCheckBox(RulesUi::buttonText(Localized::text("Drive rules")));
    switch_->setFont(RulesUi::scaledFont(switch_->font(), 1.0, QFont::DemiBold));
    switch_->setAccessibleName(Localized::text("Drive rules"));
    // The switch changes nothing itself: the book decides what it shows. It follows toggled, not
    // clicked: a screen reader's toggle changes the box without a click.
    connect(switch_, &QCheckBox::toggled, this, [this](bool on) {
        // The refresh is needed even if the setter changes nothing and no signal comes: it puts
        // the switch back to what the book says.
        controller_.setPaused(!on);
        refresh();
    });
    switchBox->addWidget(switch_);
    switchCaption_ = RulesUi::captionLabel();
    switchBox->addWidget(switchCaption_);
    header->addLayout(switchBox);
    header->addStretch(1);
    auto* pickerLabel = RulesUi::plainLabel();
    pickerLabel->setText(Localized::text("New drives"));
    header->addWidget(pickerLabel);
    newDrives_ = new QComboBox;
    newDrives_->setAccessibleName(Localized::text("New drives"));
    // On Linux a screen reader names a combo box by its choice and reads its label from this.
    pickerLabel->setBuddy(newDrives_);
    newDrives_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pickerLabel->setBuddy(newDrives_);
    // Qt emits activated only for a user's choice, not when refresh sets the index.
    connect(newDrives_, &QComboBox::activated, this, [this](int index) {
        controller_.setNewDrivesMode(index == 1 ? DriveRule::Mode::nothing : DriveRule::Mode::ask);
        refresh();
    });
    header->addWidget(newDrives_);
    page->addWidget(header_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    page->addWidget(divider);

    body_ = new QStackedWidget;
    page->addWidget(body_, 1);

    content_ = new QWidget;
    auto* columns = new QHBoxLayout(content_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    auto* list = new QScrollArea;
    list->setFixedWidth(300);
    list->setWidgetResizable(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listContent = new QWidget;
    rowsLayout_ = new QVBoxLayout(listContent);
    rowsLayout_->setContentsMargins(14, 14, 14, 14);
    rowsLayout_->setSpacing(6);
    QLabel* listHeading = RulesUi::heading(Localized::text("Drives Dockhaven has seen"));
    listHeading->setFont(RulesUi::scaledFont(listHeading->font(), 0.85, QFont::DemiBold));
    listHeading->setForegroundRole(QPalette::PlaceholderText);
    rowsLayout_->addWidget(listHeading);
    rowsLayout_->addStretch(1);
    list->setWidget(listContent);
    columns->addWidget(list);
    auto* between = new QFrame;
    between->setFrameShape(QFrame::VLine);
    between->setFrameShadow(QFrame::Sunken);
    columns->addWidget(between);
    editorSlot_ = new QWidget;
    editorLayout_ = new QVBoxLayout(editorSlot_);
    editorLayout_->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(editorSlot_, 1);
    body_->addWidget(content_);

    emptyState_ = new QWidget;
    auto* empty = new QVBoxLayout(emptyState_);
    empty->setContentsMargins(30, 30, 30, 30);
    empty->setSpacing(10);
    empty->addStretch(1);
    auto* emptyIcon = new QLabel;
    Platform::Symbols::show(emptyIcon, QStringLiteral("sdcard"), 40, palette().color(QPalette::PlaceholderText));
    emptyIcon->setAccessibleName(QString());
    empty->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    QLabel* emptyTitle = RulesUi::plainLabel();
    emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle->setFont(RulesUi::scaledFont(emptyTitle->font(), 1.0, QFont::DemiBold));
    empty->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    QLabel* emptyText = RulesUi::captionLabel();
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setWordWrap(true);
    emptyText->setAlignment(Qt::AlignHCenter);
    emptyText->setMaximumWidth(460);
    empty->addLayout(ViewText::centred(emptyText));
    empty->addStretch(1);
    body_->addWidget(emptyState_);

    connect(&controller_, &DriveRulesController::bookChanged, this, &RulesPage::refresh);
    connect(&controller_, &DriveRulesController::mountedChanged, this, &RulesPage::refresh);
    connect(&controller_, &DriveRulesController::jobsChanged, this, &RulesPage::refresh);
    connect(&controller_, &DriveRulesController::selectedChanged, this, &RulesPage::refresh);
    // The signals report only later changes, so the state at opening is read here.
    refresh();
}

void RulesPage::refresh() {
    const DisplayNames::DesktopEntryName cachedName = [this](const QString& path) {
        const auto found = appNames_.constFind(path);
        // A failed lookup is stored too, so an entry without a readable name is not read again on
        // each redraw. A name that changes on disk shows up only in a new page.
        if (found != appNames_.constEnd()) {
            return *found;
        }
        const std::optional<QString> name = DisplayNames::readDesktopEntryName(path);
        appNames_.insert(path, name);
        return name;
    };
    look_ = RulesPageContent::look(controller_, cachedName);

    {
        // Without the blocker, setChecked would emit toggled when the book was paused elsewhere,
        // and the handler would write to the controller and enter refresh again.
        const QSignalBlocker quiet(switch_);
        switch_->setChecked(look_.rulesOn);
    }
    switchCaption_->setText(look_.switchCaption);
    switch_->setAccessibleDescription(look_.switchCaption);
    header_->setProperty("paused", look_.headerTinted);
    if (look_.headerTinted) {
        QColor tint = RulesUi::orange();
        tint.setAlphaF(0.08f);
        // HexArgb puts the alpha first: 0.08 becomes 20 of 255, so the colour starts with #14. The
        // plain name() would drop the alpha and give a solid header.
        header_->setStyleSheet(QStringLiteral("QWidget#rulesHeader { background: %1; }").arg(tint.name(QColor::HexArgb)));
    } else {
        header_->setStyleSheet(QString());
    }
    {
        const QSignalBlocker quiet(newDrives_);
        // The count is the whole test: 0 against 2 fills the picker on the first refresh, and
        // later ones leave the entries alone.
        if (newDrives_->count() != look_.newDrivesEntries.size()) {
            newDrives_->clear();
            newDrives_->addItems(look_.newDrivesEntries);
        }
        newDrives_->setCurrentIndex(look_.newDrivesIndex);
    }

    body_->setCurrentWidget(look_.empty ? emptyState_ : content_);
    // Both lookups are used unchecked, so these names must match the object names set in the
    // constructor.
    emptyState_->findChild<QLabel*>(QStringLiteral("emptyTitle"))->setText(look_.emptyTitle);
    emptyState_->findChild<QLabel*>(QStringLiteral("emptyText"))->setText(look_.emptyText);

    // Rows are kept and refilled; only the count changes the widgets.
    while (rows_.size() > look_.rows.size()) {
        // A row belongs to a position, not to a drive. If the book goes from A, B, C to A, C, the
        // third widget is deleted and the second is refilled with C.
        delete rows_.takeLast();
    }
    while (rows_.size() < look_.rows.size()) {
        auto* row = new DriveRuleRow;
        // The id is read from the row at click time, since a refill may have given the row another
        // drive. It listens to clicked because setChecked in show() emits toggled but not clicked,
        // so a redraw never selects anything.
        connect(row, &DriveRuleRow::clicked, this, [this, row] {
            controller_.setSelected(row->look().id);
            refresh();
        });
        // The last layout item is the stretch that holds the rows at the top. With the heading at
        // 0 and the stretch at 1, the first row goes in at 1 and the stretch moves to 2.
        rowsLayout_->insertWidget(rowsLayout_->count() - 1, row);
        rows_.append(row);
    }
    for (qsizetype i = 0; i < look_.rows.size(); ++i) {
        rows_.at(i)->show(look_.rows.at(i));
    }

    // One editor per current drive, kept while that drive stays current.
    if (editor_ && (!look_.editorId || editor_->volumeId() != *look_.editorId)) {
        // It may be the one whose button led here (Forget Drive), so it goes once that returns.
        RuleEditor* old = editor_;
        // The QPointer would clear itself only once the editor is destroyed, which deleteLater
        // puts off. Clearing it now lets the block below make the next editor in this same pass.
        editor_ = nullptr;
        old->hide();
        // Leaving the parent takes the old editor out of the layout at once, so the two editors
        // never share the slot. From here on only deleteLater frees it.
        old->setParent(nullptr);
        old->deleteLater();
    }
    if (!editor_ && look_.editorId) {
        // The layout gives the editor to the slot widget, which then owns it. Nothing more is
        // passed on later, as the editor follows the controller itself.
        editor_ = new RuleEditor(controller_, *look_.editorId, choosers_);
        editorLayout_->addWidget(editor_);
    }
}
