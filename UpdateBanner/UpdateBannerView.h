#pragma once

#include "UpdateBanner/UpdateBanner.h"

#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <QFrame>
class QHBoxLayout;
class QLabel;
class QPushButton;

// What the bar shows for an offer, in a language: texts, buttons in order, the popover.
namespace UpdateBannerContent {

struct Message {
    // "Dockhaven 1.2 is available" and "You have version 1.0.", side by side; the first alone;
    // "Version 1.2". The bar shows the first that fits.
    QString title;
    QString detail;
    QString shortTitle;
};

struct Button {
    UpdateBannerAction action;
    QString title;
    QString tooltip;
    QString hint;
    bool prominent = false;
    QKeySequence shortcut;

    friend bool operator==(const Button&, const Button&) = default;
};

struct Popover {
    QString title;
    QString notes;
    bool opensReleaseNotes = false;
    QString openReleaseNotesTitle;
    QString closeTitle;
    QString installTitle;
};

QString accessibilityLabel(const QString& language);
Message message(const UpdateBannerOffer& offer, const QString& language);
QString installTitle(const UpdateBannerOffer& offer, const QString& language);
QList<Button> buttons(const UpdateBannerOffer& offer, const QString& language);
Popover popover(const UpdateBannerOffer& offer, const QString& language);
// What's New opens the notes URL in the browser instead of the popover.
bool whatsNewOpensURL(const UpdateBannerOffer& offer);
// Feed links are followed only to web pages.
bool mayOpen(const QUrl& url);

} // namespace UpdateBannerContent

// The update bar: one line about the offered update and its buttons, each with a
// Ctrl+Alt+Super shortcut, and the release notes in a popover. Empty while there is no offer.
class UpdateBannerView : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBannerView(UpdateBanner& banner, QWidget* parent = nullptr);

    bool showNotes() const;
    void setShowNotes(bool show);
    // The popover while it is open.
    QFrame* notesPopover() const { return popover_; }
    QPushButton* button(UpdateBannerAction action) const;
    const QList<QPushButton*>& buttons() const { return buttons_; }
    // The form of the message now shown: 0 title and detail, 1 title, 2 short.
    int messageForm() const { return form_; }
    // Puts the bar's buttons first in the window's keyboard order.
    void joinKeyboardNavigation();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitMessage();
    void act(UpdateBannerAction action);
    void openURL(const QUrl& url);

    UpdateBanner& banner_;
    // What the bar shows for the current offer; replaced as a whole when the offer changes, and
    // deleted later, since a button of it may be the one whose click changed the offer.
    QPointer<QWidget> content_;
    QHBoxLayout* row_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    QList<QPushButton*> buttons_;
    QPointer<QFrame> popover_;
    int form_ = 0;
};
