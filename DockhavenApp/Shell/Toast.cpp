#include "DockhavenApp/Shell/Toast.h"

#include "Platform/Desktop/Symbols.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

namespace {

constexpr int cornerRadius = 14;
constexpr int padding = 14;
constexpr int spacing = 12;
constexpr int symbolSize = 26;
constexpr int textWidth = Toast::size.width() - 2 * padding - symbolSize - spacing;

QPainterPath outline(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}

} // namespace

// A frameless tool window that takes no input: the pointer's clicks go to the window beneath,
// and it never takes the focus. On X11 it also bypasses the window manager: a window manager's
// frame around it would catch the clicks the window lets through, and unmanaged it stands where
// it is put, on every workspace, on no taskbar. Without a compositor a translucent window shows
// black corners, so the rounded shape is painted opaque and the window is cut to it.
class ToastWindow final : public QWidget {
public:
    ToastWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                               Qt::X11BypassWindowManagerHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("toast"));
        setFixedSize(Toast::size);

        symbol_ = new QLabel(this);
        symbol_->setObjectName(QStringLiteral("toastSymbol"));
        symbol_->setFixedSize(symbolSize, symbolSize);
        Platform::Symbols::show(symbol_, QStringLiteral("eject.circle.fill"), symbolSize,
                                palette().color(QPalette::Highlight));

        text_ = new QLabel(this);
        text_->setObjectName(QStringLiteral("toastText"));
        text_->setTextFormat(Qt::PlainText);
        text_->setWordWrap(false);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(padding, 0, padding, 0);
        row->setSpacing(spacing);
        row->addWidget(symbol_, 0, Qt::AlignVCenter);
        row->addWidget(text_, 0, Qt::AlignVCenter);
        row->addStretch(1);

        setMask(QRegion(outline(QRectF(rect())).toFillPolygon().toPolygon()));
    }

    void setText(const QString& text) {
        text_->setText(Toast::lines(text, text_->font(), textWidth).join(QLatin1Char('\n')));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = outline(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.fillPath(shape, palette().color(QPalette::Window));
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.drawPath(shape);
    }

private:
    QLabel* symbol_ = nullptr;
    QLabel* text_ = nullptr;
};

Toast::Toast(Platform::Clock& clock, Platform::Announcer& announcer) : clock_(clock), announcer_(announcer) {}

Toast::~Toast() = default;

QWidget* Toast::window() const {
    return window_.get();
}

void Toast::showToast(const QString& text) {
    if (!window_) {
        window_ = std::make_unique<ToastWindow>();
    }
    window_->setText(text);

    std::optional<QRect> primary;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        primary = screen->availableGeometry();
    }
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    // A platform that places windows itself (Wayland) ignores the position; the toast is then
    // shown where it puts it, and still announced.
    window_->move(placement(primary, areas).topLeft());
    window_->show();
    window_->raise();

    announcer_.announce(text, Platform::Announcer::Priority::high);

    // Dropping the earlier alarm is what keeps it from hiding this toast early.
    hide_ = clock_.after(shownFor, [window = window_.get()] { window->hide(); });
}

QRect Toast::placement(const std::optional<QRect>& primaryArea, const QList<QRect>& screenAreas) {
    QRect area(0, 0, 1440, 900);
    if (primaryArea) {
        area = *primaryArea;
    } else if (!screenAreas.isEmpty()) {
        area = screenAreas.first();
    }
    return {area.x() + area.width() - size.width() - rightMargin, area.y() + topMargin, size.width(),
            size.height()};
}

QStringList Toast::lines(const QString& text, const QFont& font, int width) {
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QStringLiteral("\n"));
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    flat.replace(QLatin1Char('\r'), QChar::LineSeparator);

    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    QList<std::pair<int, int>> spans;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();

    const auto clean = [](QString part) {
        part.replace(QChar::LineSeparator, QLatin1Char(' '));
        return part.trimmed();
    };
    QStringList shown;
    for (qsizetype i = 0; i < spans.size() && i < maximumLines; ++i) {
        const bool last = i == maximumLines - 1 && spans.size() > maximumLines;
        if (last) {
            // The rest of the text, cut to the line.
            shown.append(QFontMetrics(font).elidedText(clean(flat.mid(spans[i].first)), Qt::ElideRight, width));
        } else {
            shown.append(clean(flat.mid(spans[i].first, spans[i].second)));
        }
    }
    return shown;
}
