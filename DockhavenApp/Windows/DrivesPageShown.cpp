/*
 * Turns the model's drives and eject reports into the plain values that the Drives page displays,
 * without touching a widget. DrivesPageFacts::of gathers the facts from the model; drivesPageShown
 * then splits the drives into two groups and makes rows of the reports that still hold. The
 * section headings are counted from those finished lists, so they are made after them.
 */
#include "DockhavenApp/Windows/DrivesPageShown.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Words/DisplayWords.h"
#include "DockhavenApp/Words/Localized.h"

#include <QLocale>
#include <QSet>

// The verdict alone picks symbol and tint, so whatever is not done is shown as a warning. An
// invalid date gives an empty time, and the accessible name is then the bare sentence, without a
// dangling comma.
ResultRowShown resultRowShown(const DriveReport& report, const QString& sentence) {
    ResultRowShown row;
    const bool good = report.verdict.isDone();
    row.symbol = good ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill");
    row.tint = good ? PageTint::green : PageTint::orange;
    row.sentence = sentence;
    row.time = report.date.isValid() ? QLocale().toString(report.date.toLocalTime().time(), QLocale::ShortFormat)
                                     : QString();
    row.accessibleName = row.time.isEmpty() ? sentence : Localized::format("%@, %@", {sentence, row.time});
    return row;
}

ResultRowShown resultRowShown(const DriveReport& report) {
    return resultRowShown(report, DisplayWords::sentence(report));
}

// There is no default label, so a compiler that warns about unhandled enum values points at a new
// case; until it is placed here, it counts as not needing the user.
bool needsYou(const DriveDisplay& display) {
    switch (display.which()) {
    case DriveDisplay::Case::inUse:
    case DriveDisplay::Case::heldByMacOS:
    case DriveDisplay::Case::waitingOnApps:
    case DriveDisplay::Case::backup:
    case DriveDisplay::Case::failed:
        return true;
    case DriveDisplay::Case::busy:
    case DriveDisplay::Case::ready:
        return false;
    }
    return false;
}

DrivesPageFacts DrivesPageFacts::of(const AppModel& model) {
    DrivesPageFacts facts;
    facts.drives = model.drives();
    // Holds a reference to the model, so the facts must not outlive it. Displays are asked for
    // when the page is worked out, while the lists are taken now.
    facts.display = [&model](const QString& id) { return model.display(id); };
    facts.allResults = model.allResults();
    facts.recent = model.recent();
    facts.sentence = [](const DriveReport& report) { return DisplayWords::sentence(report); };
    return facts;
}

namespace {

SectionShown section(const char* title, const QString& symbol, PageTint tint, std::int64_t count) {
    SectionShown shown;
    shown.title = Localized::text(title);
    shown.symbol = symbol;
    shown.tint = tint;
    shown.count = count;
    shown.accessibleName = Localized::format("%@, %@", {shown.title, QString::number(count)});
    return shown;
}

} // namespace

DrivesPageShown drivesPageShown(const DrivesPageFacts& facts) {
    DrivesPageShown shown;
    // Each drive lands in exactly one list, in the order given, so the two counts add up to
    // "Connected": five drives, two of them in use and three ready, give 5, 2 and 3.
    for (const Drive& drive : facts.drives) {
        (needsYou(facts.display(drive.id)) ? shown.needsDrives : shown.readyDrives).append(drive);
    }
    shown.tiles = {
        {facts.drives.size(), Localized::text("Connected"), QStringLiteral("externaldrive.fill"), PageTint::accent},
        {shown.needsDrives.size(), Localized::text("Need you"), QStringLiteral("exclamationmark.triangle.fill"),
         PageTint::orange},
        {shown.readyDrives.size(), Localized::text("Ready"), QStringLiteral("checkmark.circle.fill"), PageTint::green},
        {facts.recent.size(), Localized::text("Ejected this session"), QStringLiteral("eject.fill"),
         PageTint::secondary},
    };
    shown.empty = facts.drives.isEmpty();
    shown.needs = section("Needs you", QStringLiteral("exclamationmark.triangle.fill"), PageTint::orange,
                          shown.needsDrives.size());
    shown.ready =
        section("Ready to eject", QStringLiteral("checkmark.circle.fill"), PageTint::green, shown.readyDrives.size());
    // An empty facts.sentence falls back to the standard wording, as calling an empty
    // std::function throws. facts.display has no such fallback and must be set once there are
    // drives.
    const auto sentence = [&facts](const DriveReport& report) {
        return facts.sentence ? facts.sentence(report) : DisplayWords::sentence(report);
    };
    // A drive that is listed again is mounted: its earlier "safe to unplug" is no longer true.
    QSet<QString> connected;
    for (const Drive& drive : facts.drives) {
        connected.insert(drive.id);
    }
    // Only a done report goes stale. A failed one stays although its drive is connected, because
    // the drive still being there does not contradict it.
    const auto stale = [&connected](const DriveReport& report) {
        return report.verdict.isDone() && connected.contains(report.id());
    };
    for (const DriveReport& report : facts.allResults) {
        if (!stale(report)) {
            shown.lastEjectAllRows.append(resultRowShown(report, sentence(report)));
        }
    }
    shown.lastEjectAll = section("Last Eject All", QStringLiteral("list.bullet.rectangle"), PageTint::blue,
                                 shown.lastEjectAllRows.size());
    for (const DriveReport& report : facts.recent) {
        if (!stale(report)) {
            shown.ejectedRows.append(resultRowShown(report, sentence(report)));
        }
    }
    shown.ejected = section("Ejected", QStringLiteral("eject.circle.fill"), PageTint::secondary,
                            shown.ejectedRows.size());
    return shown;
}
