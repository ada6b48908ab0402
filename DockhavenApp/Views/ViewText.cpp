#include "DockhavenApp/Views/ViewText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QStyle>

#include <cmath>

namespace ViewText {

QLabel* label(const QString& text, const QFont& font, Shade shade, bool wraps) {
    QLabel* made = wraps ? new QLabel(text) : new OneLineLabel(text);
    made->setTextFormat(Qt::PlainText);
    made->setFont(font);
    made->setWordWrap(wraps);
    made->setAccessibleName(text);
    // A wrapped label keeps the policy word wrap gives it: its height follows its width. A
    // policy of its own would make the height of its lines at its preferred width the least,
    // taller than it needs where it is wider, or drop the height-for-width, which cuts it.
    setShade(made, shade);
    return made;
}

QHBoxLayout* centred(QWidget* widget) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(widget, 100);
    row->addStretch(1);
    return row;
}

void setShade(QWidget* widget, Shade shade) {
    if (shade == Shade::secondary) {
        setColour(widget, widget->palette().color(QPalette::PlaceholderText));
    }
}

void setColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

} // namespace ViewText

OneLineLabel::OneLineLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent), m_mode(mode) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString OneLineLabel::shownText() const {
    return fontMetrics().elidedText(text(), m_mode, std::max(0, contentsRect().width()));
}

QSize OneLineLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    // Rounded up, so a text that has its whole width is never cut.
    const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    return {width + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

QSize OneLineLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + m.left() + m.right(),
            fontMetrics().height() + m.top() + m.bottom()};
}

void OneLineLabel::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    if ((textInteractionFlags() & Qt::TextSelectableByMouse) && shown == text()) {
        // Uncut, the label's own drawing shows what the user selects.
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(contentsRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
