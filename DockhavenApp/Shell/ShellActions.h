#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// What an eject answers: its sentence (for an Eject All the summary), and whether every drive it
// was asked for was ejected or unmounted.
struct EjectAnswer {
    QString sentence;
    bool ejected = false;
    bool operator==(const EjectAnswer&) const = default;
};

// What the program's outer doors (links, the session-bus actions, the hot key, the command line
// and the file-manager action) ask of the app. The app model implements it; tests use a fake.
// Main thread only; every callback is called once, on the main thread.
class ShellActions {
public:
    virtual ~ShellActions() = default;

    // Whether the model acts at all (a preview model does not).
    virtual bool isLive() const = 0;
    // Whether the first drive listing has been applied. Until then a name matches no drive.
    virtual bool hasFirstListing() const = 0;

    // Lists the drives again.
    virtual void refresh() = 0;
    // Ejects every drive in turn, plainly (never forced); with announce the summary is shown as a
    // toast and announced. `done` gets the Eject All summary sentence, ejected when no drive was
    // left.
    virtual void ejectAll(bool announce, std::function<void(const EjectAnswer& summary)> done) = 0;
    // Ejects the first drive whose name matches, plainly, and shows its result as a toast.
    // `done` gets the result's sentence, or none when no drive matched.
    virtual void ejectNamed(const QString& name,
                            std::function<void(const std::optional<EjectAnswer>& result)> done) = 0;
    // Scans the first listed drive that matches the name again (no listing first); nothing when
    // none matches.
    virtual void checkNamed(const QString& name) = 0;
    // Looks up what holds these files or folders.
    virtual void lookUp(const QList<QUrl>& files) = 0;
    // The file manager's entry: shows the Files page of the main window and looks the files up.
    virtual void lookUpFromFileManager(const QList<QUrl>& files) = 0;
    // Opens or fronts the window of that identifier ("main", "settings", "help", "welcome").
    virtual void openWindow(const QString& identifier) = 0;
    // The program was started again without anything to do: the menu panel opens at the tray
    // icon, or where there is no tray, the main window comes to the front.
    virtual void reopen() = 0;
};
