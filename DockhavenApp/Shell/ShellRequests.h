#pragma once

#include "DockhavenApp/Shell/ShellActions.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

class ToastShowing;

namespace Platform {
class Alarm;
class Clock;
class Defaults;
} // namespace Platform

// Carries out what reaches the program from outside (links, the session-bus actions, the hot
// key) through the app's ShellActions. Main thread only.
//
// Requests that arrive before the first drive listing has been applied are held and carried out,
// in the order they came, right after it, so a link at a cold start finds a drive that is
// connected. The wait is bounded: once `holdLimit` seconds have passed since the first held
// request, they are carried out without the listing, and later requests are no longer held.
class ShellRequests : public QObject {
    Q_OBJECT
public:
    static constexpr double holdLimit = 5.0;
    // The pause after asking for a fresh listing before an Eject All of the session-bus action.
    static constexpr double listingPause = 0.3;

    // An answer of a session-bus action: the sentence, or the error's text; and whether what was
    // asked happened (every drive asked for ejected, the lookup started).
    struct Answer {
        bool ok = true;
        QString text;
        bool done = true;
        bool operator==(const Answer&) const = default;
    };

    ShellRequests(ShellActions& actions, ToastShowing& toast, Platform::Defaults& defaults, Platform::Clock& clock,
                  QObject* parent = nullptr);
    ~ShellRequests() override;

    // The links in order, each parsed and carried out; links that are no command are skipped.
    // Eject links start their ejects without waiting for one another. Nothing when the app is
    // not live. An empty list is a second plain start of the program (ShellActions::reopen).
    void handleURLs(const QStringList& links);

    // The actions other programs call: eject every drive after a fresh listing, without a toast,
    // answering the summary; eject one drive by name, answering its sentence or, when none
    // matches, the no-drive error.
    void ejectAllDrives(std::function<void(const Answer&)> answer);
    void ejectDrive(const QString& name, std::function<void(const Answer&)> answer);
    // The file-manager action: the absolute paths among `paths` go to the model's file-manager
    // entry; with none, the answer is the error asking for a file, which the toast shows too.
    void whatsUsing(const QStringList& paths, std::function<void(const Answer&)> answer);

    // The hot key: eject every drive with the summary as a toast.
    void hotkeyPressed();

    // The wiring calls this once the model has applied its first drive listing.
    void firstListingLanded();

    // Requests waiting for the first listing.
    int heldCount() const { return static_cast<int>(held_.size()); }

private:
    void whenListed(std::function<void()> work);
    void releaseHeld();

    ShellActions& actions_;
    ToastShowing& toast_;
    Platform::Defaults& defaults_;
    Platform::Clock& clock_;
    std::vector<std::function<void()>> held_;
    std::unique_ptr<Platform::Alarm> holdAlarm_;
    struct Pause {
        std::unique_ptr<Platform::Alarm> alarm;
        bool fired = false;
    };
    std::list<Pause> pauses_;
    bool stoppedHolding_ = false;
};
