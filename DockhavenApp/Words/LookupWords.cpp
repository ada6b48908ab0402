/*
 * Words the answer to "what is using this file": a one-line result, then an explanation, advice
 * and short labels for each group of holders. Service kinds get fixed texts, while apps, sync
 * clients and command-line programs are named and described from their holds. Held paths pass
 * through lookupPathName, so they read relative to what the user looked up. Nothing is stored
 * between calls.
 */
#include "DockhavenApp/Words/LookupWords.h"

#include "DockhavenApp/Words/DisplayWords.h"
#include "DockhavenApp/Words/Localized.h"

#include <QStringList>

#include <algorithm>

namespace LookupWords {

namespace {

// The same three kinds leave the switch in explanation to be worded by name, so a kind added to
// one place should be considered in the other.
bool isNamedByItsProcess(HelperKind kind) {
    return kind == HelperKind::app || kind == HelperKind::cloudSync || kind == HelperKind::commandLine;
}

// Mapped files count as files here, while a working folder or a running program does not.
bool isFileHold(const Hold& hold) {
    return hold.kind == HoldKind::openFile || hold.kind == HoldKind::mappedFile;
}

} // namespace

QString inUseSentence(const LookupResult& result) {
    if (result.groups.isEmpty()) {
        return Localized::text("Nothing of yours is using it.");
    }
    QStringList labels;
    // QList::first(n) requires n to be no larger than the list, hence the minimum. Five groups
    // give three labels and then "and others"; exactly three give no suffix.
    for (const HolderGroup& group : result.groups.first(std::min<qsizetype>(3, result.groups.size()))) {
        labels.append(isNamedByItsProcess(group.kind) ? group.name : DisplayWords::title(group.kind));
    }
    const QString joined = Localized::list(labels);
    if (result.groups.size() > 3) {
        return Localized::format("In use by %@ and others.", {joined});
    }
    return Localized::format("In use by %@.", {joined});
}

QString targetLabel(const LookupResult& result) {
    // Zero targets must take the other path, since first() may not be called on an empty list.
    if (result.targets.size() == 1) {
        return result.targets.first().displayName();
    }
    return Localized::format("%lld items", {std::int64_t{result.targets.size()}});
}

QString checkedNote(const LookupResult& result) {
    if (result.hidden == 0) {
        return Localized::format("Checked %lld of your processes.", {std::int64_t{result.checked}});
    }
    return Localized::format(
        "Checked %lld of your processes. The system doesn’t let apps look inside its own %lld system "
        "processes; if the Trash or an app still says it’s in use and nothing here has it, one of those "
        "does, and "
        "it usually lets go within a minute.",
        {std::int64_t{result.checked}, std::int64_t{result.hidden}});
}

QString lookupPathName(const QString& path, const QList<LookupTarget>& targets) {
    // List order decides between overlapping targets: with /a before /a/b, a path that both cover
    // is named relative to /a, even though /a/b is closer.
    for (const LookupTarget& target : targets) {
        if (LookupTarget::covers(path, target.path, target.isFolder)) {
            return LookupTarget::relativeName(path, target.path, target.isFolder);
        }
    }
    if (!targets.isEmpty()) {
        return LookupTarget::relativeName(path, targets.first().path, targets.first().isFolder);
    }
    return LookupTarget::lastComponent(path);
}

QString explanation(const HolderGroup& group, const QList<LookupTarget>& targets) {
    const QList<Hold> holds = group.holds();
    // Guards first() against a group without holds; the name is then empty. The shell text and the
    // working-folder text below both use it.
    const QString firstPathName = holds.isEmpty() ? QString() : lookupPathName(holds.first().path, targets);
    switch (group.kind) {
    case HelperKind::finder:
        return Localized::text("The file manager is using it: copying it, or showing it in a window.");
    case HelperKind::quickLook:
        return Localized::text("The file manager is making a thumbnail or showing a preview of it.");
    case HelperKind::spotlight:
        return Localized::text("The desktop’s file indexer is reading it so you can search it.");
    case HelperKind::timeMachine: return Localized::text("Time Machine is backing it up.");
    case HelperKind::mediaAnalysis:
        return Localized::text("A photo or camera service is reading it.");
    case HelperKind::diskCheck: return Localized::text("The system is checking the disk it’s on.");
    case HelperKind::fileService: return Localized::text("A system file service is working with it.");
    case HelperKind::securityScan: return Localized::text("A malware scan is reading it.");
    case HelperKind::shell: return Localized::format("A terminal window is open in %@.", {firstPathName});
    // These kinds have no fixed text and go on to the tests of their holds.
    case HelperKind::app:
    case HelperKind::cloudSync:
    case HelperKind::commandLine: break;
    }

    // Running from the item outranks open files here, whereas DisplayWords lets an open file win
    // over a running program.
    const bool runningFrom
        = std::any_of(holds.cbegin(), holds.cend(), [](const Hold& hold) { return hold.kind == HoldKind::runningFrom; });
    if (runningFrom) {
        return Localized::format("%@ is running from it.", {group.name});
    }
    QList<Hold> fileHolds;
    std::copy_if(holds.cbegin(), holds.cend(), std::back_inserter(fileHolds), isFileHold);
    // Running programs were answered above and no file hold is left, so the first hold, if there
    // is one, is a working folder, and firstPathName names it.
    if (fileHolds.isEmpty()) {
        return Localized::format("%@ is working in %@.", {group.name, firstPathName});
    }
    // A single file can be named; its own writing flag picks the verb. A lone mapped file is also
    // worded as open.
    if (fileHolds.size() == 1) {
        const Hold& hold = fileHolds.first();
        const QString pathName = lookupPathName(hold.path, targets);
        if (hold.writing) {
            return Localized::format("%@ is saving to %@.", {group.name, pathName});
        }
        return Localized::format("%@ has %@ open.", {group.name, pathName});
    }
    // Open and mapped holds are counted together: two open files and one mapped file give 3.
    const std::int64_t count = fileHolds.size();
    if (group.isWriting()) {
        return Localized::format("%@ has %lld files open in it and is saving to one.", {group.name, count});
    }
    return Localized::format("%@ has %lld files open in it.", {group.name, count});
}

QString advice(const HolderGroup& group, bool heldBySystem) {
    // Tested before the kind, so that a system service is never given advice to quit or stop it,
    // even when its kind is app or commandLine.
    if (heldBySystem) {
        return Localized::text("Dockhaven never quits the system’s own services. They usually let go within "
                               "a few seconds; check again in "
            "a moment.");
    }
    switch (group.kind) {
    case HelperKind::app: return Localized::text("Save your work and close it there, or quit the app.");
    case HelperKind::finder:
        return Localized::text("Wait for any copy to finish, or close the file manager window showing it.");
    case HelperKind::cloudSync: return Localized::text("Pause syncing, or wait for it to finish.");
    case HelperKind::shell: return Localized::text("In that window, type cd ~ and press Enter, or close the window.");
    case HelperKind::commandLine:
        return Localized::text("Stop it (Ctrl+C in its terminal window), or stop it from here.");
    // Covers the kinds the user has no direct control to offer for, such as previews, indexing and
    // disk checks, where waiting is the advice.
    default: return Localized::text("Wait a few seconds, then check again.");
    }
}

QString word(HoldKind kind, bool writing) {
    switch (kind) {
    // Only an open file distinguishes writing from reading; the flag has no effect on the other
    // words.
    case HoldKind::openFile: return writing ? Localized::text("Writing") : Localized::text("Open");
    case HoldKind::currentFolder: return Localized::text("Working in");
    case HoldKind::runningFrom: return Localized::text("Running");
    case HoldKind::mappedFile: return Localized::text("Still reading");
    }
    return {};
}

QString fileManagerHint(Platform::FileManager fileManager, bool onFilesPage) {
    switch (fileManager) {
    case Platform::FileManager::gnomeFiles:
        return Localized::text("In Files: right-click it, then Scripts ▸ What’s Using This?");
    case Platform::FileManager::nemo:
    case Platform::FileManager::dolphin:
        return Localized::text("In the file manager: right-click it, then What’s Using This?");
    case Platform::FileManager::other:
        break;
    }
    // Reached for a file manager without the action. Only here does onFilesPage matter: "here"
    // makes sense beside the drop zone, while other places must name the Files page.
    return onFilesPage
               ? Localized::text(
                     "Your file manager has no What’s Using This? action: drop the file or folder here.")
               : Localized::text(
                     "Your file manager has no What’s Using This? action: drop the file or folder on the "
                     "Files page.");
}

} // namespace LookupWords
