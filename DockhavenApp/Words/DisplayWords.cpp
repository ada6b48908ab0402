/*
 * Turns drive reports, holders, kernel holds and plain enum values into the sentences, labels and
 * icon names the app shows. A result flows from ejectAllSummary into sentence, which draws on
 * holderNames, failureReason and the kernel-hold advice for the parts it inserts. The functions
 * keep no state: each result depends on the arguments and the current language. The English
 * literals double as lookup keys, so rewording one here also changes the key its translations are
 * found under. Most of the functions are switches over an enum, with an empty string after the
 * switch for a value no case lists.
 */
#include "DockhavenApp/Words/DisplayWords.h"

#include "DockhavenApp/Words/ByteCount.h"
#include "DockhavenApp/Words/Localized.h"
#include "DockhavenKit/Eject/DAStatus.h"
#include "DockhavenKit/Holders/LookupTarget.h"

#include <QStringList>

namespace {

// What a holder holds when it has no file open on the drive: its program, else its working
// folder. Mapped files alone (a deep pass) are read as files.
enum class NoFile { none, runningFrom, inFolder };

// Looks through the holds in one pass. One open file settles the answer wherever it stands in the
// list, so the two flags count only once the loop has ended. A working folder plus a running
// program gives runningFrom; add an open file and the answer is none. A holder with no holds, or
// with mapped files alone, also gives none.
NoFile withoutFiles(const Holder& holder) {
    bool runningFrom = false;
    bool inFolder = false;
    for (const Hold& hold : holder.holds) {
        if (hold.kind == HoldKind::openFile) {
            return NoFile::none;
        }
        runningFrom = runningFrom || hold.kind == HoldKind::runningFrom;
        inFolder = inFolder || hold.kind == HoldKind::currentFolder;
    }
    if (runningFrom) {
        return NoFile::runningFrom;
    }
    return inFolder ? NoFile::inFolder : NoFile::none;
}

// The disk service's own reason: its last part after the device it names ("Error unmounting
// /dev/sdb1: target is busy" gives "target is busy"), on one line, without a closing full stop.
QString reasonOf(const std::optional<QString>& message) {
    // An absent message and one that shrinks to nothing both come back empty, which is how
    // failureReason knows to choose words from the status instead.
    if (!message) {
        return {};
    }
    // Whitespace is collapsed before the search, so a line break after a colon also becomes the ":
    // " looked for below.
    QString reason = message->simplified();
    // The last separator is taken, so nested prefixes all fall away: "Error: /dev/sdb1: target is
    // busy" gives "target is busy". The space is part of the match, which keeps a colon inside a
    // path or a time from splitting the text.
    const qsizetype colon = reason.lastIndexOf(QLatin1String(": "));
    if (colon >= 0 && colon + 2 < reason.size()) {
        reason = reason.mid(colon + 2);
    }
    // A loop rather than a single chop, so that "target is busy..." loses all three stops. The
    // reason is placed inside a sentence that brings its own punctuation.
    while (reason.endsWith(QLatin1Char('.'))) {
        reason.chop(1);
    }
    // Removing a full stop can expose a space that stood before it, as in "busy .", so the text is
    // trimmed once more.
    return reason.trimmed();
}

} // namespace

namespace DisplayWords {

QString holderNames(const QList<Holder>& holders) {
    // Repeats are found by canonical equivalence; the first spelling stays.
    QStringList names;
    QStringList seen;
    for (const Holder& holder : holders) {
        // The composed form serves only for comparing: an "é" stored as one character and one
        // stored as "e" plus an accent count as the same name. The list that is shown receives the
        // name as the holder spells it.
        const QString canonical = holder.name.normalized(QString::NormalizationForm_C);
        if (!seen.contains(canonical)) {
            seen.append(canonical);
            names.append(holder.name);
        }
    }
    // More than three distinct names need at least four holders, so whenever names are cut here
    // the suffix below is added too.
    if (names.size() > 3) {
        names.resize(3);
    }
    QString text = Localized::list(names);
    // The test is on holders, not on distinct names: four holders named A, A, B and B give "A and
    // B and others" in English, though no name was cut.
    if (holders.size() >= 4) {
        text += Localized::text(" and others");
    }
    return text;
}

// The order of the tests decides which source wins. A drive that is not found is reported as gone
// even when a message came with it. Otherwise a usable message beats the status, and the remaining
// status tests matter only when the message is absent or empty.
QString failureReason(std::int32_t status, const std::optional<QString>& message) {
    if (status == DAStatus::notFound) {
        return Localized::text("the drive is gone");
    }
    if (const QString reason = reasonOf(message); !reason.isEmpty()) {
        return reason;
    }
    if (status == DAStatus::notPrivileged || status == DAStatus::badArgument) {
        return Localized::text("not allowed");
    }
    // Reads the same as notFound but is tested after the message, so for this status the service's
    // own reason is preferred when there is one.
    if (status == DAStatus::noResources) {
        return Localized::text("the drive is gone");
    }
    return Localized::text("the system gave no reason");
}

QString sentence(const DriveReport& report) {
    const QString name = report.drive.displayName();
    const DriveVerdict& verdict = report.verdict;
    // Each case must ask std::get for the alternative that belongs to it, because std::get throws
    // when the variant holds another one. A new verdict needs a case here, or its sentence comes
    // out empty.
    switch (verdict.which()) {
    case DriveVerdict::Case::inUse:
        return Localized::format("%@ is in use by %@.",
                                 {name, holderNames(std::get<DriveVerdict::InUse>(verdict.value).holders)});
    case DriveVerdict::Case::heldByMacOS: {
        const auto& held = std::get<DriveVerdict::HeldByMacOS>(verdict.value);
        // Goes from the most specific knowledge to the least: a named process first, then the
        // kernel's own hold, and last a general text when neither is known.
        if (held.holder) {
            return Localized::format("%@ is in use: the system says %@ is using it.", {name, held.holder->name});
        }
        if (!held.kernelHolds.isEmpty()) {
            // Only the first kernel hold is worded, and its advice is a full sentence of its own,
            // which is why the format ends in a bare placeholder after the full stop. A drive with
            // both a swap file and a mount shows the advice for whichever is listed first.
            return Localized::format("%@ is in use by the system. %@",
                                     {name, advice(held.kernelHolds.first())});
        }
        return Localized::format("%@ is still in use by a system service. Try again in a moment.", {name});
    }
    case DriveVerdict::Case::waitingOnApps:
        // Here the holders fill the first placeholder and the drive the second, the reverse of the
        // in-use sentence. The arguments are matched by position, so swapping them would still
        // compile and read wrongly.
        return Localized::format(
            "%@ is still open on %@. It may be asking you to save.",
            {holderNames(std::get<DriveVerdict::WaitingOnApps>(verdict.value).holders), name});
    case DriveVerdict::Case::backupRunning:
        return Localized::format("Time Machine is backing up to %@.", {name});
    case DriveVerdict::Case::failed: {
        const auto& failed = std::get<DriveVerdict::Failed>(verdict.value);
        return Localized::format("The system couldn’t eject %@ (%@).",
                                 {name, failureReason(failed.status, failed.message)});
    }
    case DriveVerdict::Case::ejected:
        return Localized::format("%@ ejected. It’s safe to unplug.", {name});
    case DriveVerdict::Case::unmountedOnly:
        return Localized::format("%@ is unmounted and safe to unplug (the system couldn’t power it off).", {name});
    }
    return {};
}

QString ejectAllSummary(const QList<DriveReport>& reports) {
    if (reports.isEmpty()) {
        return Localized::text("No drives to eject.");
    }
    // The count is completed before any text is built, because the totals open the summary and the
    // sentences of the remaining drives follow them in report order. With three reports, one of
    // them in use, the text starts "Ejected: 2 of 3." and then adds that drive's sentence.
    std::int64_t ejected = 0;
    for (const DriveReport& report : reports) {
        if (report.verdict.isDone()) {
            ++ejected;
        }
    }
    QString text = Localized::format("Ejected: %lld of %lld.", {ejected, std::int64_t{reports.size()}});
    for (const DriveReport& report : reports) {
        if (!report.verdict.isDone()) {
            text += QLatin1Char(' ') + sentence(report);
        }
    }
    return text;
}

QString title(HelperKind kind) {
    switch (kind) {
    case HelperKind::app: return Localized::text("App");
    case HelperKind::finder: return Localized::text("File manager");
    case HelperKind::quickLook:
        return Localized::text("Previews and thumbnails");
    case HelperKind::spotlight:
        return Localized::text("File indexing");
    case HelperKind::timeMachine: return Localized::text("Time Machine");
    case HelperKind::mediaAnalysis:
        return Localized::text("Photo import");
    case HelperKind::diskCheck: return Localized::text("Disk check");
    case HelperKind::fileService: return Localized::text("System service");
    case HelperKind::cloudSync: return Localized::text("Sync or backup");
    case HelperKind::securityScan: return Localized::text("Malware scan");
    case HelperKind::shell: return Localized::text("Terminal shell");
    case HelperKind::commandLine: return Localized::text("Command-line program");
    }
    return {};
}

// These are identifiers for looking up an icon, not words for the user, so they bypass Localized
// and must stay the same in every language.
QString symbol(HelperKind kind) {
    switch (kind) {
    case HelperKind::app: return QStringLiteral("app.fill");
    case HelperKind::finder: return QStringLiteral("folder.fill");
    case HelperKind::quickLook: return QStringLiteral("eye.fill");
    case HelperKind::spotlight: return QStringLiteral("magnifyingglass");
    case HelperKind::timeMachine: return QStringLiteral("clock.arrow.circlepath");
    case HelperKind::mediaAnalysis: return QStringLiteral("photo.on.rectangle");
    case HelperKind::diskCheck: return QStringLiteral("stethoscope");
    case HelperKind::fileService: return QStringLiteral("gearshape.2.fill");
    case HelperKind::cloudSync: return QStringLiteral("arrow.triangle.2.circlepath");
    case HelperKind::securityScan: return QStringLiteral("shield.lefthalf.filled");
    case HelperKind::shell: return QStringLiteral("terminal.fill");
    case HelperKind::commandLine: return QStringLiteral("chevron.left.forwardslash.chevron.right");
    }
    return {};
}

// Only app, cloudSync and commandLine put the holder's own name into the text; the other kinds
// describe the service in fixed words. For apps and command-line programs the holds refine the
// sentence through withoutFiles.
QString explanation(const Holder& holder) {
    switch (holder.kind) {
    case HelperKind::app:
        // Writing is tested before the kinds of hold, so an app that runs from the drive and is
        // also saving to it is described as saving.
        if (holder.isWriting()) {
            return Localized::format("%@ is saving to a file on this drive.", {holder.name});
        }
        switch (withoutFiles(holder)) {
        case NoFile::runningFrom:
            return Localized::format("%@ runs from this drive.", {holder.name});
        case NoFile::inFolder:
            return Localized::format("%@ is working in a folder on this drive.", {holder.name});
        // This break leaves only the inner switch. Control then reaches the "has a file open"
        // text, which therefore also serves a holder that has nothing but mapped files.
        case NoFile::none:
            break;
        }
        return Localized::format("%@ has a file open on this drive.", {holder.name});
    case HelperKind::finder:
        return Localized::text("The file manager is using this drive: copying files, or a window is showing it.");
    case HelperKind::quickLook:
        return Localized::text(
            "The file manager is making thumbnails or showing a preview of files on this drive.");
    case HelperKind::spotlight:
        return Localized::text("The desktop’s file indexer is reading this drive so you can search it.");
    case HelperKind::timeMachine: return Localized::text("Time Machine is backing up to this drive, or reading from it.");
    case HelperKind::mediaAnalysis:
        return Localized::text("A photo or camera service is reading this drive.");
    case HelperKind::diskCheck: return Localized::text("The system is checking this drive for errors.");
    case HelperKind::fileService: return Localized::text("A system file service is still working with this drive.");
    case HelperKind::cloudSync:
        return Localized::format("%@ is syncing or backing up files on this drive.", {holder.name});
    case HelperKind::securityScan: return Localized::text("A malware scan is reading files on this drive.");
    case HelperKind::shell: return Localized::text("A terminal window is open in a folder on this drive.");
    case HelperKind::commandLine:
        switch (withoutFiles(holder)) {
        case NoFile::runningFrom:
            return Localized::format("%@, a command-line program, runs from this drive.", {holder.name});
        case NoFile::inFolder:
            return Localized::format("%@, a command-line program, is working in a folder on this drive.",
                                     {holder.name});
        case NoFile::none:
            break;
        }
        return Localized::format("%@, a command-line program, has a file open on this drive.", {holder.name});
    }
    return {};
}

QString advice(const Holder& holder) {
    switch (holder.kind) {
    case HelperKind::app:
        // A holder that only runs from the drive or works in a folder there has no file to close,
        // so that half of the advice is left out.
        if (withoutFiles(holder) != NoFile::none) {
            return Localized::text("Save your work and quit it.");
        }
        return Localized::text("Save your work and quit it, or close the file.");
    case HelperKind::finder:
        return Localized::text("Wait for any copy to finish and close file manager windows showing the drive.");
    case HelperKind::quickLook:
        return Localized::text("This stops on its own. Wait a moment and try again.");
    case HelperKind::spotlight:
        return Localized::text(
            "It usually lets go in a few seconds, so Dockhaven tries again for you. To keep it off "
            "a drive you eject often, exclude the drive in your desktop’s search settings.");
    case HelperKind::timeMachine: return Localized::text("Wait for the backup to finish, or stop it.");
    case HelperKind::mediaAnalysis:
        return Localized::text("This stops on its own. Wait a moment and try again.");
    case HelperKind::diskCheck: return Localized::text("Let the check finish. Unplugging now can damage files.");
    case HelperKind::fileService: return Localized::text("Wait a few seconds, then try again.");
    case HelperKind::cloudSync: return Localized::text("Pause syncing, or wait for it to finish.");
    case HelperKind::securityScan: return Localized::text("Wait for the scan to finish, then try again.");
    // Changing to the home folder moves the shell's working folder off the drive, which ends the
    // hold without closing the window.
    case HelperKind::shell: return Localized::text("In that window, type cd ~ and press Enter, or close the window.");
    case HelperKind::commandLine:
        return Localized::text("Stop it (Ctrl+C in its terminal window), or end it from here.");
    }
    return {};
}

// The meaning of hold.path follows the kind: the image file for a disk image, the swap file, or
// the folder where a file system is mounted. The device is used for disk images alone.
QString explanation(const KernelHold& hold) {
    switch (hold.kind) {
    case KernelHold::Kind::diskImage:
        return Localized::format("The disk image %@ on this drive is attached as %@.",
                                 {LookupTarget::lastComponent(hold.path), hold.device});
    case KernelHold::Kind::swapFile:
        return Localized::format("The system is using %@ on this drive as swap space.", {hold.path});
    case KernelHold::Kind::mountInside:
        return Localized::format("A file system is mounted on %@, a folder on this drive.", {hold.path});
    case KernelHold::Kind::mountElsewhere:
        return Localized::format("This drive’s file system is also mounted at %@.", {hold.path});
    }
    return {};
}

QString advice(const KernelHold& hold) {
    switch (hold.kind) {
    case KernelHold::Kind::diskImage:
        // The image is named by its file name for recognition, while the command needs the loop
        // device, so the two placeholders take different fields. An image "backup.iso" on
        // /dev/loop3 gives "udisksctl loop-delete -b /dev/loop3".
        return Localized::format("Detach the disk image %@ first (udisksctl loop-delete -b %@).",
                                 {LookupTarget::lastComponent(hold.path), hold.device});
    case KernelHold::Kind::swapFile:
        // The path is given in full here and for the mounts below, because the user has to act on
        // exactly that location and a last component would not be enough.
        return Localized::format("Turn it off first with swapoff %@ (it needs an administrator).",
                                 {hold.path});
    // Both kinds carry the mount point in hold.path, so one text fits a mount inside the drive and
    // a second mount of the drive's own file system.
    case KernelHold::Kind::mountInside:
    case KernelHold::Kind::mountElsewhere:
        return Localized::format("Unmount %@ first.", {hold.path});
    }
    return {};
}

QString detail(HoldKind kind, const QString& path, bool writing) {
    const QString file = LookupTarget::lastComponent(path);
    switch (kind) {
    case HoldKind::openFile:
        // The writing flag changes the text for open files only; the other kinds ignore it.
        return writing ? Localized::format("Writing to %@", {file}) : Localized::format("Has %@ open", {file});
    case HoldKind::currentFolder: return Localized::format("Working in %@", {file});
    // Names no file, so the component worked out above goes unused for this kind.
    case HoldKind::runningFrom: return Localized::text("Running from this drive");
    case HoldKind::mappedFile: return Localized::format("Still reading %@", {file});
    }
    return {};
}

QString label(Busy busy) {
    switch (busy) {
    case Busy::checking: return Localized::text("Checking…");
    case Busy::ejecting: return Localized::text("Ejecting…");
    case Busy::quitting: return Localized::text("Asking apps to quit…");
    case Busy::waitingForBackup: return Localized::text("Waiting for Time Machine…");
    case Busy::stoppingBackup: return Localized::text("Stopping the backup…");
    }
    return {};
}

QString title(VolumeKind kind) {
    switch (kind) {
    case VolumeKind::externalDrive: return Localized::text("External drive");
    case VolumeKind::memoryCard: return Localized::text("Memory card");
    case VolumeKind::diskImage: return Localized::text("Disk image");
    case VolumeKind::networkShare: return Localized::text("Network share");
    case VolumeKind::optical: return Localized::text("Disc");
    }
    return {};
}

// Total comes first and free space second, matching the order of the two placeholders.
QString sizeAndFree(const Drive& drive) {
    return Localized::format("%@, %@ free", {ByteCount::fileStyle(ByteCount::capped(drive.totalBytes())),
                                             ByteCount::fileStyle(ByteCount::capped(drive.freeBytes()))});
}

QString scanSummaryWords(std::int64_t checked, std::int64_t hidden) {
    // The counts are separate, not a part and its whole: 212 checked and 85 hidden reads as 212 of
    // the user's processes and 85 of the system's. With nothing hidden the second sentence would
    // only say zero, so a shorter key is used.
    if (hidden == 0) {
        return Localized::format("Checked %lld of your processes.", {checked});
    }
    return Localized::format("Checked %lld of your processes. %lld system processes can only be checked by the "
                             "system itself; if one of them holds the drive, Dockhaven says so when you eject.",
                             {checked, hidden});
}

// These short labels mirror the verdicts worded by sentence, plus forced, which has no verdict of
// its own there. The outcome alone decides the label, so the drive, the holders and the status
// play no part.
QString label(HistoryEvent::Outcome outcome) {
    switch (outcome) {
    case HistoryEvent::Outcome::ejected: return Localized::text("Ejected");
    case HistoryEvent::Outcome::unmountedOnly: return Localized::text("Unmounted");
    case HistoryEvent::Outcome::inUse: return Localized::text("In use");
    case HistoryEvent::Outcome::heldByMacOS: return Localized::text("System service");
    case HistoryEvent::Outcome::waitingOnApps: return Localized::text("App still open");
    case HistoryEvent::Outcome::backupRunning: return Localized::text("Backing up");
    case HistoryEvent::Outcome::failed: return Localized::text("Refused");
    case HistoryEvent::Outcome::forced: return Localized::text("Forced");
    }
    return {};
}

} // namespace DisplayWords
