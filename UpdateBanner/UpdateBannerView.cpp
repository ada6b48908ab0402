/*
 * Shows the banner's current offer as a row of icon, message and buttons, with a popover for the
 * release notes. The functions in UpdateBannerContent turn an offer and a language into plain
 * descriptions, and the view makes widgets of them. Each offerChanged signal runs rebuild, which
 * discards the old row and builds a new one; fitMessage then picks the longest message that fits,
 * as it does again on each resize. Clicks and shortcuts meet in act, which reads the offer afresh
 * and either hands the answer to the banner or opens the notes or their web page.
 */
#include "UpdateBanner/UpdateBannerView.h"

#include "UpdateBanner/UpdateBannerTexts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace UpdateBannerContent {

namespace {

// Some keys hold characters outside ASCII, such as the apostrophe in "What’s New", so the bytes
// must be read as UTF-8 for the lookup to match.
QString t(const char* key, const QString& language, const QList<Platform::TextArgument>& arguments = {}) {
    return UpdateBannerTexts::text(QString::fromUtf8(key), language, arguments);
}

// The tooltips in buttons spell these combinations out as separate texts, with META as "Super", so
// a change of modifiers or key has to be made in both places.
QKeySequence withModifiers(Qt::Key key) { return QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | key); }

// The tooltips are keys of the app's own table.
QString appText(const char* key) { return QCoreApplication::translate("Dockhaven", key); }

} // namespace

QString accessibilityLabel(const QString& language) { return t("Update available", language); }

// The values fill the "%@" marks in order. For version 2.0 over 1.9 the detail reads "You have
// version 1.9." and the short title "Version 2.0"; fitMessage decides which parts are shown.
Message message(const UpdateBannerOffer& offer, const QString& language) {
    return Message{t("%@ %@ is available", language, {offer.appName, offer.version}),
                   t("You have version %@.", language, {offer.currentVersion}),
                   t("Version %@", language, {offer.version})};
}

// Used for the bar's button and the popover's, so both name the same step.
QString installTitle(const UpdateBannerOffer& offer, const QString& language) {
    return offer.stage == UpdateBannerStage::installing ? t("Restart to Update", language) : t("Install", language);
}

// Keeps the order of the offer's actions, which becomes the order of the buttons on screen. Only
// install is marked prominent, and rebuild makes that one the default button.
QList<Button> buttons(const UpdateBannerOffer& offer, const QString& language) {
    QList<Button> result;
    for (const UpdateBannerAction action : offer.actions()) {
        switch (action) {
        case UpdateBannerAction::whatsNew:
            result.append({action, t("What’s New", language), appText("Ctrl+Alt+Super+N"),
                           t("Shows what changed in version %@.", language, {offer.version}), false,
                           withModifiers(Qt::Key_N)});
            break;
        case UpdateBannerAction::skip:
            result.append({action, t("Skip This Version", language), appText("Ctrl+Alt+Super+S"),
                           t("Won’t offer version %@ again. Later versions still show here.", language, {offer.version}),
                           false, withModifiers(Qt::Key_S)});
            break;
        case UpdateBannerAction::later:
            result.append({action, t("Later", language), appText("Ctrl+Alt+Super+L"),
                           t("Hides this until the next check.", language), false, withModifiers(Qt::Key_L)});
            break;
        case UpdateBannerAction::install:
            result.append({action, installTitle(offer, language), appText("Ctrl+Alt+Super+I"),
                           t("Downloads the update, then restarts %@.", language, {offer.appName}), true,
                           withModifiers(Qt::Key_I)});
            break;
        }
    }
    return result;
}

// The third value says whether there is a page to link to; setShowNotes relies on it before it
// reads notesURL.
Popover popover(const UpdateBannerOffer& offer, const QString& language) {
    return Popover{t("What’s New in %@ %@", language, {offer.appName, offer.version}),
                   offer.notes,
                   offer.notesURL.has_value(),
                   t("Open Release Notes", language),
                   t("Close", language),
                   installTitle(offer, language)};
}

// Notes that came with the offer win over the web page, which is opened directly only when there
// is no text to show.
bool whatsNewOpensURL(const UpdateBannerOffer& offer) { return offer.notes.isEmpty() && offer.notesURL.has_value(); }

// Other schemes, such as file, are refused because the desktop would pass them to whatever program
// handles them. The scheme is compared in lower case.
bool mayOpen(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"https" || scheme == u"http");
}

} // namespace UpdateBannerContent

namespace {

// "&" shows as itself in a button.
QString buttonText(const QString& text) { return QString(text).replace(u'&', QStringLiteral("&&")); }

// Plain text is set explicitly because a QLabel otherwise guesses, and notes whose decoded
// references spell out a tag would be rendered as rich text.
QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    return label;
}

// The release-notes popover: Escape closes it, Return answers install.
class NotesPopover : public QFrame {
public:
    // As a popup window it also closes on a click outside it.
    explicit NotesPopover(QWidget* parent) : QFrame(parent, Qt::Popup) {}
    std::function<void()> onReturn;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onReturn) {
            // The handler set by setShowNotes closes this popover. WA_DeleteOnClose deletes it
            // later, from the event loop, so it still exists when the call returns.
            onReturn();
            return;
        }
        QFrame::keyPressEvent(event);
    }
};

} // namespace

// The layout has to exist before the first rebuild, which adds the row to it. The banner is held
// by reference and must outlive the view.
UpdateBannerView::UpdateBannerView(UpdateBanner& banner, QWidget* parent) : QWidget(parent), banner_(banner) {
    setObjectName(QStringLiteral("UpdateBanner"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&banner_, &UpdateBanner::offerChanged, this, &UpdateBannerView::rebuild);
    rebuild();
}

// Visibility counts, not mere existence, so a popover that is closed but not yet deleted does not
// block a new one.
bool UpdateBannerView::showNotes() const { return popover_ && popover_->isVisible(); }

// Finds the button by the "action" property that rebuild sets; null when the offer lacks that
// action, as with skip at the installing stage.
QPushButton* UpdateBannerView::button(UpdateBannerAction action) const {
    for (QPushButton* b : buttons_) {
        if (b->property("action").toInt() == int(action)) {
            return b;
        }
    }
    return nullptr;
}

void UpdateBannerView::rebuild() {
    // An open popover describes the offer that is being replaced.
    if (popover_) {
        popover_->close();
    }
    if (content_) {
        // Hidden at once so that the old row does not show beside the new one, but deleted from
        // the event loop, so a button whose click led here is not destroyed inside its own
        // handler.
        content_->hide();
        content_->deleteLater();
    }
    // Cleared before the early return below, so that button and fitMessage do not reach widgets
    // that are waiting to be deleted.
    content_ = nullptr;
    buttons_.clear();
    title_ = detail_ = nullptr;
    row_ = nullptr;
    const auto& offer = banner_.offer();
    if (!offer) {
        setAccessibleName(QString());
        return;
    }
    const QString language = UpdateBannerTexts::moduleLanguage();
    setAccessibleName(UpdateBannerContent::accessibilityLabel(language));

    content_ = new QWidget(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(content_);
    auto* outer = new QVBoxLayout(content_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    row_ = new QHBoxLayout;
    // The margins, spacings and icon size of this row are repeated as numbers in fitMessage and
    // must change together with it.
    row_->setSpacing(8);
    row_->setContentsMargins(12, 5, 12, 5);
    outer->addLayout(row_);
    auto* divider = new QFrame(content_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    outer->addWidget(divider);

    auto* icon = new QLabel(content_);
    icon->setProperty("symbolName", QStringLiteral("arrow.down.circle"));
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("go-down")).pixmap(16, 16));
    row_->addWidget(icon);

    const auto message = UpdateBannerContent::message(*offer, language);
    auto* messageBox = new QWidget(content_);
    messageBox->setObjectName(QStringLiteral("UpdateBannerMessage"));
    auto* messageRow = new QHBoxLayout(messageBox);
    messageRow->setContentsMargins(0, 0, 0, 0);
    messageRow->setSpacing(4);
    // The title gets its text only in fitMessage, once the buttons' widths are known.
    title_ = plainLabel(messageBox);
    QFont medium = title_->font();
    medium.setWeight(QFont::Medium);
    title_->setFont(medium);
    detail_ = plainLabel(messageBox);
    detail_->setForegroundRole(QPalette::PlaceholderText);
    detail_->setText(message.detail);
    messageRow->addWidget(title_);
    messageRow->addWidget(detail_);
    row_->addWidget(messageBox);
    row_->addSpacing(6);
    row_->addStretch(1);

    for (const auto& b : UpdateBannerContent::buttons(*offer, language)) {
        auto* button = new QPushButton(buttonText(b.title), content_);
        button->setProperty("action", int(b.action));
        // Escaped because a tooltip that looks like rich text would be rendered as such.
        button->setToolTip(b.tooltip.toHtmlEscaped());
        button->setAccessibleName(b.title);
        button->setAccessibleDescription(b.hint);
        if (b.action == UpdateBannerAction::whatsNew) {
            button->setFlat(true);
        }
        if (b.prominent) {
            button->setDefault(true);
        }
        // The action is captured by value, since b is gone once the loop has moved on.
        connect(button, &QPushButton::clicked, this, [this, action = b.action] { act(action); });
        // As a child of content_ the shortcut goes away with its row; one left over with the same
        // keys would make the combination ambiguous. The window context lets it work wherever the
        // focus is in the bar's window.
        auto* shortcut = new QShortcut(b.shortcut, content_);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, action = b.action] { act(action); });
        buttons_.append(button);
        row_->addWidget(button);
    }
    setMinimumHeight(30);
    fitMessage();
}

void UpdateBannerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitMessage();
}

// Chooses between title with detail (0), title alone (1) and short title (2). At a width of 700
// with four buttons of 100, used is 62 + 4 * 108 = 494, which leaves 206: a title of 150 and a
// detail of 120 need 274 with the gap of 4, so form 1 is taken. The short title is the last resort
// and is not measured.
void UpdateBannerView::fitMessage() {
    const auto& offer = banner_.offer();
    if (!offer || !title_) {
        return;
    }
    // Measured from the full texts, not from the labels, which may hold a shortened form from the
    // last call; otherwise the message could not grow back.
    const auto message = UpdateBannerContent::message(*offer, UpdateBannerTexts::moduleLanguage());
    int used = 12 + 12 + 16 + 8 + 8 + 6;
    for (QPushButton* b : buttons_) {
        used += b->sizeHint().width() + 8;
    }
    const int available = width() - used;
    const QFontMetrics titleMetrics(title_->font());
    const QFontMetrics detailMetrics(detail_->font());
    const int titleWidth = titleMetrics.horizontalAdvance(message.title);
    if (titleWidth + 4 + detailMetrics.horizontalAdvance(message.detail) <= available) {
        form_ = 0;
    } else if (titleWidth <= available) {
        form_ = 1;
    } else {
        form_ = 2;
    }
    title_->setText(form_ == 2 ? message.shortTitle : message.title);
    detail_->setVisible(form_ == 0);
    // The box around both labels is named after what is visible, so a screen reader hears the same
    // form.
    title_->parentWidget()->setAccessibleName(form_ == 0 ? message.title + u' ' + message.detail : title_->text());
}

void UpdateBannerView::act(UpdateBannerAction action) {
    // A copy, so that it stays valid if choose changes the banner's offer.
    const auto offer = banner_.offer();
    if (!offer) {
        return;
    }
    switch (action) {
    case UpdateBannerAction::whatsNew:
        if (UpdateBannerContent::whatsNewOpensURL(*offer)) {
            openURL(*offer->notesURL);
        } else {
            setShowNotes(true);
        }
        return;
    case UpdateBannerAction::skip:
        // Keeps the rule of UpdateBannerLogic::actions here as well: a skip that arrives at the
        // installing stage does nothing.
        if (offer->stage != UpdateBannerStage::installing) {
            banner_.choose(UpdateBannerChoice::skip);
        }
        return;
    case UpdateBannerAction::later:
        banner_.choose(UpdateBannerChoice::later);
        return;
    case UpdateBannerAction::install:
        banner_.choose(UpdateBannerChoice::install);
        return;
    }
}

// The What's New action and the popover's link both come through here; an address that mayOpen
// refuses is dropped without a message.
void UpdateBannerView::openURL(const QUrl& url) {
    if (UpdateBannerContent::mayOpen(url)) {
        QDesktopServices::openUrl(url);
    }
}

// Hiding does nothing when no popover is there, and showing does nothing without an offer or while
// one is visible. Each showing builds a new popover, which deletes itself on closing.
void UpdateBannerView::setShowNotes(bool show) {
    if (!show) {
        if (popover_) {
            popover_->close();
        }
        return;
    }
    const auto& offer = banner_.offer();
    if (!offer || showNotes()) {
        return;
    }
    const auto content = UpdateBannerContent::popover(*offer, UpdateBannerTexts::moduleLanguage());
    auto* frame = new NotesPopover(this);
    frame->setObjectName(QStringLiteral("UpdateBannerNotes"));
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFixedWidth(380);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    auto* title = plainLabel(frame);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    title->setText(content.title);
    layout->addWidget(title);
    auto* scroll = new QScrollArea(frame);
    // Lets the label follow the width of the scroll area, so that long lines wrap; notes taller
    // than the maximum height scroll.
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(320);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* notes = plainLabel(scroll);
    notes->setObjectName(QStringLiteral("UpdateBannerNotesText"));
    notes->setWordWrap(true);
    notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    notes->setText(content.notes);
    scroll->setWidget(notes);
    layout->addWidget(scroll);
    auto* row = new QHBoxLayout;
    if (content.opensReleaseNotes) {
        auto* open = new QPushButton(buttonText(content.openReleaseNotesTitle), frame);
        open->setFlat(true);
        // The address is copied into the handler, so the link does not depend on the offer still
        // being there when it is clicked.
        connect(open, &QPushButton::clicked, this, [this, url = *offer->notesURL] { openURL(url); });
        row->addWidget(open);
    }
    row->addStretch(1);
    auto* close = new QPushButton(buttonText(content.closeTitle), frame);
    connect(close, &QPushButton::clicked, frame, &QWidget::close);
    row->addWidget(close);
    auto* install = new QPushButton(buttonText(content.installTitle), frame);
    install->setDefault(true);
    // Shared by the button and the Return key. The popover is closed first, so it is already gone
    // from the screen when the banner acts on the answer.
    const auto answerInstall = [this] {
        setShowNotes(false);
        banner_.choose(UpdateBannerChoice::install);
    };
    connect(install, &QPushButton::clicked, this, answerInstall);
    frame->onReturn = answerInstall;
    row->addWidget(install);
    layout->addLayout(row);
    popover_ = frame;
    // A popup is a window of its own and needs global coordinates; this puts its top left corner
    // at the button's lower left. Without that button it opens where the platform places it.
    if (QPushButton* anchor = button(UpdateBannerAction::whatsNew)) {
        frame->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    }
    frame->show();
}

// The bar has to be inside its window already, since window() of a widget without a parent is the
// widget itself.
void UpdateBannerView::joinKeyboardNavigation() {
    if (buttons_.isEmpty()) {
        return;
    }
    // The window's own focus chain, then the bar's buttons put in front of it.
    QList<QWidget*> others;
    QWidget* start = window();
    // The focus chain is a ring, so coming back to start ends the walk. The bar's own widgets are
    // left out here, because its buttons are put in front below.
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus && !isAncestorOf(w) && !others.contains(w)) {
            others.append(w);
        }
    }
    QList<QWidget*> order(buttons_.cbegin(), buttons_.cend());
    order += others;
    QWidget* previous = nullptr;
    for (QWidget* next : order) {
        if (previous) {
            // Links one pair at a time from the front: buttons A and B before fields X and Y give
            // A to B, B to X, X to Y. Each call moves the second widget behind the first, so the
            // pairs must run in this order.
            QWidget::setTabOrder(previous, next);
        }
        previous = next;
    }
}
