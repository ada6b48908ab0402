/*
 * Draws the small building blocks of the drive views and maps a drive's state to its words, symbol
 * and colour. statusChip() and displayTint() choose those from a DriveDisplay, and tintColor()
 * turns the named tint into a colour. Chip and Tile paint their own content: set() stores it, then
 * asks the layout for a new size and the widget for a repaint. Their size hints and paint code use
 * the same paddings, so the two must change together. Card paints a panel behind rows that are
 * widgets of their own.
 */
#include "DockhavenApp/Views/Components.h"

#include "DockhavenApp/Words/DisplayWords.h"
#include "DockhavenApp/Words/Localized.h"
#include "Platform/Desktop/Symbols.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A text style as a share of the body text's size (the desktop's application font).
QFont scaled(double share, QFont::Weight weight = QFont::Normal) {
    QFont font = QApplication::font();
    // pointSizeF() is not positive when the font is sized in pixels, so 10 points stand in. The
    // floor of 6 catches small desktop fonts: a base of 7 gives 7 × 10/13 = 5.4 for a caption,
    // which is raised to 6.
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(std::max(6.0, base * share));
    font.setWeight(weight);
    return font;
}

QColor faded(QColor color, double opacity) {
    // Multiplies the colour's own alpha rather than replacing it: a tint at 0.5 faded by 0.16 ends
    // at 0.08.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

// A rounded rectangle filled with the tint faded, bordered inside its edge by a 1-pixel line.
void paintPanel(QWidget* widget, const QColor& tint, double fill, double border, double radius) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(widget->rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(tint, fill));
    painter.drawRoundedRect(outer, radius, radius);
    if (border > 0) {
        // A pen is centred on its path, so a 1-pixel line drawn half a pixel inwards covers the
        // outermost pixels instead of being half cut off at the widget's edge. The radius shrinks
        // by the same half, from 12 to 11.5, so the corners stay parallel.
        const QRectF inner = outer.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(faded(tint, border), 1.0));
        painter.drawRoundedRect(inner, radius - 0.5, radius - 0.5);
    }
}

// The width a line of text takes when drawn, rounded up: the whole pixels of a rounded-down
// advance would cut its last letter.
int textWidth(const QFont& font, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

constexpr int chipPadX = 8;
constexpr int chipPadY = 3;
constexpr int chipGap = 4;
constexpr int tilePad = 12;
constexpr int tileSpacing = 4;
constexpr int tileSymbol = 18;

} // namespace

QColor tintColor(Tint tint) {
    switch (tint) {
    case Tint::blue:
        return QColor(0x00, 0x7A, 0xFF);
    case Tint::orange:
        return QColor(0xFF, 0x95, 0x00);
    case Tint::purple:
        return QColor(0xAF, 0x52, 0xDE);
    case Tint::red:
        return QColor(0xFF, 0x3B, 0x30);
    case Tint::green:
        return QColor(0x28, 0xCD, 0x41);
    case Tint::white:
        return QColor(Qt::white);
    case Tint::accent:
        // Read from the palette at the moment of the call. A widget keeps the colour it was given,
        // so a later palette change reaches it through a new set() or setTint().
        return QApplication::palette().color(QPalette::Highlight);
    }
    return {};
}

QString toString(Tint tint) {
    switch (tint) {
    case Tint::blue:
        return QStringLiteral("blue");
    case Tint::orange:
        return QStringLiteral("orange");
    case Tint::purple:
        return QStringLiteral("purple");
    case Tint::red:
        return QStringLiteral("red");
    case Tint::green:
        return QStringLiteral("green");
    case Tint::white:
        return QStringLiteral("white");
    case Tint::accent:
        return QStringLiteral("accent");
    }
    return {};
}

namespace TextStyle {
QFont caption() {
    return scaled(10.0 / 13.0);
}
QFont caption2() {
    return scaled(10.0 / 13.0);
}
QFont callout() {
    return scaled(12.0 / 13.0);
}
QFont headline() {
    return scaled(1.0, QFont::Bold);
}
QFont title() {
    return scaled(22.0 / 13.0);
}
} // namespace TextStyle

StatusChip statusChip(const DriveDisplay& display) {
    const Tint tint = displayTint(display);
    switch (display.which()) {
    case DriveDisplay::Case::busy:
        // std::get throws if the value holds another alternative, so this relies on which()
        // reporting busy for a BusyWith alone.
        return {DisplayWords::label(std::get<DriveDisplay::BusyWith>(display.value).activity),
                QStringLiteral("hourglass"), tint};
    case DriveDisplay::Case::inUse:
        return {Localized::text("In use"), QStringLiteral("lock.fill"), tint};
    case DriveDisplay::Case::heldByMacOS:
        return {Localized::text("The system is using it"), QStringLiteral("gearshape.fill"), tint};
    case DriveDisplay::Case::waitingOnApps:
        return {Localized::text("Waiting on an app"), QStringLiteral("hand.raised.fill"), tint};
    case DriveDisplay::Case::backup:
        return {Localized::text("Backing up"), QStringLiteral("clock.arrow.circlepath"), tint};
    case DriveDisplay::Case::failed:
        return {Localized::text("Refused"), QStringLiteral("xmark.octagon.fill"), tint};
    case DriveDisplay::Case::ready:
        return {Localized::text("Ready"), QStringLiteral("checkmark.circle.fill"), tint};
    }
    return {};
}

Tint displayTint(const DriveDisplay& display) {
    switch (display.which()) {
    case DriveDisplay::Case::busy:
        return Tint::blue;
    case DriveDisplay::Case::backup:
        return Tint::purple;
    case DriveDisplay::Case::failed:
        return Tint::red;
    case DriveDisplay::Case::ready:
        return Tint::green;
    // These three share orange; the chip's text and symbol tell them apart.
    case DriveDisplay::Case::inUse:
    case DriveDisplay::Case::heldByMacOS:
    case DriveDisplay::Case::waitingOnApps:
        return Tint::orange;
    }
    return Tint::green;
}

// --- Chip

Chip::Chip(const QString& text, const QString& symbol, const QColor& tint, QWidget* parent) : QWidget(parent) {
    // Done before set(), since the icon size and the size hints are measured with font().
    setFont([] {
        QFont font = TextStyle::caption();
        font.setWeight(QFont::DemiBold);
        return font;
    }());
    // Maximum lets the layout shrink the chip below its hint but not stretch it. Between the hint
    // and minimumSizeHint() the text is elided.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    set(text, symbol, tint);
}

Chip::Chip(const StatusChip& chip, QWidget* parent) : Chip(chip.text, chip.symbol, tintColor(chip.tint), parent) {}

void Chip::set(const QString& text, const QString& symbol, const QColor& tint) {
    m_text = text;
    m_symbol = symbol;
    m_tint = tint;
    // The symbol's name is also left on the widget as a property. Painting reads m_symbol, so the
    // two must be set together.
    setProperty(Platform::Symbols::property, symbol);
    setAccessibleName(text);
    // The size hint depends on the text; without this call the layout would keep the old width.
    updateGeometry();
    update();
}

int Chip::iconSize() const {
    return QFontMetrics(font()).height();
}

QString Chip::shownText() const {
    // A chip 100 pixels wide with a font height of 14 leaves 100 - 16 - 14 - 4 = 66 pixels for the
    // text, the same width as the text rectangle in paintEvent(). A negative result counts as no
    // room.
    const int room = width() - 2 * chipPadX - iconSize() - chipGap;
    return QFontMetrics(font()).elidedText(m_text, Qt::ElideRight, std::max(0, room));
}

QSize Chip::sizeHint() const {
    const QFontMetrics metrics(font());
    return {2 * chipPadX + iconSize() + chipGap + textWidth(font(), m_text), metrics.height() + 2 * chipPadY};
}

QSize Chip::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {2 * chipPadX + iconSize() + chipGap + metrics.horizontalAdvance(QStringLiteral("…")),
            metrics.height() + 2 * chipPadY};
}

void Chip::paintEvent(QPaintEvent*) {
    const double radius = height() / 2.0;
    paintPanel(this, m_tint, 0.16, 0, radius);
    // The painter inside paintPanel() ended when that call returned; a widget can have one active
    // painter at a time.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int icon = iconSize();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a right-to-left layout the icon moves to the far side. With a width of 100 and an icon of
    // 14 it starts at 100 - 8 - 14 = 78 and the text at 8; otherwise the icon starts at 8 and the
    // text at 8 + 14 + 4 = 26.
    const int iconX = rtl ? width() - chipPadX - icon : chipPadX;
    const QPixmap symbol = Platform::Symbols::pixmap(m_symbol, icon, m_tint, devicePixelRatioF());
    painter.drawPixmap(QPoint(iconX, (height() - icon) / 2), symbol);
    const QRect textRect = rtl ? QRect(chipPadX, 0, width() - 2 * chipPadX - icon - chipGap, height())
                               : QRect(chipPadX + icon + chipGap, 0, width() - 2 * chipPadX - icon - chipGap, height());
    painter.setPen(m_tint);
    painter.setFont(font());
    // Drawn as plain text: a name with markup shows its characters.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shownText());
}

// --- Card

Card::Card(const QColor& tint, QWidget* parent) : QFrame(parent), m_tint(tint) {
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_rows = new QVBoxLayout(this);
    m_rows->setSpacing(10);
    m_rows->setContentsMargins(12, 12, 12, 12);
    // No alignment of the column itself: an aligned layout is given the height of its size hint
    // at its preferred width, which cuts wrapped lines when the card is narrower than that.
}

void Card::setTint(const QColor& tint) {
    if (m_tint != tint) {
        m_tint = tint;
        update();
    }
}

void Card::addRow(QWidget* row) {
    // The layout makes the row a child of the card, which then deletes it along with itself.
    m_rows->addWidget(row);
}

void Card::paintEvent(QPaintEvent*) {
    paintPanel(this, m_tint, 0.07, 0.22, 12);
}

// --- Tile

Tile::Tile(std::int64_t value, const QString& label, const QString& symbol, const QColor& tint, QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    set(value, label, symbol, tint);
}

void Tile::set(std::int64_t value, const QString& label, const QString& symbol, const QColor& tint) {
    m_value = value;
    m_label = label;
    m_symbol = symbol;
    m_tint = tint;
    setProperty(Platform::Symbols::property, symbol);
    // Value and label are painted rather than being child widgets, so the tile's own name has to
    // carry both to a screen reader.
    setAccessibleName(valueText() + QStringLiteral(", ") + label);
    updateGeometry();
    update();
}

namespace {
QFont tileValueFont() {
    QFont font = TextStyle::title();
    font.setWeight(QFont::Bold);
    return font;
}
} // namespace

QSize Tile::sizeHint() const {
    const QFontMetrics value(tileValueFont());
    const QFontMetrics caption(TextStyle::caption());
    const int width = std::max(
        {tileSymbol, textWidth(tileValueFont(), valueText()), textWidth(TextStyle::caption(), m_label)});
    // The height adds up what paintEvent() stacks. With a value line of 30 and a caption of 13 it
    // is 24 + 18 + 30 + 13 + 8 = 93: the symbol is drawn at 12, the value at 34 and the caption at
    // 68, which ends at 81 and leaves the lower padding of 12.
    return {2 * tilePad + width, 2 * tilePad + tileSymbol + value.height() + caption.height() + 2 * tileSpacing};
}

QSize Tile::minimumSizeHint() const {
    // The caption is a few words: the tile keeps room for all of them.
    return sizeHint();
}

void Tile::paintEvent(QPaintEvent*) {
    paintPanel(this, m_tint, 0.08, 0.2, 12);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect content = rect().adjusted(tilePad, tilePad, -tilePad, -tilePad);
    int y = content.top();
    const QPixmap symbol = Platform::Symbols::pixmap(m_symbol, tileSymbol, m_tint, devicePixelRatioF());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. For a content area
    // from 12 that is 100 wide, right() is 111 and the symbol starts at 94, so its 18 pixels end
    // flush with the area.
    painter.drawPixmap(QPoint(rtl ? content.right() - tileSymbol + 1 : content.left(), y), symbol);
    y += tileSymbol + tileSpacing;

    const QFont valueFont = tileValueFont();
    const QFontMetrics value(valueFont);
    painter.setFont(valueFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(content.left(), y, content.width(), value.height()),
                     Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, valueText());
    y += value.height() + tileSpacing;

    const QFont captionFont = TextStyle::caption();
    const QFontMetrics caption(captionFont);
    painter.setFont(captionFont);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // The label is elided only if the tile is made narrower than its hint, which has room for the
    // whole caption.
    painter.drawText(QRect(content.left(), y, content.width(), caption.height()),
                     Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                     caption.elidedText(m_label, Qt::ElideRight, content.width()));
}
