/*
 * Floats a card near the top right of the screen that asks what to do with a connected drive.
 * AskPanel follows the controller: a queue update builds, keeps or hides the card for the first
 * waiting drive, and a changed book rebuilds it when that drive's rule differs. AskView turns the
 * controller's choices into buttons and sends clicks back as a choice, a rule change or a
 * dismissal, which alters the queue and so comes round to AskPanel again. The queue is the shared
 * state; the panel itself remembers just the identifier of the drive it shows.
 */
#include "DockhavenApp/Rules/AskPanel.h"

#include "DockhavenApp/Words/Localized.h"
#include "DockhavenApp/Words/VolumeIcon.h"
#include "Platform/Desktop/DesktopIcons.h"
#include "Platform/Desktop/FloatingPanel.h"
#include "Platform/Desktop/Symbols.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int rightInset = 16;
constexpr int topInset = 10;

// A title shown in a button: its "&" is a character, not a mnemonic.
QString buttonText(const QString& title) {
    QString text = title;
    // Qt draws a doubled ampersand as one, so "R&D" becomes "R&&D" here and reads "R&D" on the
    // button.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString rowSymbol(const RuleStep& step) {
    switch (step.which()) {
    case RuleStep::Case::copy:
        return QStringLiteral("square.and.arrow.down.on.square");
    case RuleStep::Case::openApp:
        return QStringLiteral("app.badge");
    case RuleStep::Case::shortcut:
        return QStringLiteral("bolt.fill");
    case RuleStep::Case::openInFinder:
        return QStringLiteral("folder");
    case RuleStep::Case::eject:
        return QStringLiteral("eject.fill");
    }
    return {};
}

// The panel's window: a rounded card drawn on a transparent, frameless tool window.
class AskPanelWindow final : public QWidget {
public:
    AskPanelWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Without this the corners outside the rounded card would be filled as a square window.
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowTitle(Localized::text("Drive connected"));
        setAccessibleName(windowTitle());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        setFixedWidth(askPanelWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the border on
        // whole pixels and inside the widget: at a width of 380 the path runs from 0.5 to 379.5.
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.fillPath(card, palette().window());
        painter.setPen(QPen(palette().mid(), 1));
        painter.drawPath(card);
    }
};

} // namespace

// On a 1920 by 1080 area at the origin, x is 1920 - 380 - 16 = 1524 and y is 10; with no screen x
// is 1440 - 380 - 16 = 1044. The height is taken as given and is not cut to the area.
QRect askPanelFrame(const std::optional<QRect>& available, int height) {
    const QRect area = available.value_or(QRect(0, 0, 1440, 900));
    return QRect(area.x() + area.width() - askPanelWidth - rightInset, area.y() + topInset, askPanelWidth, height);
}

// The rule is read once, into rule_, and the rows are built from that state; AskPanel::followRule
// compares it with the book to see when the view is out of date. volume_ is declared before rule_,
// so its identifier is already there when the rule is looked up.
AskView::AskView(DriveRulesController& controller, MountedVolume volume, StepTitle stepTitle,
                 std::function<void(const MountedVolume&)> setUp, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      volume_(std::move(volume)),
      rule_(controller_.book().rule(volume_.id)),
      stepTitle_(std::move(stepTitle)) {
    const QString connected = Localized::format("%@ is connected", {volume_.name});
    setAccessibleName(connected);
    const DriveRule& rule = rule_;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* icon = new QLabel;
    icon->setFixedSize(36, 36);
    const VolumeIcon::Content picture = VolumeIcon::content(volume_.kind, volume_.mountPath, 36);
    // The symbol goes in first and stays when the theme has none of the listed icon names.
    Platform::Symbols::show(icon, picture.symbol, 36, palette().color(QPalette::WindowText));
    if (picture.source == VolumeIcon::Content::Source::themeIcon) {
        for (const QString& name : picture.themeIconNames) {
            if (QIcon::hasThemeIcon(name)) {
                icon->setPixmap(QIcon::fromTheme(name).pixmap(36, 36));
                break;
            }
        }
    }
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* name = new QLabel(connected);
    name->setTextFormat(Qt::PlainText);
    QFont headline = name->font();
    headline.setBold(true);
    name->setFont(headline);
    titles->addWidget(name);
    auto* question = new QLabel(Localized::text("What should Dockhaven do?"));
    question->setTextFormat(Qt::PlainText);
    question->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(question);
    header->addLayout(titles, 1);
    close_ = new QToolButton;
    close_->setAutoRaise(true);
    Platform::Symbols::show(close_, QStringLiteral("xmark.circle.fill"));
    close_->setToolTip(Localized::text("Not now"));
    close_->setAccessibleName(Localized::text("Not now"));
    connect(close_, &QToolButton::clicked, this, [this] { controller_.dismissAsk(volume_); });
    header->addWidget(close_, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(6);
    layout->addLayout(rows);
    for (const RuleStep& step : controller_.askChoices(volume_)) {
        const QString title = stepTitle_ ? stepTitle_(step) : step.describe();
        // The step is captured by value, as the button outlives the list this loop walks.
        QPushButton* row = addRow(title, rowSymbol(step), [this, step] { controller_.runAskChoice(step, volume_); });
        // An app that is there shows its own icon; the symbol stays for one that is gone.
        if (const auto* app = std::get_if<RuleStep::OpenApp>(&step.value); app && QFileInfo::exists(app->path)) {
            const QIcon appIcon = app->path.endsWith(QStringLiteral(".desktop")) ? Platform::DesktopIcons::forApp(app->path)
                                                                                  : Platform::DesktopIcons::forFile(app->path);
            if (!appIcon.isNull()) {
                row->setIcon(appIcon);
            }
        }
        rows->addWidget(row);
        // Return clicks this row. askChoices puts the file manager step first, so the row exists
        // whatever the rule holds.
        if (step.which() == RuleStep::Case::openInFinder && openRow_ == nullptr) {
            openRow_ = row;
        }
    }
    // Without a copy folder askChoices offers no copy step, so this row takes its place and leads
    // to the setup instead of starting a job.
    if (!rule.copyTo || rule.copyTo->isEmpty()) {
        rows->addWidget(addRow(Localized::text("Copy new files to a folder…"), QStringLiteral("square.and.arrow.down.on.square"),
                               [this, setUp] { setUp(volume_); }));
    }

    // The caption names the copy and the Shortcut alone because runAskChoice adds the eject after
    // just those two.
    if (rule.ejectWhenDone) {
        auto* caption = new QLabel(Localized::text("Ejects when the copy or Shortcut is done"));
        caption->setTextFormat(Qt::PlainText);
        caption->setForegroundRole(QPalette::PlaceholderText);
        caption->setProperty(Platform::Symbols::property, QStringLiteral("eject"));
        QFont small = caption->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        caption->setFont(small);
        layout->addWidget(caption);
    }

    auto* footer = new QHBoxLayout;
    auto* setUpButton = new QPushButton(buttonText(Localized::text("Set Up…")));
    setUpButton->setFlat(true);
    setUpButton->setAccessibleName(Localized::text("Set Up…"));
    connect(setUpButton, &QPushButton::clicked, this, [this, setUp] { setUp(volume_); });
    footer->addWidget(setUpButton);
    auto* dontAsk = new QPushButton(buttonText(Localized::text("Don’t Ask for This Drive")));
    dontAsk->setFlat(true);
    dontAsk->setAccessibleName(Localized::text("Don’t Ask for This Drive"));
    connect(dontAsk, &QPushButton::clicked, this, [this] {
        // Read afresh from the book, not from rule_, so that an edit made since the view was built
        // is not written over. The rule is stored before the drive is dismissed; this view may be
        // replaced on the way, but lives on until the event loop deletes it.
        DriveRule updated = controller_.book().rule(volume_.id);
        updated.mode = DriveRule::Mode::nothing;
        controller_.setRule(updated, volume_.id);
        controller_.dismissAsk(volume_);
    });
    footer->addWidget(dontAsk);
    footer->addStretch(1);
    waiting_ = new QLabel;
    waiting_->setTextFormat(Qt::PlainText);
    waiting_->setForegroundRole(QPalette::PlaceholderText);
    footer->addWidget(waiting_);
    layout->addLayout(footer);
    refreshWaiting();
}

QPushButton* AskView::addRow(const QString& title, const QString& symbol, const std::function<void()>& action) {
    auto* row = new QPushButton;
    const int textWidth = askPanelWidth - 2 * 14 - 18 - 8 - 24;
    // The room for the text is 380 - 28 - 18 - 8 - 24 = 302 pixels. Shortening comes before the
    // ampersands are doubled; the other way round, the doubled ones would count towards the width
    // and a pair could be cut in half. The accessible name keeps the full title.
    row->setText(buttonText(row->fontMetrics().elidedText(title, Qt::ElideMiddle, textWidth)));
    row->setAccessibleName(title);
    Platform::Symbols::show(row, symbol);
    row->setIconSize(QSize(18, 18));
    row->setMinimumHeight(32);
    row->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
    connect(row, &QPushButton::clicked, this, action);
    return row;
}

void AskView::refreshWaiting() {
    // The shown drive is itself in the queue, so three asks read "Waiting: 2". An empty queue
    // gives -1, which hides the line just as 0 does.
    const qsizetype others = controller_.asks().size() - 1;
    waiting_->setVisible(others >= 1);
    waiting_->setText(others >= 1 ? Localized::format("Waiting: %lld", {std::int64_t{others}}) : QString());
}

void AskView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && openRow_ != nullptr) {
        // A click on the button, not a call of its action, keeps the key and the mouse on one
        // path. Escape does the same with the close button.
        openRow_->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

AskPanel::AskPanel(DriveRulesController& controller, const DriveRulesController::Services& services, QObject* parent)
    : QObject(parent),
      controller_(controller),
      clock_(services.clock),
      announcer_(services.announcer),
      stepTitle_(services.stepTitle),
      defaults_(services.defaults),
      openWindow_(services.openWindow) {
    // This signal also comes when the queue was set to an equal list, which asksChanged does not;
    // update() then restarts the 90 seconds.
    connect(&controller_, &DriveRulesController::askQueueUpdated, this, &AskPanel::update);
    connect(&controller_, &DriveRulesController::bookChanged, this, &AskPanel::followRule);
}

AskPanel::~AskPanel() = default;

void AskPanel::update() {
    const QList<MountedVolume>& asks = controller_.asks();
    if (asks.isEmpty()) {
        if (panel_) {
            panel_->hide();
        }
        // With the identifier cleared, the same drive counts as new when it is next asked about,
        // and is announced again.
        shownID_.reset();
        dismissTask_.reset();
        return;
    }
    const MountedVolume first = asks.first();
    if (!panel_) {
        panel_ = std::make_unique<AskPanelWindow>();
        // On every workspace, above other windows, out of taskbars and pagers.
        panel_->winId();
        // winId() has to come first: it creates the native window, and until then windowHandle()
        // is null.
        Platform::markAsFloatingPanel(panel_->windowHandle());
    }
    // The view is rebuilt and announced only when the head of the queue changes. A second drive
    // joining behind the first leaves the buttons alone, but raises the waiting count and restarts
    // the time.
    if (!shownID_ || *shownID_ != first.id) {
        showView(first);
        if (announcer_) {
            announcer_->announce(
                Localized::format("%@ is connected. Dockhaven can open it or copy its new files.", {first.name}),
                Platform::Announcer::Priority::medium);
        }
    }
    view_->refreshWaiting();
    place();

    dismissTask_.reset();
    if (clock_) {
        // The alarm keeps the identifier it was set for, so dismissLater can tell whether that
        // drive is still the one shown.
        const QString id = first.id;
        dismissTask_ = clock_->after(askPanelSeconds, [this, id] { dismissLater(id); });
    }
}

// Needs panel_ to exist already. It neither announces the drive nor touches the dismissal alarm,
// so followRule can use it for a quiet rebuild.
void AskPanel::showView(const MountedVolume& volume) {
    if (view_) {
        view_->hide();
        // Deleted later, not at once: the call may come from a click on one of the old view's own
        // buttons, whose handler still has to return. Hiding it first takes it out of the layout
        // meanwhile.
        view_->deleteLater();
    }
    view_ = new AskView(controller_, volume, stepTitle_, [this](const MountedVolume& shown) { setUp(shown); });
    panel_->layout()->addWidget(view_);
    shownID_ = volume.id;
}

void AskPanel::followRule() {
    if (!view_ || !shownID_ || controller_.book().rule(*shownID_) == view_->rule()) {
        return;
    }
    // The reference points into the old view, which is still alive while showView reads it because
    // its deletion is put off.
    showView(view_->volume());
    view_->refreshWaiting();
    place();
}

void AskPanel::place() {
    int height = askPanelDefaultHeight;
    if (view_) {
        // A view just built has not been laid out; activating its layout brings the size up to
        // date before it is measured.
        view_->layout()->activate();
        const int fitting = view_->hasHeightForWidth() ? view_->heightForWidth(askPanelWidth) : -1;
        height = fitting > 0 ? fitting : view_->sizeHint().height();
    }
    std::optional<QRect> available;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        available = screen->availableGeometry();
    } else if (!QGuiApplication::screens().isEmpty()) {
        available = QGuiApplication::screens().first()->availableGeometry();
    }
    panel_->setGeometry(askPanelFrame(available, height));
    // Shown and raised, never activated: the user's typing stays in the app it was going to.
    panel_->show();
    panel_->raise();
}

void AskPanel::dismissLater(const QString& id) {
    if (!shownID_ || *shownID_ != id) {
        return;
    }
    for (const MountedVolume& volume : controller_.asks()) {
        if (volume.id == id) {
            // The loop must end here: dismissAsk replaces the very list it is walking.
            controller_.dismissAsk(volume);
            return;
        }
    }
}

// The page and the selected drive are set before the window is opened, so that it can come up on
// the right rule. The dismissal may retire the view that owns `volume`, yet the reference holds
// until control is back in the event loop.
void AskPanel::setUp(const MountedVolume& volume) {
    controller_.dismissAsk(volume);
    controller_.setSelected(volume.id);
    if (defaults_) {
        defaults_->setValue(QStringLiteral("mainPage"), QStringLiteral("rules"));
    }
    if (openWindow_) {
        openWindow_(QStringLiteral("main"));
    }
}
