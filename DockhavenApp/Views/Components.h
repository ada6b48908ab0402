#pragma once

#include "DockhavenApp/Model/DriveDisplay.h"

#include <QColor>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <cstdint>

class QVBoxLayout;

// The colours the views share. Each is a named colour of the app's look; `accent` follows the
// desktop's highlight colour.
enum class Tint { blue, orange, purple, red, green, white, accent };

QColor tintColor(Tint tint);
QString toString(Tint tint);

// The text sizes of the views, from the application font: caption and caption 2 are smaller,
// callout a little smaller, headline and title larger.
namespace TextStyle {
QFont caption();
QFont caption2();
QFont callout();
QFont headline();
QFont title();
} // namespace TextStyle

// What the status chip of a drive shows.
struct StatusChip {
    QString text;
    QString symbol;
    Tint tint = Tint::green;

    friend bool operator==(const StatusChip&, const StatusChip&) = default;
};

// The text, symbol and tint of a drive's display state, shared by the chip in a drive card's
// header and the card's accessible name.
StatusChip statusChip(const DriveDisplay& display);
// The tint of a display state: the status chip's and the drive card's.
Tint displayTint(const DriveDisplay& display);

// A one-line capsule label: the symbol and the text in the tint, on the tint faded. The text is
// plain text, cut at the end where the space offered is too small; the chip is one accessible
// element named by its text.
class Chip final : public QWidget {
    Q_OBJECT
public:
    Chip(const QString& text, const QString& symbol, const QColor& tint, QWidget* parent = nullptr);
    Chip(const StatusChip& chip, QWidget* parent = nullptr);

    void set(const QString& text, const QString& symbol, const QColor& tint);

    QString text() const { return m_text; }
    QString symbol() const { return m_symbol; }
    QColor tint() const { return m_tint; }
    // The text as it fits the chip's width now.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int iconSize() const;

    QString m_text;
    QString m_symbol;
    QColor m_tint;
};

// A tinted rounded panel holding a column of rows on its leading edge; it takes the full width
// offered to it.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(const QColor& tint, QWidget* parent = nullptr);

    void setTint(const QColor& tint);
    QColor tint() const { return m_tint; }
    // The column the rows go in.
    QVBoxLayout* rows() const { return m_rows; }
    void addRow(QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    QVBoxLayout* m_rows = nullptr;
};

// A count tile of the main window's pages: the symbol, the number in plain digits and the
// caption on one line, on a tinted rounded rectangle; one accessible element.
class Tile final : public QWidget {
    Q_OBJECT
public:
    Tile(std::int64_t value, const QString& label, const QString& symbol, const QColor& tint,
         QWidget* parent = nullptr);

    void set(std::int64_t value, const QString& label, const QString& symbol, const QColor& tint);

    std::int64_t value() const { return m_value; }
    QString label() const { return m_label; }
    QString symbol() const { return m_symbol; }
    QColor tint() const { return m_tint; }
    // The number as shown: plain decimal digits, no grouping.
    QString valueText() const { return QString::number(m_value); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t m_value = 0;
    QString m_label;
    QString m_symbol;
    QColor m_tint;
};
