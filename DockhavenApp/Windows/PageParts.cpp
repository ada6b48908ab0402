/*
 * Builds the small widgets that pages are put together from, and the scroll area that holds them.
 * The functions in PageParts return new widgets owned by the given parent, and the larger pieces
 * use the smaller: a row is made of tiles, and a tile of a symbol, a number and a caption.
 * PageScroll supplies the column to add them to, and refill swaps in an empty column when a page
 * has to be built again.
 */
#include "DockhavenApp/Windows/PageParts.h"

#include "Platform/Desktop/Symbols.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace PageParts {

// These shades are separate from the ones in MoreAppsViewContent: red is E03535 here and FF3B30
// there. The last two results come from the palette at the time of the call; an unknown name gets
// the highlight colour.
QColor tintColor(const QString& name) {
    if (name == QLatin1String("green")) {
        return QColor(0x28, 0xa7, 0x45);
    }
    if (name == QLatin1String("orange")) {
        return QColor(0xf0, 0x8c, 0x00);
    }
    if (name == QLatin1String("red")) {
        return QColor(0xe0, 0x35, 0x35);
    }
    if (name == QLatin1String("purple")) {
        return QColor(0x8e, 0x44, 0xad);
    }
    if (name == QLatin1String("secondary")) {
        return QApplication::palette().color(QPalette::PlaceholderText);
    }
    return QApplication::palette().color(QPalette::Highlight);
}

QWidget* tile(const TileValues& values, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    column->addWidget(symbol(values.symbol, 18, tintColor(values.tint), box));
    auto* number = new QLabel(QString::number(values.value), box);
    QFont bold = number->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    number->setFont(bold);
    column->addWidget(number);
    column->addWidget(caption(values.label, box));
    // The box speaks for the whole tile: the value 3 with the label "Files" is read as "Files: 3".
    box->setAccessibleName(values.label + QStringLiteral(": ") + QString::number(values.value));
    box->setProperty("tileValue", QVariant::fromValue(values.value));
    box->setProperty("tileLabel", values.label);
    box->setProperty(Platform::Symbols::property, values.symbol);
    return box;
}

QWidget* tileRow(const QList<TileValues>& tiles, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const TileValues& values : tiles) {
        layout->addWidget(tile(values, row));
    }
    return row;
}

QLabel* text(const QString& content, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Plain text keeps Qt from reading markup in the content, so a name containing "<b>" is shown
    // as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(content);
    return label;
}

QLabel* heading(const QString& content, QWidget* parent) {
    QLabel* label = text(content, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setProperty("heading", true);
    return label;
}

QLabel* caption(const QString& content, QWidget* parent) {
    QLabel* label = text(content, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* symbol(const QString& name, int size, const QColor& tint, QWidget* parent) {
    auto* label = new QLabel(parent);
    Platform::Symbols::show(label, name, size, tint);
    // The symbol is decoration, so it is left without a name; in a tile the box's name carries the
    // meaning.
    label->setAccessibleName(QString());
    label->setFocusPolicy(Qt::NoFocus);
    label->setProperty("accessibilityHidden", true);
    return label;
}

QString buttonTitle(const QString& content) {
    QString doubled = content;
    // Qt takes a single "&" in a button title as a shortcut mark, so "A & B" becomes "A && B" and
    // is drawn with one.
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace PageParts

PageScroll::PageScroll(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    refill();
}

// Each call makes a new column, so a layout pointer from an earlier call must not be kept.
QVBoxLayout* PageScroll::refill() {
    auto* holder = new QWidget;
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(holder);
    content_->setMaximumWidth(860);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(20, 20, 20, 20);
    column_->setSpacing(18);
    column_->setAlignment(Qt::AlignTop);
    // The content takes the width up to its 860 pixel limit and the stretch gets the rest: a 1000
    // pixel holder leaves 140 on the right.
    outer->addWidget(content_, 1, Qt::AlignTop);
    outer->addStretch(0);
    // setWidget would delete the old page at once. Taking it out first and using deleteLater lets
    // a widget on that page call refill from its own signal.
    QWidget* old = takeWidget();
    setWidget(holder);
    if (old) {
        old->deleteLater();
    }
    return column_;
}
