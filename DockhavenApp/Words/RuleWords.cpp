/*
 * Turns drive rules, running steps and finished results into localized text. title, progressWord
 * and phrase switch on a step's case and word it for a choice, for a running job and for a
 * summary. summary joins the phrases of a rule's steps into one sentence, while jobOutcomeLines
 * hands copy results to sentence and words the other outcomes itself. No state is kept here
 * between calls.
 */
#include "DockhavenApp/Words/RuleWords.h"

#include "DockhavenApp/Words/ByteCount.h"
#include "DockhavenApp/Words/Localized.h"

#include <QStringList>

#include <algorithm>

namespace RuleWords {

namespace {

// The first character (a whole code point) in upper case, the rest unchanged.
QString withFirstUpper(const QString& text) {
    // at(0) below needs at least one character.
    if (text.isEmpty()) {
        return text;
    }
    // A character outside the Basic Multilingual Plane takes two UTF-16 units, so first is 2 when
    // a high surrogate is followed by a low one, else 1. Cutting such a pair would hand toUpper a
    // lone surrogate it can't map. The size check keeps at(1) in range for a text of one unit.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate() ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

} // namespace

// The cases that need data read the alternative of step.value that which() names; std::get throws
// std::bad_variant_access if the two disagree. A new kind of step needs a case here, in
// progressWord and in phrase, since a case without a branch ends in the empty string at the
// bottom.
QString title(const RuleStep& step, const DisplayNames::DesktopEntryName& entryName) {
    switch (step.which()) {
    case RuleStep::Case::copy:
        return Localized::format("Copy new files to %@",
                                 {DisplayNames::folderName(std::get<RuleStep::Copy>(step.value).to)});
    case RuleStep::Case::openApp:
        return Localized::format("Open %@",
                                 {DisplayNames::appName(std::get<RuleStep::OpenApp>(step.value).path, entryName)});
    case RuleStep::Case::shortcut:
        // The Shortcut's name goes in as stored, whereas an app's path is first turned into a
        // name.
        return Localized::format("Run the Shortcut “%@”", {std::get<RuleStep::Shortcut>(step.value).name});
    case RuleStep::Case::openInFinder: return Localized::text("Open in File Manager");
    case RuleStep::Case::eject: return Localized::text("Eject");
    }
    return {};
}

// Takes the same cases as title, but its copy wording names no folder, so the step's value is read
// for openApp and shortcut alone.
QString progressWord(const RuleStep& step, const DisplayNames::DesktopEntryName& entryName) {
    switch (step.which()) {
    case RuleStep::Case::copy: return Localized::text("Copying new files…");
    case RuleStep::Case::openApp:
        return Localized::format("Opening %@…",
                                 {DisplayNames::appName(std::get<RuleStep::OpenApp>(step.value).path, entryName)});
    case RuleStep::Case::shortcut:
        return Localized::format("Running “%@”…", {std::get<RuleStep::Shortcut>(step.value).name});
    case RuleStep::Case::openInFinder: return Localized::text("Opening in the file manager…");
    case RuleStep::Case::eject: return Localized::text("Ejecting…");
    }
    return {};
}

// summary joins these phrases, so they have no full stop and begin in lower case: a capital here
// would land in the middle of the joined sentence.
QString phrase(const RuleStep& step, const DisplayNames::DesktopEntryName& entryName) {
    switch (step.which()) {
    case RuleStep::Case::copy: return Localized::text("copies new files");
    case RuleStep::Case::openApp:
        return Localized::format("opens %@",
                                 {DisplayNames::appName(std::get<RuleStep::OpenApp>(step.value).path, entryName)});
    case RuleStep::Case::shortcut:
        return Localized::format("runs “%@”", {std::get<RuleStep::Shortcut>(step.value).name});
    case RuleStep::Case::openInFinder: return Localized::text("opens in the file manager");
    case RuleStep::Case::eject: return Localized::text("ejects when done");
    }
    return {};
}

// Imperative labels for the modes. summary has its own wording for ask and nothing, so a change
// here doesn't reach it.
QString title(DriveRule::Mode mode) {
    switch (mode) {
    case DriveRule::Mode::ask: return Localized::text("Ask each time");
    case DriveRule::Mode::steps: return Localized::text("Do these steps");
    case DriveRule::Mode::nothing: return Localized::text("Do nothing");
    }
    return {};
}

QString summary(const DriveRule& rule, const DisplayNames::DesktopEntryName& entryName) {
    // ask and nothing return before the steps are read, so steps that a rule holds in those modes
    // don't show in its summary.
    switch (rule.mode) {
    case DriveRule::Mode::ask: return Localized::text("Asks each time");
    case DriveRule::Mode::nothing: return Localized::text("Does nothing");
    case DriveRule::Mode::steps: break;
    }
    const QList<RuleStep> steps = rule.steps();
    // Keeps an empty list from reaching Localized::list and withFirstUpper, which would give a
    // blank summary.
    if (steps.isEmpty()) {
        return Localized::text("Asks each time (no steps set up yet)");
    }
    QStringList phrases;
    for (const RuleStep& step : steps) {
        phrases.append(phrase(step, entryName));
    }
    // The capital is set after the join, so it falls on whatever the localized list begins with.
    // In English, “opens Photos” and “ejects when done” become “Opens Photos and ejects when
    // done”.
    return withFirstUpper(Localized::list(phrases));
}

// Words the ending first, then adds the number of failed paths whatever the ending was. A finished
// copy with copied at 0 and two failed paths gives “No new files to copy. Files or folders that
// couldn’t be copied: 2.”
QString sentence(const CopySummary& summary) {
    const QString folder = DisplayNames::folderName(summary.destination);
    QString text;
    switch (summary.ending) {
    case CopySummary::Ending::finished:
        if (summary.copied < 1) {
            text = Localized::text("No new files to copy.");
        } else {
            // The values stand in the order of the placeholders: folder, count, size.
            text = Localized::format("New files copied to %@: %lld (%@).",
                                     {folder, summary.copied,
                                      ByteCount::fileStyle(ByteCount::capped(summary.bytes))});
        }
        break;
    case CopySummary::Ending::stopped:
        text = Localized::format("The copy stopped. Files copied: %lld. The rest are copied next time.",
                                 {summary.copied});
        break;
    case CopySummary::Ending::noRoom:
        text = Localized::format("There isn’t enough free space in %@. Nothing was copied.", {folder});
        break;
    case CopySummary::Ending::noFolder:
        text = Localized::format("Dockhaven couldn’t open the folder %@. Choose it again.", {folder});
        break;
    case CopySummary::Ending::sourceGone: text = Localized::text("The drive was gone before the copy began."); break;
    case CopySummary::Ending::insideDrive:
        text = Localized::text("The folder is on the drive itself. Choose a folder on another disk.");
        break;
    case CopySummary::Ending::unreadable:
        text = Localized::text("You don’t have permission to read this drive’s files. Change its owner or "
                               "permissions, then use Run Now.");
        break;
    }
    if (!summary.failed.isEmpty()) {
        // The braces make a std::int64_t to go with %lld and refuse to compile if the conversion
        // could narrow.
        text += QLatin1Char(' ')
                + Localized::format("Files or folders that couldn’t be copied: %lld.",
                                    {std::int64_t{summary.failed.size()}});
    }
    return text;
}

// Goes through the results in order and lets a result add at most one entry, chosen by its outcome
// first and its kind of step second. On a volume named Camera, a finished copy of 0 files, an app
// that opened and a Shortcut “Sort” that failed give “Camera: No new files to copy. The Shortcut
// “Sort” didn’t finish.”
QString jobOutcomeLines(const MountedVolume& volume, const QList<StepResult>& results,
                        const DisplayNames::DesktopEntryName& entryName) {
    QStringList sentences;
    for (const StepResult& result : results) {
        const RuleStep::Case step = result.step.which();
        switch (result.outcome.which()) {
        case StepOutcome::Case::copied:
            sentences.append(sentence(std::get<StepOutcome::Copied>(result.outcome.value).summary));
            break;
        case StepOutcome::Case::done:
            // Other steps that are done add nothing, so a job that just opened an app gives an
            // empty string.
            if (step == RuleStep::Case::eject) {
                sentences.append(Localized::text("Ejected. It’s safe to unplug."));
            }
            break;
        case StepOutcome::Case::failed:
            if (step == RuleStep::Case::openApp) {
                sentences.append(Localized::format(
                    "%@ couldn’t be opened.",
                    {DisplayNames::appName(std::get<RuleStep::OpenApp>(result.step.value).path, entryName)}));
            } else if (step == RuleStep::Case::shortcut) {
                sentences.append(Localized::format("The Shortcut “%@” didn’t finish.",
                                                   {std::get<RuleStep::Shortcut>(result.step.value).name}));
            } else if (step == RuleStep::Case::eject) {
                sentences.append(Localized::text("It wasn’t ejected: open Dockhaven to see what’s using it."));
            }
            break;
        case StepOutcome::Case::notEjected:
            if (step == RuleStep::Case::eject) {
                sentences.append(Localized::text("Not ejected, because a step didn’t finish."));
            }
            break;
        }
    }
    // Tested before the name is added, or a job with nothing to report would come out as a bare
    // “Camera: ”.
    if (sentences.isEmpty()) {
        return {};
    }
    return volume.name + QStringLiteral(": ") + sentences.join(QLatin1Char(' '));
}

QString line(std::int64_t filesDone, std::int64_t filesTotal, const std::optional<QString>& current) {
    // A total of 0 gives the searching text whatever filesDone and current hold.
    if (filesTotal == 0) {
        return Localized::text("Looking for new files…");
    }
    // The current file is counted as the one being worked on: with 2 of 5 done the line reads “3
    // of 5” and the file's name.
    if (current) {
        // Done plus one, without overflowing at the largest count.
        const std::int64_t shown = filesDone < filesTotal ? filesDone + 1 : filesTotal;
        return Localized::format("%lld of %lld: %@", {shown, filesTotal, *current});
    }
    // Without a current file nothing is added to the count, so 2 done of 5 reads “2 of 5”.
    return Localized::format("%lld of %lld", {filesDone, filesTotal});
}

QString line(const CopyProgress& progress) {
    return line(progress.filesDone, progress.filesTotal, progress.current);
}

// Both counts go through the same capping and style as the size in sentence, so the figures of one
// copy are written alike.
QString byteProgress(std::uint64_t bytesDone, std::uint64_t bytesTotal) {
    return Localized::format("%@ of %@", {ByteCount::fileStyle(ByteCount::capped(bytesDone)),
                                          ByteCount::fileStyle(ByteCount::capped(bytesTotal))});
}

} // namespace RuleWords
