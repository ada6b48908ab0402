/*
 * Turns outside requests into calls on ShellActions, with whenListed() as the common gate. Until
 * the first listing it stores work in held_; after that, or once the hold limit has run out, work
 * runs at once inside the call. firstListingLanded() and the hold alarm both end in releaseHeld(),
 * which empties the list in order. Work may therefore run seconds after it was asked for, which is
 * why several closures check isLive() or a guard again when they run.
 */
#include "DockhavenApp/Shell/ShellRequests.h"

#include "DockhavenApp/Model/ToastShowing.h"
#include "DockhavenApp/Shell/ShellWords.h"
#include "DockhavenKit/Links/URLCommand.h"
#include "Platform/Clock/Clock.h"
#include "Platform/Defaults/Defaults.h"

#include <QUrl>

namespace {

const QString mainPageKey = QStringLiteral("mainPage");
const QString mainWindow = QStringLiteral("main");

QList<QUrl> fileUrls(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) {
        // fromLocalFile keeps characters such as # and % as part of the path, where parsing the
        // string as a URL would give them a meaning.
        urls.append(QUrl::fromLocalFile(path));
    }
    return urls;
}

} // namespace

ShellRequests::ShellRequests(ShellActions& actions, ToastShowing& toast, Platform::Defaults& defaults,
                             Platform::Clock& clock, QObject* parent)
    : QObject(parent), actions_(actions), toast_(toast), defaults_(defaults), clock_(clock) {}

// Defined here because the header only forward-declares Platform::Alarm, and the unique_ptr
// members need the complete type to delete it.
ShellRequests::~ShellRequests() = default;

void ShellRequests::whenListed(std::function<void()> work) {
    if (stoppedHolding_ || actions_.hasFirstListing()) {
        work();
        return;
    }
    held_.push_back(std::move(work));
    // One alarm serves the whole list and counts from the first held request: work held at 0 and
    // at 4 seconds is released together at 5.
    if (!holdAlarm_) {
        holdAlarm_ = clock_.after(holdLimit, [this] {
            // Set before the release, so that a request made by the released work runs at once
            // instead of being held again.
            stoppedHolding_ = true;
            releaseHeld();
        });
    }
}

void ShellRequests::firstListingLanded() {
    releaseHeld();
}

void ShellRequests::releaseHeld() {
    holdAlarm_.reset();
    // A request carried out here may add to the list (it never does today, but a held request
    // must not be lost), so take the list first.
    std::vector<std::function<void()>> work;
    work.swap(held_);
    for (std::function<void()>& item : work) {
        item();
    }
}

void ShellRequests::handleURLs(const QStringList& links) {
    if (!actions_.isLive()) {
        return;
    }
    if (links.isEmpty()) {
        actions_.reopen();
        return;
    }
    QList<URLCommand::Command> commands;
    for (const QString& link : links) {
        if (std::optional<URLCommand::Command> command = URLCommand::parse(link)) {
            commands.append(std::move(*command));
        }
    }
    if (commands.isEmpty()) {
        return;
    }
    // The whole batch is held as one item, so its links stay together and heldCount() counts them
    // as one.
    whenListed([this, guard = QPointer<ShellRequests>(this), commands] {
        for (const URLCommand::Command& command : commands) {
            // An action may end the app or destroy this object, so both are checked before each
            // link; guard comes first because actions_ is a member.
            if (!guard || !actions_.isLive()) {
                return;
            }
            if (const auto* eject = std::get_if<URLCommand::Eject>(&command)) {
                actions_.ejectNamed(eject->drive,
                                    [guard, name = eject->drive](const std::optional<EjectAnswer>& result) {
                                        // The eject may finish after this object is gone. No
                                        // result means that no drive matched the name.
                                        if (guard && !result) {
                                            guard->toast_.showToast(ShellWords::noDrive(name));
                                        }
                                    });
            } else if (std::holds_alternative<URLCommand::EjectAll>(command)) {
                actions_.ejectAll(true, [](const EjectAnswer&) {});
            } else if (const auto* check = std::get_if<URLCommand::Check>(&command)) {
                actions_.checkNamed(check->drive);
                defaults_.setValue(mainPageKey, QStringLiteral("drives"));
                actions_.openWindow(mainWindow);
            } else if (const auto* lookup = std::get_if<URLCommand::WhatsUsing>(&command)) {
                defaults_.setValue(mainPageKey, QStringLiteral("files"));
                actions_.openWindow(mainWindow);
                // Checked again because opening the window comes in between.
                if (actions_.isLive()) {
                    actions_.lookUp(fileUrls(lookup->paths));
                }
            } else {
                actions_.openWindow(mainWindow);
            }
        }
    });
}

void ShellRequests::ejectAllDrives(std::function<void(const Answer&)> answer) {
    whenListed([this, guard = QPointer<ShellRequests>(this), answer = std::move(answer)]() mutable {
        actions_.refresh();
        // Spent pauses are removed on the next call, not in their own callback, where erasing the
        // entry would destroy the alarm that is running. A std::list keeps the other entries in
        // place, so the references held by pending callbacks stay valid.
        pauses_.remove_if([](const Pause& pause) { return pause.fired; });
        Pause& pause = pauses_.emplace_back();
        // The pause lets the fresh listing land; its alarm goes with this object.
        pause.alarm = clock_.after(listingPause, [this, guard, &pause, answer = std::move(answer)] {
            if (!guard) {
                return;
            }
            pause.fired = true;
            actions_.ejectAll(false, [answer](const EjectAnswer& summary) {
                answer({true, summary.sentence, summary.ejected});
            });
        });
    });
}

void ShellRequests::ejectDrive(const QString& name, std::function<void(const Answer&)> answer) {
    whenListed([this, name, answer = std::move(answer)] {
        // The callback holds only copies of the name and the answer, so it does not depend on this
        // object still being there. A refused eject gives ok true and done false; only an unknown
        // name gives ok false.
        actions_.ejectNamed(name, [name, answer](const std::optional<EjectAnswer>& result) {
            if (result) {
                answer({true, result->sentence, result->ejected});
            } else {
                answer({false, ShellWords::noDrive(name), false});
            }
        });
    });
}

void ShellRequests::whatsUsing(const QStringList& paths, std::function<void(const Answer&)> answer) {
    QStringList absolute;
    for (const QString& path : paths) {
        // Relative paths are dropped, so /home/me/a and b together look up only the first.
        if (path.startsWith(u'/')) {
            absolute.append(path);
        }
    }
    if (absolute.isEmpty()) {
        // The file manager runs the command with no window to show its error: the toast is
        // where the user reads it.
        toast_.showToast(ShellWords::noFiles());
        answer({false, ShellWords::noFiles(), false});
        return;
    }
    // Answered before the work is queued, so the caller does not wait for the first listing.
    answer({true, QString()});
    whenListed([this, urls = fileUrls(absolute)] {
        if (actions_.isLive()) {
            actions_.lookUpFromFileManager(urls);
        }
    });
}

void ShellRequests::hotkeyPressed() {
    whenListed([this] { actions_.ejectAll(true, [](const EjectAnswer&) {}); });
}
