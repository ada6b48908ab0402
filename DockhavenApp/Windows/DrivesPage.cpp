/*
 * Draws the drives page from a snapshot of the model. Each connected model signal leads to
 * refresh(), which computes a new snapshot, stops if it equals the one on screen, and otherwise
 * clears the column and builds it again from the tiles down to the ejected rows. No widget is
 * updated in place, so pointers to the column's contents must not be kept across a refresh. Cards
 * come from a callback, so the page itself does not depend on how they are built.
 */
#include "DockhavenApp/Windows/DrivesPage.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Panel/EmptyDrives.h"
#include "DockhavenApp/Panel/PanelCards.h"
#include "DockhavenApp/Views/Components.h"
#include "DockhavenApp/Windows/Heading.h"
#include "DockhavenApp/Words/Localized.h"
#include "Platform/Desktop/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

QColor pageTintColor(PageTint tint, const QWidget* widget) {
    switch (tint) {
    case PageTint::accent:
        return tintColor(Tint::accent);
    case PageTint::orange:
        return tintColor(Tint::orange);
    case PageTint::green:
        return tintColor(Tint::green);
    case PageTint::blue:
        return tintColor(Tint::blue);
    case PageTint::secondary:
        return widget->palette().color(QPalette::PlaceholderText);
    }
    return widget->palette().color(QPalette::WindowText);
}

namespace {

// Needs a font sized in points: pointSizeF() is -1 for one sized in pixels. 10 pt at 1.25 gives
// 12.5 pt. Leaving out bold also clears a bold the font came with.
QFont scaled(QFont font, qreal scale, bool bold = false) {
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    return font;
}

void makeSecondary(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
}

QWidget* sectionHeader(const SectionShown& shown, QWidget* parent) {
    auto* header = new QLabel(parent);
    // The heading is one element; its look is drawn by children that screen readers skip.
    header->setAccessibleName(shown.accessibleName);
    markAsHeading(header);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* symbol = new QLabel(header);
    Platform::Symbols::show(symbol, shown.symbol, 18, pageTintColor(shown.tint, parent));
    auto* title = new QLabel(shown.title, header);
    title->setTextFormat(Qt::PlainText);
    title->setFont(scaled(title->font(), 1.25, true));
    auto* count = new QLabel(QString::number(shown.count), header);
    count->setTextFormat(Qt::PlainText);
    count->setContentsMargins(7, 0, 7, 0);
    makeSecondary(count);
    row->addWidget(symbol);
    row->addWidget(title);
    row->addWidget(count);
    row->addStretch(1);
    // A QLabel's size hint counts its own text, here none, and not the layout set on it. Without
    // this minimum the heading could be squeezed flat. The title's font must be set before its
    // hint is read.
    header->setMinimumHeight(title->sizeHint().height());
    return header;
}

} // namespace

ResultRow::ResultRow(const ResultRowShown& shown, QWidget* parent) : QFrame(parent), shown_(shown) {
    setObjectName(QStringLiteral("resultRow"));
    setAccessibleName(shown.accessibleName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    auto* symbol = new QLabel(this);
    Platform::Symbols::show(symbol, shown.symbol, 18, pageTintColor(shown.tint, this));
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* sentence = new QLabel(shown.sentence, this);
    sentence->setTextFormat(Qt::PlainText);
    sentence->setWordWrap(true);
    sentence->setFont(scaled(sentence->font(), 0.95));
    auto* time = new QLabel(shown.time, this);
    time->setTextFormat(Qt::PlainText);
    time->setFont(scaled(time->font(), 0.85));
    makeSecondary(time);
    texts->addWidget(sentence);
    texts->addWidget(time);
    row->addLayout(texts, 1);
}

void ResultRow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Mid);
    // An opacity of 0.125, which replaces any alpha the palette colour has.
    fill.setAlphaF(0.5 * 0.25);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(path, fill);
    QFrame::paintEvent(event);
}

namespace {

// The callback holds its own copy of the services but only a pointer to the model, which must
// outlive it.
DrivesPage::MakeCard fullCards(CardServices cards, AppModel& model) {
    cards.model = &model;
    return [cards](const Drive& drive, QWidget* parent) { return makePanelCard(cards, drive, false, parent); };
}

} // namespace

// The other constructor runs first and already builds the page through the callback, so cards_ is
// not yet filled when the first cards are made. fullCards() got a copy, which leaves cards whole
// for the move below.
DrivesPage::DrivesPage(AppModel& model, CardServices cards, QWidget* parent)
    : DrivesPage(model, fullCards(cards, model), parent) {
    cards.model = &model;
    cards_ = std::move(cards);
}

DrivesPage::DrivesPage(AppModel& model, MakeCard makeCard, QWidget* parent)
    : QWidget(parent), model_(model), makeCard_(std::move(makeCard)) {
    setObjectName(QStringLiteral("drivesPage"));
    setWindowTitle(Localized::text("Drives"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* holder = new QWidget(scroll);
    auto* holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(holder);
    column_->setMaximumWidth(860);
    layout_ = new QVBoxLayout(column_);
    layout_->setSpacing(18);
    layout_->setContentsMargins(20, 20, 20, 20);
    // Aligned to the top only: a column aligned across as well would be laid out at its
    // preferred width and given the height of its wrapped lines at that width, cutting them
    // where it is narrower. Its maximum width keeps it at the leading edge.
    holderRow->addWidget(column_, 1, Qt::AlignTop);
    // Takes the width the column cannot use: in a holder 1000 wide the column stops at 860 and the
    // stretch gets 140.
    holderRow->addStretch(0);
    scroll->setWidget(holder);

    connect(&model_, &AppModel::drivesChanged, this, &DrivesPage::refresh);
    connect(&model_, &AppModel::statesChanged, this, &DrivesPage::refresh);
    connect(&model_, &AppModel::allResultsChanged, this, &DrivesPage::refresh);
    connect(&model_, &AppModel::recentChanged, this, &DrivesPage::refresh);
    // Needs column_ and layout_ to be set; without it the page would stay blank until the model's
    // next signal.
    refresh();
}

void DrivesPage::refresh() {
    DrivesPageShown shown = drivesPageShown(DrivesPageFacts::of(model_));
    // built_ forces the first build, whatever shown_ starts as. Later an equal snapshot leaves the
    // widgets alone, so several signals for one change rebuild the page once at most if the first
    // already shows the result.
    if (built_ && shown == shown_) {
        return;
    }
    shown_ = std::move(shown);
    built_ = true;
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater() waits for the event loop, so the old widget is hidden now or it would
            // be drawn among the new ones. Deleting at once could destroy a card whose own click
            // led here.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            while (QLayoutItem* child = inner->takeAt(0)) {
                if (child->widget() != nullptr) {
                    child->widget()->hide();
                    child->widget()->deleteLater();
                }
                delete child;
            }
        }
        // takeAt() hands over the item, and deleting it does not delete its widget. The closing
        // stretch has neither widget nor layout and needs no more than this.
        delete item;
    }

    auto* tiles = new QWidget(column_);
    auto* tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(12);
    // Equal stretch shares the width evenly unless a tile needs more: four tiles in 820 get (820 -
    // 3 * 12) / 4 = 196 each.
    for (const TileShown& shownTile : shown_.tiles) {
        tileRow->addWidget(
            new Tile(shownTile.value, shownTile.label, shownTile.symbol, pageTintColor(shownTile.tint, this), tiles), 1);
    }
    layout_->addWidget(tiles);
    // Makes the new widget visible at once when the page is already on screen.
    tiles->show();
    if (shown_.empty) {
        auto* empty = new EmptyDrives(model_, false, column_);
        layout_->addWidget(empty);
        empty->show();
    }
    const auto addSection = [this](const SectionShown& header, const std::function<void(QVBoxLayout*, QWidget*)>& rows) {
        auto* section = new QWidget(column_);
        auto* stack = new QVBoxLayout(section);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(8);
        stack->addWidget(sectionHeader(header, section));
        rows(stack, section);
        layout_->addWidget(section);
        section->show();
    };
    // Returns the function that addSection() calls with its own stack and section. The list is
    // captured by value, and a drive for which the callback gives null gets no card.
    const auto cards = [this](const QList<Drive>& drives) {
        return [this, drives](QVBoxLayout* stack, QWidget* section) {
            for (const Drive& drive : drives) {
                if (QWidget* card = makeCard_(drive, section)) {
                    stack->addWidget(card);
                }
            }
        };
    };
    const auto results = [](const QList<ResultRowShown>& rows) {
        return [rows](QVBoxLayout* stack, QWidget* section) {
            for (const ResultRowShown& row : rows) {
                stack->addWidget(new ResultRow(row, section));
            }
        };
    };
    // A section with no rows is left out together with its heading. The order of these blocks is
    // the order on the page.
    if (!shown_.needsDrives.isEmpty()) {
        addSection(shown_.needs, cards(shown_.needsDrives));
    }
    if (!shown_.readyDrives.isEmpty()) {
        addSection(shown_.ready, cards(shown_.readyDrives));
    }
    if (!shown_.lastEjectAllRows.isEmpty()) {
        addSection(shown_.lastEjectAll, results(shown_.lastEjectAllRows));
    }
    if (!shown_.ejectedRows.isEmpty()) {
        addSection(shown_.ejected, results(shown_.ejectedRows));
    }
    layout_->addStretch(1);
}
