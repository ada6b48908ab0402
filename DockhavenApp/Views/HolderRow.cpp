/*
 * Shows one holder as a row: symbol, names, explanation, advice and up to two buttons.
 * holderRowLook() decides all wording and which buttons are due from the holder, the compact
 * setting and what can be asked, and the constructor only lays that look out once. The buttons act
 * on the row's own copies of the holder and the look. A missing desktop or quitter service is
 * allowed for: the first removes the reveal button, the second makes Show do nothing.
 */
#include "DockhavenApp/Views/HolderRow.h"

#include "DockhavenApp/Model/AppQuitter.h"
#include "DockhavenApp/Views/Components.h"
#include "DockhavenApp/Views/ViewText.h"
#include "DockhavenApp/Words/DisplayWords.h"
#include "DockhavenApp/Words/Localized.h"
#include "DockhavenKit/Holders/HolderPolicy.h"
#include "Platform/Desktop/DesktopActions.h"
#include "Platform/Desktop/Symbols.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Compact leaves out the detail line and the reveal button; the rest of the look is the same in
// both forms.
HolderRowLook holderRowLook(const Holder& holder, bool compact, std::uint32_t currentUID, const CanAsk& canAsk) {
    HolderRowLook look;
    look.symbol = DisplayWords::symbol(holder.kind);
    const bool ownName =
        holder.kind == HelperKind::app || holder.kind == HelperKind::cloudSync || holder.kind == HelperKind::commandLine;
    look.title = ownName ? holder.name : DisplayWords::title(holder.kind);
    // A holder titled by its own name never has a second name. For other kinds the name is added
    // only if it differs from the kind's title, so the same word does not appear twice.
    if (!ownName && holder.name != look.title) {
        look.secondName = holder.name;
    }
    look.namedBySystem = holder.namedByMacOS;
    look.writing = holder.isWriting();
    look.explanation = DisplayWords::explanation(holder);
    // Only the first hold is described, however many the holder has.
    if (!compact && !holder.holds.isEmpty()) {
        const Hold& first = holder.holds.first();
        look.detail = DisplayWords::detail(first.kind, first.path, first.writing);
    }
    look.advice = DisplayWords::advice(holder);

    const QList<HolderAction> actions = HolderPolicy::actions(holder, currentUID);
    // An empty canAsk counts as no, and the test also keeps an empty function from being called.
    const bool askable = canAsk && canAsk(holder);
    // The sentence is added only where the policy would allow quitting but no window can be
    // reached. A holder to whom the policy gives no quitApp keeps its plain advice, as the missing
    // window is not what stands in the way.
    if (actions.contains(HolderAction::quitApp) && !askable) {
        look.advice += QLatin1Char(' ')
                       + Localized::text("Dockhaven can’t ask it to quit or come forward here: no window of it can "
                                         "be reached.");
    }
    look.offersShow = actions.contains(HolderAction::showApp) && askable;
    if (look.offersShow) {
        look.showName = Localized::format("Show %@", {holder.name});
    }
    const std::optional<QString> path = holder.displayPath();
    // The kind of the first hold decides: if it is runningFrom there is no reveal button, even
    // when a later hold is an open file. The name and tip are set only along with the path.
    if (!compact && path && !holder.holds.isEmpty() && holder.holds.first().kind != HoldKind::runningFrom) {
        look.revealPath = path;
        look.revealName = Localized::format("Show the file %@ is using in the file manager", {holder.name});
        look.revealTip = Localized::text("Show the file in the file manager");
    }
    return look;
}

HolderRow::HolderRow(const CardServices& services, const Holder& holder, bool compact, QWidget* parent)
    : QWidget(parent), m_services(services), m_holder(holder) {
    m_look = holderRowLook(holder, compact, services.currentUID, services.canAsk());
    // Cleared in the look itself, so that no button is built and the look matches what is on
    // screen. revealName and revealTip may still be filled, so revealPath is the one to test.
    if (!services.desktop) {
        m_look.revealPath.reset();
    }
    setAccessibleName(m_look.title);
    setAccessibleDescription(m_look.explanation);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    // The widgets are made without a parent; the layout installed on this row makes the row their
    // parent, and with that their owner.
    auto* symbol = new QLabel;
    Platform::Symbols::show(symbol, m_look.symbol, 16, palette().color(QPalette::PlaceholderText));
    symbol->setFixedWidth(22);
    symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    row->addWidget(symbol, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    row->addLayout(column, 1);

    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    QFont titleFont = TextStyle::callout();
    titleFont.setWeight(QFont::DemiBold);
    auto* title = new OneLineLabel(m_look.title);
    title->setFont(titleFont);
    // The spoken name is set to the whole title, whatever part of it the single line has room for.
    title->setAccessibleName(m_look.title);
    title->setObjectName(QStringLiteral("title"));
    nameLine->addWidget(title);
    if (m_look.secondName) {
        auto* second = ViewText::label(*m_look.secondName, TextStyle::caption2(), ViewText::Shade::secondary, false);
        second->setObjectName(QStringLiteral("secondName"));
        nameLine->addWidget(second);
    }
    if (m_look.namedBySystem) {
        auto* named = ViewText::label(Localized::text("named by the system"), TextStyle::caption2(),
                                      ViewText::Shade::secondary, false);
        named->setObjectName(QStringLiteral("namedBySystem"));
        nameLine->addWidget(named);
    }
    if (m_look.writing) {
        QFont font = TextStyle::caption2();
        font.setWeight(QFont::DemiBold);
        auto* pencil = new QLabel;
        // The pencil takes its size from the height of the text's font, so it keeps in step with
        // the word beside it when the text style changes.
        Platform::Symbols::show(pencil, QStringLiteral("pencil"), QFontMetrics(font).height(), tintColor(Tint::red));
        nameLine->addWidget(pencil);
        auto* writing = ViewText::label(Localized::text("Writing"), font, ViewText::Shade::primary, false);
        // label() takes a shade, not a tint, so the red has to be applied after the label exists.
        ViewText::setColour(writing, tintColor(Tint::red));
        writing->setObjectName(QStringLiteral("writing"));
        nameLine->addWidget(writing);
    }
    nameLine->addStretch(1);
    // Until this call the widgets on the name line have no parent; adding the line to the column
    // hands them to the row.
    column->addLayout(nameLine);

    auto* explanation = ViewText::label(m_look.explanation, TextStyle::caption());
    explanation->setObjectName(QStringLiteral("explanation"));
    column->addWidget(explanation);
    if (m_look.detail) {
        // Cutting in the middle keeps both the beginning and the end of a long text visible. The
        // accessible name and the tooltip carry it in full, the tooltip escaped because Qt would
        // otherwise take text that looks like markup as rich text.
        auto* detail = new OneLineLabel(*m_look.detail, Qt::ElideMiddle);
        detail->setFont(TextStyle::caption());
        ViewText::setShade(detail, ViewText::Shade::secondary);
        detail->setAccessibleName(*m_look.detail);
        detail->setToolTip(m_look.detail->toHtmlEscaped());
        detail->setObjectName(QStringLiteral("detail"));
        column->addWidget(detail);
    }
    auto* advice = ViewText::label(m_look.advice, TextStyle::caption(), ViewText::Shade::secondary);
    advice->setObjectName(QStringLiteral("advice"));
    column->addWidget(advice);

    row->addSpacing(4);
    if (m_look.offersShow) {
        auto* show = new QPushButton(Localized::text("Show"));
        show->setAccessibleName(m_look.showName);
        show->setFont(TextStyle::caption());
        connect(show, &QPushButton::clicked, this, &HolderRow::bringToFront);
        row->addWidget(show, 0, Qt::AlignTop);
    }
    // Set only if the look found a path and a desktop service is there, so the button is never
    // built without something to act on.
    if (m_look.revealPath) {
        auto* reveal = new QToolButton;
        Platform::Symbols::show(reveal, QStringLiteral("magnifyingglass"));
        reveal->setAccessibleName(m_look.revealName);
        reveal->setToolTip(m_look.revealTip);
        reveal->setAutoRaise(true);
        connect(reveal, &QToolButton::clicked, this, &HolderRow::showInFileManager);
        row->addWidget(reveal, 0, Qt::AlignTop);
    }
}

// Passes on the holder as it was when the row was made; without a quitter the press has no effect.
void HolderRow::bringToFront() {
    // The app may have quit since the row was drawn: the quitter then finds none and does nothing.
    if (m_services.quitter) {
        m_services.quitter->showApp(m_holder);
    }
}

// Tests the same two conditions that led to the button, because both pointers are dereferenced
// below.
void HolderRow::showInFileManager() {
    // A path that no longer exists opens nothing (the desktop's reveal checks it).
    if (m_services.desktop && m_look.revealPath) {
        m_services.desktop->revealFile(*m_look.revealPath);
    }
}
