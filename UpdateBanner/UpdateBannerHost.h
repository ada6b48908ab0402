#pragma once

#include "UpdateBanner/UpdateBannerLogic.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class UpdateBanner;
class UpdateBannerView;

// The order of the app's top-level windows, front to back: the window manager's stacking order
// on X11; elsewhere (Wayland, offscreen) the order of last activation, then the rest in the
// order they were first seen.
class WindowOrder : public QObject {
public:
    WindowOrder();
    QList<QWidget*> frontToBack() const;
    // A small number of the window's own, kept for its life.
    static int serial(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> activations_;  // most recent first
};

// Puts the update bar into one of the app's windows and keeps it there while an offer shows.
// A window the window manager draws the title bar of gets the bar at the top of its content
// (the title bar itself is out of the app's reach); a frameless window gets it laid over the
// top of its content.
class UpdateBannerHost : public QObject {
public:
    explicit UpdateBannerHost(UpdateBanner& banner);
    ~UpdateBannerHost() override;

    static WindowOrder& windowOrder();

    void attach(QWidget* window);
    void detach();
    void startObserving();
    void stopObserving();
    void reattachIfNeeded();

    QList<std::pair<QWidget*, UpdateWindowCandidate>> windowCandidates() const;
    QWidget* bestWindow() const;
    static bool isUpdaterWindow(const QWidget* window);
    static void centreUpdaterWindows(const QRectF& frame);

    QWidget* window() const { return window_; }
    UpdateBannerView* bar() const;
    bool isObserving() const { return observing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void holdingWindowLeft();

    UpdateBanner& banner_;
    QPointer<QWidget> window_;
    QPointer<UpdateBannerView> accessory_;
    QPointer<UpdateBannerView> overlay_;
    QMetaObject::Connection windowGone_;
    bool observing_ = false;
};
