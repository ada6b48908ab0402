/*
 * Lays out the menu panel and keeps it in step with the model. The constructor builds the fixed
 * parts once and connects the model's and the rules controller's change signals to refresh, which
 * derives what to show from the model and the current time and writes it into the widgets. Drive
 * cards are rebuilt only when the drive list differs, while job lines are kept per volume and
 * updated in place. Presses go the other way, to the model, the rules controller or the Services
 * callbacks, and their effects come back through the same signals.
 */
#include "DockhavenApp/Panel/MenuPanel.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Panel/AboutDialog.h"
#include "DockhavenApp/Panel/EmptyDrives.h"
#include "DockhavenApp/Panel/MenuPanelShown.h"
#include "DockhavenApp/Panel/PanelCards.h"
#include "DockhavenApp/Updates/Updater.h"
#include "DockhavenApp/Views/ViewText.h"
#include "DockhavenApp/Views/WindowOpening.h"
#include "DockhavenApp/Words/Localized.h"
#include "Platform/Defaults/Defaults.h"
#include "Platform/Desktop/Symbols.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void makeSecondary(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
}

// Bold is set either way, so leaving the argument out also removes boldness the font came with.
QFont scaled(QFont font, qreal scale, bool bold = false) {
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    return font;
}

QPushButton* linkButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    return button;
}

// As tall as its content at the width it has, up to the panel's limit, then scrolling. A scroll
// area keeps the size hint it had when its content grows or shrinks (a card that fills in once
// its check is done), so it asks its own layout again whenever the content's layout changes.
class DrivesScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // True only once content is set, since the height is worked out from that content.
    bool hasHeightForWidth() const override { return widget() != nullptr; }
    // Content shorter than the limit gets its own height and needs no scrolling; taller content
    // gets the limit and scrolls inside it.
    int heightForWidth(int width) const override {
        return std::min(contentHeight(width), menuPanelDrivesMaxHeight);
    }
    // A size hint is asked for without a width, so the height is worked out for the width the area
    // will have: the panel's fixed width less its left and right margins of 14 each.
    QSize sizeHint() const override {
        QSize hint = QScrollArea::sizeHint();
        hint.setHeight(heightForWidth(menuPanelWidth - 28));
        return hint;
    }
    // The least height equals the hinted one, so a crowded layout cannot squeeze the cards below
    // it.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    // QScrollArea installs itself as event filter on the widget it is given, so the content's
    // LayoutRequest arrives here without further setup. The event still goes on to the base class,
    // which uses the same filter to follow the content's resizing.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int contentHeight(int width) const {
        const QWidget* content = widget();
        if (content == nullptr) {
            return 0;
        }
        // The frame takes its width on both sides: it comes off before the content is measured and
        // is added back to the height. The lower bound keeps a width smaller than the frame from
        // going negative.
        const int inner = std::max(0, width - 2 * frameWidth());
        // Wrapped text grows taller as it gets narrower, so the plain size hint serves only for
        // content whose height does not depend on its width.
        const int height = content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
        return height + 2 * frameWidth();
    }
};

// One running rule job: what it does now, Stop during the copy, and the copy's progress. It is
// updated in place, so a press on Stop and its release land on the same button while progress
// arrives.
class RuleJobLine final : public QFrame {
public:
    // The line is bound to one volume for its life, because the Stop handler captures the volume's
    // id; set changes only what is displayed.
    RuleJobLine(const QString& volumeId, DriveRulesController* rules, QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("ruleJob"));
        auto* layout = new QVBoxLayout(this);
        layout->setSpacing(4);
        layout->setContentsMargins(10, 10, 10, 10);
        auto* top = new QHBoxLayout;
        text_ = new OneLineLabel(QString(), Qt::ElideRight, this);
        text_->setFont(scaled(text_->font(), 0.95));
        text_->setObjectName(QStringLiteral("jobText"));
        top->addWidget(text_, 1);
        stop_ = linkButton(Localized::text("Stop"), this);
        // The controller is not owned here and may be null or destroyed before the line is; the
        // guarded pointer makes a later press on Stop do nothing.
        const QPointer<DriveRulesController> controller(rules);
        connect(stop_, &QPushButton::clicked, this, [controller, volumeId] {
            if (controller) {
                controller->stopJob(volumeId);
            }
        });
        top->addWidget(stop_);
        layout->addLayout(top);
        bar_ = new QProgressBar(this);
        // A thousand steps let the bar move by tenths of a percent.
        bar_->setRange(0, 1000);
        bar_->setTextVisible(false);
        bar_->setAccessibleName(Localized::text("Copy progress"));
        layout->addWidget(bar_);
        line_ = new OneLineLabel(QString(), Qt::ElideMiddle, this);
        line_->setFont(scaled(line_->font(), 0.85));
        line_->setObjectName(QStringLiteral("jobLine"));
        makeSecondary(line_);
        layout->addWidget(line_);
    }

    // A job without progress hides the bar and the line below it and leaves their old values
    // alone; they are written again before the next progress is seen.
    void set(const RuleJobLineShown& shown) {
        text_->setText(shown.text);
        text_->setAccessibleName(shown.text);
        stop_->setVisible(shown.stop);
        bar_->setVisible(shown.progress.has_value());
        line_->setVisible(shown.progress.has_value());
        if (shown.progress) {
            // The fraction is held within 0 to 1 and then cut to a whole step: 0.4256 becomes 425,
            // and 1.2 becomes 1000.
            bar_->setValue(static_cast<int>(std::clamp(*shown.progress, 0.0, 1.0) * 1000));
            bar_->setAccessibleDescription(shown.progressLine);
            line_->setText(shown.progressLine);
            line_->setAccessibleName(shown.progressLine);
            // Qt reads a tool tip that looks like markup as rich text; escaping makes a "<" in the
            // line appear as typed.
            line_->setToolTip(shown.progressLine.toHtmlEscaped());
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill(0, 122, 255);
        // At 8 percent opacity the blue only tints the panel's background, so the text keeps its
        // contrast.
        fill.setAlphaF(0.08);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(path, fill);
        QFrame::paintEvent(event);
    }

private:
    OneLineLabel* text_ = nullptr;
    QPushButton* stop_ = nullptr;
    QProgressBar* bar_ = nullptr;
    OneLineLabel* line_ = nullptr;
};

} // namespace

MenuPanel::MenuPanel(AppModel& model, Services services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
    // Callbacks left empty get the program's own behaviour here, so the rest of the class calls
    // them without a test. The defaults and opener pointers are not filled in and are tested where
    // they are used.
    if (!services_.now) {
        services_.now = [] { return QDateTime::currentDateTimeUtc(); };
    }
    if (!services_.checkForUpdates) {
        services_.checkForUpdates = [] { Updater::shared().checkForUpdates(); };
    }
    if (!services_.showAbout) {
        services_.showAbout = [] { showAboutPanel(); };
    }
    if (!services_.quit) {
        services_.quit = [] { QCoreApplication::quit(); };
    }
    if (!services_.makeCard) {
        // The model goes in before the lambda copies the card services; set afterwards, it would
        // be missing from the copy that every card is made from.
        services_.cards.model = &model;
        services_.makeCard = [cards = services_.cards](const Drive& drive, QWidget* parent) {
            return makePanelCard(cards, drive, true, parent);
        };
    }
    setObjectName(QStringLiteral("menuPanelContent"));
    setFixedWidth(menuPanelWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    // The two side margins make the 28 that DrivesScroll::sizeHint and the width test for the
    // links subtract, so the three must change together.
    layout->setContentsMargins(14, 14, 14, 14);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* mark = new QLabel(this);
    Platform::Symbols::show(mark, QStringLiteral("eject.circle.fill"), 28, palette().color(QPalette::Highlight));
    header->addWidget(mark);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Dockhaven"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(scaled(title->font(), 1.1, true));
    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("subtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setFont(scaled(subtitle_->font(), 0.85));
    makeSecondary(subtitle_);
    names->addWidget(title);
    names->addWidget(subtitle_);
    header->addLayout(names);
    header->addStretch(1);
    auto* again = new QToolButton(this);
    again->setAutoRaise(true);
    Platform::Symbols::show(again, QStringLiteral("arrow.clockwise"));
    again->setToolTip(Localized::text("Check the drives again").toHtmlEscaped());
    again->setAccessibleName(Localized::text("Check the drives again"));
    connect(again, &QToolButton::clicked, this, &MenuPanel::recheck);
    header->addWidget(again);
    layout->addLayout(header);

    // Drives.
    drivesScroll_ = new DrivesScroll(this);
    drivesScroll_->setObjectName(QStringLiteral("drives"));
    // The card column follows the viewport's width, so cards wrap to fit; with the horizontal bar
    // switched off, anything wider would be cut.
    drivesScroll_->setWidgetResizable(true);
    drivesScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    drivesScroll_->setFrameShape(QFrame::NoFrame);
    // Maximum makes the hinted height the upper bound, so spare height in the panel does not
    // stretch the list beyond its cards.
    drivesScroll_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    cardsColumn_ = new QWidget(drivesScroll_);
    cardsLayout_ = new QVBoxLayout(cardsColumn_);
    cardsLayout_->setSpacing(8);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    drivesScroll_->setWidget(cardsColumn_);
    layout->addWidget(drivesScroll_);
    empty_ = new EmptyDrives(model_, true, this);
    layout->addWidget(empty_);

    // Newest result.
    newest_ = new QWidget(this);
    newest_->setObjectName(QStringLiteral("newestResult"));
    auto* newestRow = new QHBoxLayout(newest_);
    newestRow->setContentsMargins(0, 0, 0, 0);
    auto* check = new QLabel(newest_);
    const QColor green(52, 199, 89);
    Platform::Symbols::show(check, QStringLiteral("checkmark.circle.fill"), 16, green);
    newestRow->addWidget(check, 0, Qt::AlignTop);
    newestText_ = new QLabel(newest_);
    newestText_->setTextFormat(Qt::PlainText);
    newestText_->setWordWrap(true);
    newestText_->setFont(scaled(newestText_->font(), 0.95));
    QPalette greenText = newestText_->palette();
    // The symbol's green is light for text. darker(130) divides its brightness by 1.3, turning
    // (52, 199, 89) into about (40, 153, 68).
    greenText.setColor(QPalette::WindowText, green.darker(130));
    newestText_->setPalette(greenText);
    // Room for two lines and 2 pixels to spare: with a line spacing of 17 the limit is 36. A
    // longer result is cut off there and does not push the rest of the panel down.
    newestText_->setMaximumHeight(2 * newestText_->fontMetrics().lineSpacing() + 2);
    newestRow->addWidget(newestText_, 1);
    layout->addWidget(newest_);

    // Eject All.
    ejectAll_ = new QPushButton(this);
    ejectAll_->setObjectName(QStringLiteral("ejectAll"));
    ejectAll_->setDefault(true);
    ejectAll_->setMinimumHeight(34);
    ejectAll_->setAccessibleDescription(Localized::text("Ejects every drive, one after another"));
    // The label's symbol and title at the leading edge, the hot key at the trailing one, laid
    // out side by side so a long title never runs under the hot key.
    ejectAll_->setProperty(Platform::Symbols::property, QStringLiteral("eject.fill"));
    auto* ejectAllRow = new QHBoxLayout(ejectAll_);
    ejectAllRow->setContentsMargins(10, 0, 10, 0);
    ejectAllRow->setSpacing(6);
    auto* ejectAllSymbol = new QLabel(ejectAll_);
    Platform::Symbols::show(ejectAllSymbol, QStringLiteral("eject.fill"), 16, palette().color(QPalette::ButtonText));
    // The labels lie on top of the button; without this attribute, on each of the three, a press
    // on the text would reach the label and not the button.
    ejectAllSymbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    ejectAllRow->addWidget(ejectAllSymbol);
    ejectAllTitle_ = new OneLineLabel(QString(), Qt::ElideRight, ejectAll_);
    ejectAllTitle_->setObjectName(QStringLiteral("ejectAllTitle"));
    ejectAllTitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ejectAllRow->addWidget(ejectAllTitle_, 1);
    ejectAllHotkey_ = new QLabel(ejectAll_);
    ejectAllHotkey_->setTextFormat(Qt::PlainText);
    makeSecondary(ejectAllHotkey_);
    ejectAllHotkey_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ejectAllRow->addWidget(ejectAllHotkey_);
    connect(ejectAll_, &QPushButton::clicked, this, &MenuPanel::ejectAll);
    layout->addWidget(ejectAll_);

    // Running rule jobs.
    jobsBox_ = new QWidget(this);
    jobsLayout_ = new QVBoxLayout(jobsBox_);
    jobsLayout_->setContentsMargins(0, 0, 0, 0);
    jobsLayout_->setSpacing(6);
    layout->addWidget(jobsBox_);

    // Links.
    auto* links = new QHBoxLayout;
    links->setSpacing(14);
    auto* files = linkButton(Localized::text("What’s using a file or folder?"), this);
    Platform::Symbols::show(files, QStringLiteral("doc.viewfinder"));
    connect(files, &QPushButton::clicked, this, [this] { openMainPage(QStringLiteral("files")); });
    rulesLink_ = linkButton(Localized::text("Drive rules"), this);
    connect(rulesLink_, &QPushButton::clicked, this, [this] { openMainPage(QStringLiteral("rules")); });
    Platform::Symbols::show(rulesLink_, QStringLiteral("wand.and.stars"));
    // Measured with the translated texts, the current font and the symbols already set, since each
    // of them changes the width the buttons ask for.
    if (files->sizeHint().width() + links->spacing() + rulesLink_->sizeHint().width() <= menuPanelWidth - 28) {
        links->addWidget(files);
        links->addStretch(1);
        links->addWidget(rulesLink_);
        layout->addLayout(links);
    } else {
        // Too long side by side (a longer language, a larger font): one above the other, whole.
        delete links;
        // The row was not yet added to the panel's layout and holds no items, so deleting it just
        // above leaves both buttons alone: they belong to the panel.
        auto* stacked = new QVBoxLayout;
        stacked->setSpacing(2);
        stacked->addWidget(files, 0, Qt::AlignLeading);
        stacked->addWidget(rulesLink_, 0, Qt::AlignLeading);
        layout->addLayout(stacked);
    }

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    // Footer.
    auto* footer = new QHBoxLayout;
    footer->setSpacing(14);
    // The outer lambda may capture by reference because it runs only within the constructor. The
    // click handler outlives it and so takes its own copy of the window's id.
    const auto addWindowLink = [&](const char* text, const QString& windowId) {
        auto* button = linkButton(Localized::text(text), this);
        connect(button, &QPushButton::clicked, this, [this, windowId] { openAppWindow(windowId); });
        footer->addWidget(button);
    };
    addWindowLink("Open Dockhaven", QStringLiteral("main"));
    addWindowLink("Settings…", QStringLiteral("settings"));
    addWindowLink("Help", QStringLiteral("help"));
    footer->addStretch(1);
    moreButton_ = new QToolButton(this);
    moreButton_->setAutoRaise(true);
    moreButton_->setPopupMode(QToolButton::InstantPopup);
    Platform::Symbols::show(moreButton_, QStringLiteral("ellipsis.circle"));
    moreButton_->setAccessibleName(Localized::text("More"));
    moreButton_->setToolTip(Localized::text("More").toHtmlEscaped());
    more_ = new QMenu(moreButton_);
    // The menu's handlers look up the callback in services_ when chosen, not when the menu is
    // built.
    more_->addAction(Localized::text("Check for Updates…"), this, [this] { services_.checkForUpdates(); });
    more_->addAction(Localized::text("About Dockhaven"), this, [this] { services_.showAbout(); });
    more_->addSeparator();
    more_->addAction(Localized::text("Quit Dockhaven"), this, [this] { services_.quit(); });
    moreButton_->setMenu(more_);
    footer->addWidget(moreButton_);
    layout->addLayout(footer);

    // Every signal leads to the same full refresh. That stays affordable during frequent changes
    // because the cards and the job lines are compared first and left alone when equal.
    connect(&model_, &AppModel::drivesChanged, this, &MenuPanel::refresh);
    connect(&model_, &AppModel::statesChanged, this, &MenuPanel::refresh);
    connect(&model_, &AppModel::recentChanged, this, &MenuPanel::refresh);
    connect(&model_, &AppModel::ejectingAllChanged, this, &MenuPanel::refresh);
    connect(&model_, &AppModel::hotkeyEnabledChanged, this, &MenuPanel::refresh);
    connect(&model_, &AppModel::hotkeyWorksChanged, this, &MenuPanel::refresh);
    // The model can be without a rules controller; the panel then follows the model's signals
    // only.
    if (DriveRulesController* rules = model_.rules()) {
        connect(rules, &DriveRulesController::bookChanged, this, &MenuPanel::refresh);
        connect(rules, &DriveRulesController::jobsChanged, this, &MenuPanel::refresh);
    }
    // The signals report only later changes, so the first contents are filled in here.
    refresh();
}

// Takes one snapshot of the facts and writes all of it, so the parts of the panel agree with each
// other. It may be called at any time after the constructor has made the widgets, and repeating it
// with the same facts changes nothing visible.
void MenuPanel::refresh() {
    const MenuPanelShown shown = menuPanelShown(MenuPanelFacts::of(model_, services_.now()));
    subtitle_->setText(shown.subtitle);
    rebuildCards();
    // Exactly one of the card list and the empty state is visible, both decided by the same test.
    drivesScroll_->setVisible(!model_.drives().isEmpty());
    empty_->setVisible(model_.drives().isEmpty());
    newest_->setVisible(shown.newestResult.has_value());
    newestText_->setText(shown.newestResult.value_or(QString()));
    newest_->setAccessibleName(shown.newestResult.value_or(QString()));
    ejectAll_->setVisible(shown.ejectAllShown);
    ejectAllTitle_->setText(shown.ejectAllText);
    ejectAll_->setAccessibleName(shown.ejectAllText);
    ejectAll_->setEnabled(shown.ejectAllEnabled);
    ejectAllHotkey_->setText(shown.hotkey);
    ejectAllHotkey_->setVisible(!shown.hotkey.isEmpty());
    Platform::Symbols::show(rulesLink_, shown.rulesSymbol);
    rulesLink_->setToolTip(shown.rulesToolTip.toHtmlEscaped());
    rebuildJobs(shown.jobs);
    // Asked for last, once the cards are in place and the list's visibility is settled, so the
    // panel's layout measures the new content.
    drivesScroll_->updateGeometry();
}

// Compares the drive list alone. A change in a drive's state, such as a finished check, therefore
// replaces no card and cannot take one away from under the pointer.
void MenuPanel::rebuildCards() {
    if (cardDrives_ == model_.drives()) {
        return;
    }
    cardDrives_ = model_.drives();
    while (QLayoutItem* item = cardsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, because this can run while a signal from one of
            // these cards is still being handled. Hiding takes the old card out of sight until
            // then.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller; deleting it does not delete the card it
        // held.
        delete item;
    }
    for (const Drive& drive : cardDrives_) {
        // A factory may return null for a drive, which then has no card and leaves no gap.
        if (QWidget* card = services_.makeCard(drive, cardsColumn_)) {
            cardsLayout_->addWidget(card);
            // A child made under a visible parent starts hidden, and layouts leave hidden widgets
            // out of their size; without this, adjustSize below would not count the card.
            card->show();
        }
    }
    cardsColumn_->adjustSize();
}

// Works in two passes: lines whose volume is no longer listed are removed, then each listed job is
// updated, created if missing, and moved to its place.
void MenuPanel::rebuildJobs(const QList<RuleJobLineShown>& jobs) {
    if (jobs == jobLines_) {
        return;
    }
    // Progress is part of the compared value, so each step of a copy passes the test above and
    // reaches set.
    jobLines_ = jobs;
    // Each job keeps its line while it runs; lines of jobs that ended go.
    QSet<QString> kept;
    for (const RuleJobLineShown& line : jobs) {
        kept.insert(line.volumeId);
    }
    // Ended lines must leave the layout before the positions are compared below: when A ends in A,
    // B, C, B and C move up to 0 and 1 and already sit where the new list wants them. erase
    // returns the next entry, so only the other branch advances.
    for (auto it = jobWidgets_.begin(); it != jobWidgets_.end();) {
        if (!kept.contains(it.key()) || it.value() == nullptr) {
            if (it.value() != nullptr) {
                jobsLayout_->removeWidget(it.value());
                it.value()->hide();
                it.value()->deleteLater();
            }
            it = jobWidgets_.erase(it);
        } else {
            ++it;
        }
    }
    for (qsizetype index = 0; index < jobs.size(); ++index) {
        const RuleJobLineShown& line = jobs.at(index);
        // The cast relies on this method being the one that fills the map, and with RuleJobLine
        // objects only. An unknown volume yields a null pointer here and gets a new line.
        auto* jobLine = static_cast<RuleJobLine*>(jobWidgets_.value(line.volumeId).data());
        if (jobLine == nullptr) {
            jobLine = new RuleJobLine(line.volumeId, model_.rules(), jobsBox_);
            jobWidgets_.insert(line.volumeId, jobLine);
        }
        jobLine->set(line);
        // A new line is not in the layout, so indexOf gives -1 and it is inserted. When A, B
        // becomes B, A, B moves from 1 to 0, which leaves A at 1 with nothing more to do.
        if (jobsLayout_->indexOf(jobLine) != index) {
            jobsLayout_->removeWidget(jobLine);
            jobsLayout_->insertWidget(static_cast<int>(index), jobLine);
        }
        jobLine->setVisible(true);
    }
    jobsBox_->setVisible(!jobs.isEmpty());
}

// The listing runs in the background, so the check that follows works on the drives known at the
// time of the press.
void MenuPanel::recheck() {
    model_.refresh();
    model_.checkIdleDrives();
}

// No announcement is asked for from the panel. A press while an Eject All is running joins that
// run and does not start a second one.
void MenuPanel::ejectAll() { model_.ejectAll(false); }

// The page is stored before the window is asked for, so the choice is already in the defaults when
// the window opens. Without defaults the window still opens, but the page is not passed on.
void MenuPanel::openMainPage(const QString& page) {
    if (services_.defaults != nullptr) {
        services_.defaults->setValue(QStringLiteral("mainPage"), page);
    }
    openAppWindow(QStringLiteral("main"));
}

void MenuPanel::openAppWindow(const QString& windowId) {
    if (services_.opener != nullptr) {
        services_.opener->open(windowId);
    }
}

// The texts depend on the time, which moves on without any signal while the panel is closed, so
// they are derived again on each showing. Idle drives are scanned anew as well; their results
// arrive later through statesChanged.
void MenuPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
    model_.checkIdleDrives();
}
