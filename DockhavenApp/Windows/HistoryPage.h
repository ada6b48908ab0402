#pragma once

#include "DockhavenApp/Views/PageParts.h"
#include "DockhavenApp/Views/PageServices.h"
#include "DockhavenKit/History/History.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class AppModel;
class QVBoxLayout;

struct OffenderRowContent {
    QString name;
    QString kindTitle;
    QString symbol;
    QString count;
    QString lastSeen;
    // The row is one element.
    QString accessibleName;

    friend bool operator==(const OffenderRowContent&, const OffenderRowContent&) = default;
};

struct EventRowContent {
    QUuid id;
    QString symbol;
    QString tint;
    QString driveName;
    QString detail;
    QString date;
    QString accessibleName;

    friend bool operator==(const EventRowContent&, const EventRowContent&) = default;
};

// What the History page shows, top to bottom.
struct HistoryContent {
    QString title;
    QList<TileValues> tiles;
    // A clearing that could not be saved, shown under the tiles; empty when there is none.
    QString failure;
    bool empty = true;
    QString emptySymbol;
    QString emptyTitle;
    QString emptyText;
    // Empty when no program blocked an eject.
    QString offendersHeading;
    QList<OffenderRowContent> offenders;
    QString attemptsHeading;
    QString clearTitle;
    // The newest 200.
    QList<EventRowContent> events;

    friend bool operator==(const HistoryContent&, const HistoryContent&) = default;
};

namespace HistoryPageContent {

inline constexpr qsizetype maxRows = 200;
inline constexpr std::int64_t maxOffenders = 5;

HistoryContent content(const History& history, const QString& failure = {});
OffenderRowContent offenderRow(const Offender& offender);
EventRowContent eventRow(const HistoryEvent& event);
// The question asked before clearing: Cancel (Return, Escape), then Clear History (destructive).
AlertDescription clearQuestion();
bool clearChosen(const AlertAnswer& answer);
// What the page says when the emptied history could not be written.
QString failureText(const QString& path, const QString& error);

} // namespace HistoryPageContent

// The eject history: three tiles, the repeat offenders and every attempt, newest first.
class HistoryPage final : public PageScroll {
    Q_OBJECT
public:
    HistoryPage(AppModel& model, PageServices services, QWidget* parent = nullptr);

    const HistoryContent& shown() const { return shown_; }
    // Asks first; clears once the emptied history is written (a history only in memory is
    // cleared at once). A failed write leaves the history and its file as they were and says so.
    void askToClear();

private:
    void render();
    void fillColumn(QVBoxLayout* column, const HistoryContent& content);
    void clear();

    AppModel& model_;
    PageServices services_;
    QString failure_;
    bool clearing_ = false;
    HistoryContent shown_;
};
