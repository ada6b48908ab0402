#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <optional>

// The gap between the anchor and the panel, and the place used when the anchor is unknown
// (trays that give no geometry): this far from the right edge and below the top of the
// available area.
inline constexpr int panelAnchorGap = 4;
inline constexpr int panelRightMargin = 16;
inline constexpr int panelTopMargin = 10;

// Where a panel of `size` goes for an anchor (the tray icon's rectangle) on a screen whose
// available area is `available`: under the anchor when the anchor lies in the upper half of the
// area, else over it, centred on it across; always kept inside the area, and no taller or wider
// than it. With no anchor (or an empty one), at the top right of the area.
QRect panelFrame(const std::optional<QRect>& anchor, QSize size, const QRect& available);

// The window that holds the menu panel: frameless, out of the taskbar and pager, above other
// windows, and closed as soon as it loses the focus (a click elsewhere). It is a tool window,
// not a popup, so screen readers find it in the accessible tree.
class PanelHost final : public QWidget {
    Q_OBJECT
public:
    explicit PanelHost(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

    // Shows the panel at the anchor on the anchor's screen (the primary one without an anchor),
    // and gives it the focus. An open panel is moved there and raised.
    void showAt(const std::optional<QRect>& anchor);
    // Opens at the anchor when closed, closes when open.
    void toggleAt(const std::optional<QRect>& anchor);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> content_;
    bool marked_ = false;
};
