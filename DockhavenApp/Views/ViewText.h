#pragma once

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QString>
#include <QWidget>

// Labels of the views. Every one shows plain text: a name with markup shows its characters.
namespace ViewText {

enum class Shade { primary, secondary };

// A label in the font; `wraps` lets it take as many lines as it needs, otherwise it keeps to one
// line and is cut where it does not fit (see OneLineLabel).
QLabel* label(const QString& text, const QFont& font, Shade shade = Shade::primary, bool wraps = true);

// A row that centres the widget (a wrapped label with a maximum width) between two stretches.
// An alignment would lay a wrapped label out at its preferred width and give it the height of
// its lines there, cutting them where it is narrower.
QHBoxLayout* centred(QWidget* widget);

void setShade(QWidget* widget, Shade shade);
void setColour(QWidget* widget, const QColor& colour);

} // namespace ViewText

// A one-line label that cuts its text where it does not fit (at the end, or in the middle for
// paths), rather than growing or wrapping; the cut follows its width as it is resized. Its
// text() is the full text; shownText() what fits.
class OneLineLabel final : public QLabel {
    Q_OBJECT
public:
    explicit OneLineLabel(const QString& text, Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};
