#pragma once

#include "DockhavenApp/Model/ToastShowing.h"
#include "Platform/Clock/Clock.h"
#include "Platform/Desktop/Announcer.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;
class ToastWindow;

// A short message at the top right of the screen that tells the outcome of work started without
// a window (the hot key, a link, a drive rule). It never takes the focus, lets clicks through to
// the windows beneath, is announced to the screen reader and goes away by itself 4 seconds
// later. One at a time: a new message replaces the one on screen and lasts its own 4 seconds.
// Its window is made on first use and kept.
class Toast final : public ToastShowing {
public:
    Toast(Platform::Clock& clock, Platform::Announcer& announcer);
    ~Toast() override;
    Toast(const Toast&) = delete;
    Toast& operator=(const Toast&) = delete;

    // `text` is already in the user's language and is shown as plain text.
    void showToast(const QString& text) override;

    // The toast's window; null until the first toast.
    QWidget* window() const;

    static constexpr QSize size{380, 64};
    static constexpr int rightMargin = 16;
    static constexpr int topMargin = 10;
    static constexpr double shownFor = 4.0;
    static constexpr int maximumLines = 2;

    // Where the toast goes: near the top right corner of the primary screen's available area,
    // else of the first screen's, else of a 1440 by 900 screen.
    static QRect placement(const std::optional<QRect>& primaryArea, const QList<QRect>& screenAreas);
    // The text as shown: at most two lines of `width` pixels in `font`, the second one cut with
    // "…" when the text goes on.
    static QStringList lines(const QString& text, const QFont& font, int width);

private:
    Platform::Clock& clock_;
    Platform::Announcer& announcer_;
    std::unique_ptr<ToastWindow> window_;
    std::unique_ptr<Platform::Alarm> hide_;
};
