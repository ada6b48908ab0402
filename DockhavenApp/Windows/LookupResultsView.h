#pragma once

#include "DockhavenApp/Views/PageParts.h"
#include "DockhavenApp/Views/PageServices.h"
#include "DockhavenKit/Lookup/LookupResult.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

class AppModel;
class QLabel;

// The home folder as "~", only where it is a whole leading part of the path: with the home
// /home/al, "/home/al/x" is "~/x" and "/home/alice/x" stays as it is.
QString abbreviateHome(const QString& path, const QString& home);

struct LookupHeaderContent {
    QString title;
    // The first three targets' paths, home abbreviated, joined with ", ".
    QString paths;
    QList<TileValues> tiles;
    bool busy = false;
    QString checkAgainTitle;
    bool checkAgainEnabled = true;
    QString clearTitle;

    friend bool operator==(const LookupHeaderContent&, const LookupHeaderContent&) = default;
};

struct LookupSectionContent {
    QString symbol;
    QString tint;
    QString title;
    std::int64_t count = 0;
    bool leftAlone = false;
    // Indexes into the result's groups, in its order.
    QList<qsizetype> groups;
    // The header row is one element.
    QString accessibleName;

    friend bool operator==(const LookupSectionContent&, const LookupSectionContent&) = default;
};

struct LookupResultsContent {
    bool unused = false;
    QString unusedTitle;
    QString unusedText;
    QList<LookupSectionContent> sections;
    // Empty unless the result was cut.
    QString truncatedNote;
    QString checkedNote;

    friend bool operator==(const LookupResultsContent&, const LookupResultsContent&) = default;
};

// What the icon of a looked-up item is, found off the main thread (a dead network mount can
// block a stat).
struct TargetIconFacts {
    // A freedesktop icon name, tried first, then the fallback.
    QString iconName;
    QString fallbackName;

    friend bool operator==(const TargetIconFacts&, const TargetIconFacts&) = default;
};

namespace LookupContent {

LookupHeaderContent header(const LookupResult& result, bool busy, const QString& home);
LookupResultsContent results(const LookupResult& result, std::uint32_t currentUID);
// Reads the file system: workers only.
TargetIconFacts iconFacts(const std::optional<LookupTarget>& target);

} // namespace LookupContent

// The looked-up items, Check Again and Clear, and three tiles.
class LookupHeader final : public QWidget {
    Q_OBJECT
public:
    LookupHeader(AppModel& model, const LookupResult& result, const PageServices& services, QWidget* parent = nullptr);
    const LookupHeaderContent& shown() const { return shown_; }
    QLabel* icon() const { return icon_; }

private:
    LookupHeaderContent shown_;
    QLabel* icon_ = nullptr;
};

// "Nothing of yours is using it", or the groups in two sections, then the footnote.
class LookupResultsView final : public QWidget {
    Q_OBJECT
public:
    LookupResultsView(AppModel& model, const LookupResult& result, const PageServices& services, QWidget* parent = nullptr);
    const LookupResultsContent& shown() const { return shown_; }

private:
    LookupResultsContent shown_;
};
