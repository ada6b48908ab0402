#pragma once

#include <QColor>
#include <QScrollArea>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QVBoxLayout;

// A count tile as a page shows it.
struct TileValues {
    std::int64_t value = 0;
    QString label;
    QString symbol;
    // A colour name: "accent", "green", "orange", "red", "purple", "secondary".
    QString tint;

    friend bool operator==(const TileValues&, const TileValues&) = default;
};

namespace PageParts {

QColor tintColor(const QString& name);

QWidget* tile(const TileValues& values, QWidget* parent);
// A row of tiles 12 apart.
QWidget* tileRow(const QList<TileValues>& tiles, QWidget* parent);

// Plain text that wraps.
QLabel* text(const QString& text, QWidget* parent);
// A section heading, larger and semibold.
QLabel* heading(const QString& text, QWidget* parent);
// Secondary, smaller text.
QLabel* caption(const QString& text, QWidget* parent);
// A path (or a list of them) as a caption on one line, cut in the middle to the width it has
// so that the file name stays; the whole text in its tooltip and its accessible name.
QLabel* pathCaption(const QString& shown, const QString& whole, QWidget* parent);
// A symbol beside text hides from accessibility: this one is a picture only.
QLabel* symbol(const QString& symbol, int size, const QColor& tint, QWidget* parent);

// "&" doubled, for a button's title.
QString buttonTitle(const QString& text);

} // namespace PageParts

// A page of the main window: a vertical scroll view over a column 18 apart, padded by 20 and
// at most 860 wide, at the leading edge. The column's content is made anew with refill().
class PageScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit PageScroll(QWidget* parent = nullptr);

    // Replaces the column's widgets with those `fill` adds to a new column. The view stays
    // where the user scrolled it, and a control of the old content that had the focus passes
    // it to its counterpart in the new one (same kind, same name, same place among those).
    void refill(const std::function<void(QVBoxLayout* column)>& fill);
    QVBoxLayout* column() const { return column_; }

private:
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};
