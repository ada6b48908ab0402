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

HolderRowSpec holderRowSpec(const Holder& holder, bool compact, std::uint32_t currentUID, const CanAsk& canAsk) {
    HolderRowSpec spec;
    spec.symbol = DisplayWords::symbol(holder.kind);
    const bool ownName =
        holder.kind == HelperKind::app || holder.kind == HelperKind::cloudSync || holder.kind == HelperKind::commandLine;
    spec.title = ownName ? holder.name : DisplayWords::title(holder.kind);
    if (!ownName && holder.name != spec.title) {
        spec.secondName = holder.name;
    }
    spec.namedBySystem = holder.namedByMacOS;
    spec.writing = holder.isWriting();
    spec.explanation = DisplayWords::explanation(holder);
    if (!compact && !holder.holds.isEmpty()) {
        const Hold& first = holder.holds.first();
        spec.detail = DisplayWords::detail(first.kind, first.path, first.writing);
    }
    spec.advice = DisplayWords::advice(holder);

    const QList<HolderAction> actions = HolderPolicy::actions(holder, currentUID);
    const bool askable = canAsk && canAsk(holder);
    if (actions.contains(HolderAction::quitApp) && !askable) {
        spec.advice += QLatin1Char(' ')
                       + Localized::text("Dockhaven can’t ask it to quit or come forward here: no window of it can "
                                         "be reached.");
    }
    spec.offersShow = actions.contains(HolderAction::showApp) && askable;
    if (spec.offersShow) {
        spec.showName = Localized::format("Show %@", {holder.name});
    }
    const std::optional<QString> path = holder.displayPath();
    if (!compact && path && !holder.holds.isEmpty() && holder.holds.first().kind != HoldKind::runningFrom) {
        spec.revealPath = path;
        spec.revealName = Localized::format("Show the file %@ is using in the file manager", {holder.name});
        spec.revealTip = Localized::text("Show the file in the file manager");
    }
    return spec;
}

HolderRow::HolderRow(const CardServices& services, const Holder& holder, bool compact, QWidget* parent)
    : QWidget(parent), m_services(services), m_holder(holder) {
    m_spec = holderRowSpec(holder, compact, services.currentUID, services.canAsk());
    if (!services.desktop) {
        m_spec.revealPath.reset();
    }
    setAccessibleName(m_spec.title);
    setAccessibleDescription(m_spec.explanation);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignTop);

    auto* symbol = new QLabel;
    Platform::Symbols::show(symbol, m_spec.symbol, 16, palette().color(QPalette::PlaceholderText));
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
    auto* title = new OneLineLabel(m_spec.title);
    title->setFont(titleFont);
    title->setAccessibleName(m_spec.title);
    title->setObjectName(QStringLiteral("title"));
    nameLine->addWidget(title);
    if (m_spec.secondName) {
        auto* second = ViewText::label(*m_spec.secondName, TextStyle::caption2(), ViewText::Shade::secondary, false);
        second->setObjectName(QStringLiteral("secondName"));
        nameLine->addWidget(second);
    }
    if (m_spec.namedBySystem) {
        auto* named = ViewText::label(Localized::text("named by the system"), TextStyle::caption2(),
                                      ViewText::Shade::secondary, false);
        named->setObjectName(QStringLiteral("namedBySystem"));
        nameLine->addWidget(named);
    }
    if (m_spec.writing) {
        QFont font = TextStyle::caption2();
        font.setWeight(QFont::DemiBold);
        auto* pencil = new QLabel;
        Platform::Symbols::show(pencil, QStringLiteral("pencil"), QFontMetrics(font).height(), tintColor(Tint::red));
        nameLine->addWidget(pencil);
        auto* writing = ViewText::label(Localized::text("Writing"), font, ViewText::Shade::primary, false);
        ViewText::setColour(writing, tintColor(Tint::red));
        writing->setObjectName(QStringLiteral("writing"));
        nameLine->addWidget(writing);
    }
    nameLine->addStretch(1);
    column->addLayout(nameLine);

    auto* explanation = ViewText::label(m_spec.explanation, TextStyle::caption());
    explanation->setObjectName(QStringLiteral("explanation"));
    column->addWidget(explanation);
    if (m_spec.detail) {
        auto* detail = new OneLineLabel(*m_spec.detail, Qt::ElideMiddle);
        detail->setFont(TextStyle::caption());
        ViewText::setShade(detail, ViewText::Shade::secondary);
        detail->setAccessibleName(*m_spec.detail);
        detail->setObjectName(QStringLiteral("detail"));
        column->addWidget(detail);
    }
    auto* advice = ViewText::label(m_spec.advice, TextStyle::caption(), ViewText::Shade::secondary);
    advice->setObjectName(QStringLiteral("advice"));
    column->addWidget(advice);

    row->addSpacing(4);
    if (m_spec.offersShow) {
        auto* show = new QPushButton(Localized::text("Show"));
        show->setAccessibleName(m_spec.showName);
        show->setFont(TextStyle::caption());
        connect(show, &QPushButton::clicked, this, &HolderRow::bringToFront);
        row->addWidget(show, 0, Qt::AlignTop);
    }
    if (m_spec.revealPath) {
        auto* reveal = new QToolButton;
        Platform::Symbols::show(reveal, QStringLiteral("magnifyingglass"));
        reveal->setAccessibleName(m_spec.revealName);
        reveal->setToolTip(m_spec.revealTip);
        reveal->setAutoRaise(true);
        connect(reveal, &QToolButton::clicked, this, &HolderRow::showInFileManager);
        row->addWidget(reveal, 0, Qt::AlignTop);
    }
}

void HolderRow::bringToFront() {
    // The app may have quit since the row was drawn: the quitter then finds none and does nothing.
    if (m_services.quitter) {
        m_services.quitter->showApp(m_holder);
    }
}

void HolderRow::showInFileManager() {
    // A path that no longer exists opens nothing (the desktop's reveal checks it).
    if (m_services.desktop && m_spec.revealPath) {
        m_services.desktop->revealFile(*m_spec.revealPath);
    }
}
