#pragma once

#include "DockhavenApp/Views/PageServices.h"
#include "DockhavenKit/Holders/HolderAction.h"
#include "DockhavenKit/Lookup/HolderGroup.h"
#include "DockhavenKit/Lookup/LookupResult.h"

#include "DockhavenApp/Views/Components.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class AppModel;
class QLabel;

struct HoldRowContent {
    QString word;
    bool writing = false;
    QString pathName;
    // The whole path, the path label's accessible name.
    QString path;
    // The full path, escaped: a tooltip guesses rich text.
    QString tooltip;
    QString accessibleName;

    friend bool operator==(const HoldRowContent&, const HoldRowContent&) = default;
};

// What a group card shows, top to bottom.
struct GroupCardContent {
    enum class Release { none, asking, quit, stop };

    QString tint;
    // The card is one container named by the title.
    QString title;
    // The group's name beside a title that differs from it; empty otherwise.
    QString nameBeside;
    // Empty for one holder.
    QString processes;
    // Empty unless writing.
    QString writingMark;
    QString explanation;
    QString advice;
    QString iconSymbol;
    // The icon's backing: "accent" for an app, "gray" for every other kind.
    QString iconFill;
    QList<HoldRowContent> holds;
    // "And 2 more"; empty for five holds or fewer.
    QString moreHolds;

    Release release = Release::none;
    // Title and tooltip of Quit or Stop, or the text beside the progress indicator.
    QString releaseTitle;
    QString releaseTooltip;
    bool showsShow = false;
    QString showTitle;
    QString showAccessibleName;
    std::optional<QString> revealPath;
    QString revealTooltip;
    QString revealAccessibleName;
    // Empty unless left alone.
    QString leftAloneBadge;

    friend bool operator==(const GroupCardContent&, const GroupCardContent&) = default;
};

namespace GroupCardContents {

inline constexpr qsizetype shownHolds = 5;

// The title: the name for an app, a sync tool or a command-line program, else its kind's title.
QString title(const HolderGroup& group);
// `actions` as offered: Quit and Show only where the app can be asked (see offered()).
GroupCardContent content(const HolderGroup& group, const LookupResult& result, bool leftAlone,
                         const QList<HolderAction>& actions, bool releasing);
// The model's actions without Quit and Show when no window of the app can be asked: Quit is
// polite or not offered.
QList<HolderAction> offered(QList<HolderAction> actions, bool canAsk);

// The desktop entry whose icon stands for the group: its lead app's, for an app, a file manager
// or a sync tool; none otherwise (the kind's symbol shows).
std::optional<QString> iconEntry(const HolderGroup& group);
// The Icon= of that entry (a theme name or an existing file); empty when there is none. Reads
// files: workers only.
QString entryIcon(const QString& desktopId);

// Quit (Return) or Cancel (Escape); Cancel (Return, Escape) or Stop (destructive).
AlertDescription quitQuestion(const HolderGroup& group);
AlertDescription stopQuestion(const HolderGroup& group);
bool quitConfirmed(const AlertAnswer& answer);
bool stopConfirmed(const AlertAnswer& answer);

} // namespace GroupCardContents

// One app or program that holds looked-up items, with what the user can do about it. Quitting
// and stopping ask first and then go through the model (Stop: the core's checked SIGTERM).
class GroupCard final : public Card {
    Q_OBJECT
public:
    GroupCard(AppModel& model, HolderGroup group, LookupResult result, bool leftAlone, PageServices services,
              QWidget* parent = nullptr);

    const GroupCardContent& shown() const { return shown_; }
    // The group's icon; its property "iconName" names the app's icon once one was found.
    QLabel* icon() const { return icon_; }

    // Asks first, once the click that called it has returned, then releases the group through
    // the model. A card, model or group gone when the question closes releases nothing.
    void release(bool stop);
    void bringToFront();
    void reveal(const QString& path);

private:
    QPointer<AppModel> model_;
    HolderGroup group_;
    LookupResult result_;
    PageServices services_;
    GroupCardContent shown_;
    QLabel* icon_ = nullptr;
};
