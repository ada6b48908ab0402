#include "DockhavenKit/History/History.h"
#include "DockhavenKit/Rules/RuleBook.h"
#include "DockhavenKit/Rules/VolumeWatcher.h"
#include "Platform/Defaults/Defaults.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/desktop/StatusNotifierWatcherStub.h"
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/processes/HoldingChild.h"
#include "tests/support/processes/StopProcess.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/MediaMounts.h"
#include "tests/support/system/SystemFacilities.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>

// The real dockhaven program on a virtual X desktop with an XEmbed tray, driven by clicks and
// read over AT-SPI the way a screen reader reads it.
namespace {

QString run(const QProcessEnvironment& environment, const QString& program, const QStringList& arguments,
            int milliseconds = 10000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(milliseconds);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// [x, y, width, height], as the screen reader's script gives extents.
QRect rectOf(const QJsonValue& value) {
    const QJsonArray box = value.toArray();
    return {box.at(0).toInt(), box.at(1).toInt(), box.at(2).toInt(), box.at(3).toInt()};
}

QStringList windowIds(const QString& output) {
    QStringList ids;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qulonglong id = line.trimmed().toULongLong(&ok);
        if (ok) {
            ids.append(QStringLiteral("0x%1").arg(id, 0, 16));
        }
    }
    return ids;
}

class DockhavenProgramSystemTest : public ::testing::Test {
protected:
    void SetUp() override {}

    // Starts the desktop and the program; `diskImages` has it list disk images (the test drives).
    void start(bool diskImages) {
        const VirtualDesktop::Options options{.tray = true, .accessibility = true};
        DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::missing(options));
        DOCKHAVEN_REQUIRE_FACILITY(missingTools());
        QString error;
        VirtualDesktop::Options started = options;
        started.tray = trayAtStart;
        desktop = VirtualDesktop::start(started, &error);
        ASSERT_TRUE(desktop) << error.toStdString();
        ASSERT_TRUE(folder.isValid());

        environment = desktop->environment();
        // Qt 6.4's bridge stays off when AT_SPI_BUS_ADDRESS is set; without it the app finds
        // the accessibility bus through the session bus, as on a user's desktop.
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        if (!platformChosen) {
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        }
        const QString config = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
        ASSERT_FALSE(config.isEmpty());
        Platform::Defaults defaults(config + QStringLiteral("/com.qorvel72.dockhaven/defaults.conf"));
        // A user who has been welcomed: the program opens no window at start.
        defaults.setValue(QStringLiteral("onboarded"), welcomed);
        // Test drives are disk images, which the app lists only when asked to.
        defaults.setValue(QStringLiteral("showDiskImages"), diskImages);

        // The desktop's opener of links and folders: a stand-in that writes down what it is asked
        // to open (one line each), so no browser or mail program starts.
        const QString bin = folder.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        QFile opener(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("PATH"),
                           bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));

        if (beforeProgram) {
            beforeProgram();
            if (HasFatalFailure()) {
                return;
            }
        }
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(keepErrors ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
        app.start(QStringLiteral(DOCKHAVEN_PROGRAM), {});
        ASSERT_TRUE(app.waitForStarted(10000)) << app.errorString().toStdString();
    }

    void TearDown() override {
        // An instance the bus started is no child of this test.
        if (started > 0) {
            ::kill(static_cast<pid_t>(started), SIGTERM);
        }
        stopProcess(app, 5000);
    }

    static std::optional<QString> missingTools() {
        for (const char* tool : {"/usr/bin/python3", "/usr/bin/xdotool", "/usr/bin/xwininfo"}) {
            if (!QFile::exists(QLatin1String(tool))) {
                return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
            }
        }
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
        if (!python.waitForFinished(10000) || python.exitCode() != 0) {
            return QStringLiteral("pyatspi is not installed (package python3-pyatspi)");
        }
        return std::nullopt;
    }

    // The app's window that the tray has embedded, once it has.
    std::optional<QString> embeddedIcon(int milliseconds) {
        const QDeadlineTimer deadline(milliseconds);
        do {
            const QStringList trays = windowIds(run(environment, QStringLiteral("xdotool"),
                                                    {QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("panel")}));
            const QStringList own = windowIds(run(environment, QStringLiteral("xdotool"),
                                                  {QStringLiteral("search"), QStringLiteral("--pid"),
                                                   QString::number(app.processId())}));
            for (const QString& tray : trays) {
                const QString tree = run(environment, QStringLiteral("xwininfo"),
                                         {QStringLiteral("-tree"), QStringLiteral("-id"), tray});
                for (const QString& window : own) {
                    if (tree.contains(window + QLatin1Char(' '))) {
                        return window;
                    }
                }
            }
            QThread::msleep(200);
        } while (!deadline.hasExpired() && app.state() == QProcess::Running);
        lastSeen = QStringLiteral("app running: %1; trays: %2; the app's windows: %3; tree: %4")
                       .arg(app.state() == QProcess::Running)
                       .arg(run(environment, QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("panel")}),
                            run(environment, QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(app.processId())}),
                            run(environment, QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
        return std::nullopt;
    }

    // Runs the screen reader's script (screen_reader.py) on the program's windows: its exit code
    // and what it printed.
    std::pair<int, QString> screenReader(const QStringList& arguments, int seconds) {
        QProcess reader;
        reader.setProcessEnvironment(desktop->environment());
        reader.start(QStringLiteral("/usr/bin/python3"),
                     QStringList{QStringLiteral(DOCKHAVEN_SCREEN_READER_SCRIPT), QStringLiteral("Dockhaven")} + arguments);
        if (!reader.waitForFinished((seconds + 15) * 1000)) {
            reader.kill();
            reader.waitForFinished(5000);
        }
        const int code = reader.exitStatus() == QProcess::NormalExit ? reader.exitCode() : -1;
        QString output = QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
        if (code != 0) {
            output += QStringLiteral(" (exit %1) ").arg(code) +
                      QString::fromUtf8(reader.readAllStandardError()).trimmed();
        }
        return {code, output};
    }

    // Whether a showing window of the app holds an element whose name holds each of the texts
    // (separated by "|"), and what was seen.
    std::pair<bool, QString> findOverAccessibility(const QString& texts, int seconds) {
        const auto [code, output] = screenReader({QStringLiteral("find"), texts, QString::number(seconds)}, seconds);
        return {code == 0, output};
    }

    // Presses the element of that name; `scope` limits the search to showing windows of that role
    // ("dialog"), or with "in:NAME" to the element whose name begins with NAME. "pressed", or
    // what was seen.
    QString press(const QString& element, const QString& scope = QString(), int seconds = 10) {
        return screenReader({QStringLiteral("press"), element, scope, QString::number(seconds)}, seconds).second;
    }

    // Toggles the check box of that name, as a screen reader does; "toggled", or what was seen.
    QString toggle(const QString& element, const QString& scope = QString(), int seconds = 10) {
        return screenReader({QStringLiteral("toggle"), element, scope, QString::number(seconds)}, seconds).second;
    }

    // The AT-SPI extents of the named elements of a showing window of the app (see
    // screen_reader.py), or none with what was seen.
    std::optional<QJsonObject> extents(const QStringList& names, int seconds, QString* seen) {
        const auto [code, output] =
            screenReader({QStringLiteral("extents"), names.join(QLatin1Char('|')), QString::number(seconds)}, seconds);
        *seen = output;
        const QJsonDocument document = QJsonDocument::fromJson(output.toUtf8());
        if (code != 0 || !document.isObject()) {
            return std::nullopt;
        }
        return document.object();
    }

    // What the desktop's opener was asked to open, in order.
    QStringList openedLinks() {
        QFile log(folder.filePath(QStringLiteral("bin/xdg-open.log")));
        if (!log.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Waits up to a minute until the drives an Eject All would reach are these alone (see
    // MediaMounts); when they are not, skips the test, or fails it where every facility is
    // required (CI), so that it never passes unrun there.
    void onlyTheseDrives(const std::vector<const LoopDrive*>& drives) {
        DOCKHAVEN_REQUIRE_FACILITY(MediaMounts::missingOwnDrivesAlone(drives, std::chrono::seconds(60)));
    }

    // Clicks the app's tray icon, as a user opens the panel.
    void clickTrayIcon(const QString& icon) {
        run(environment, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), icon, QStringLiteral("4"),
             QStringLiteral("4"), QStringLiteral("click"), QStringLiteral("1")});
    }

    // Ends the program, and the desktop with it, so the next start is a fresh one.
    void stopProgram() {
        stopProcess(app, 10000);
        desktop.reset();
    }

    // Clicks the middle of the element with the pointer, as a user does, after scrolling it into
    // its window's view with the wheel; false when it is not found.
    bool clickOn(const QString& element) {
        QRect box;
        for (int scroll = 0; scroll < 12; ++scroll) {
            const std::optional<QJsonObject> found = extents({element}, 10, &lastSeen);
            if (!found) {
                return false;
            }
            box = rectOf(found->value(element).toObject().value(QStringLiteral("box")));
            const QRect window = rectOf(found->value(QStringLiteral("window")));
            if (box.height() > 0 && box.y() + box.height() <= window.y() + window.height() - 10) {
                break;
            }
            run(environment, QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(window.center().x()), QString::number(window.center().y()),
                 QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"), QStringLiteral("5")});
            QThread::msleep(300);
        }
        // Without --sync, which waits for the pointer to move, forever when it is there already.
        run(environment, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(box.x() + box.width() / 2),
             QString::number(box.y() + box.height() / 2), QStringLiteral("sleep"), QStringLiteral("0.2"),
             QStringLiteral("click"), QStringLiteral("1")});
        return true;
    }

    // Opens the tray icon's panel, unless it is open already (a click would close it). A panel
    // that just closed may still read as showing for a moment, so the state is let settle, and
    // the click is made again when the panel did not come.
    void openPanel(const QString& icon) {
        QThread::msleep(800);
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (findOverAccessibility(QStringLiteral("Check the drives again"), attempt == 0 ? 1 : 5).first) {
                return;
            }
            // Without --sync: it waits for the pointer to move, forever when it is there already.
            run(environment, QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("4"),
                 QStringLiteral("4"), QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"),
                 QStringLiteral("1")});
        }
    }

    // Chooses an entry of the panel's More menu the way a user does: a click opens it, the keys
    // (`moves`, such as "Down" or "Up") go to the entry and Return chooses it; false when the
    // panel or its More button was not found.
    bool chooseFromPanelsMore(const QString& icon, const QStringList& moves) {
        openPanel(icon);
        if (!findOverAccessibility(QStringLiteral("Check the drives again"), 20).first ||
            !clickOn(QStringLiteral("More"))) {
            return false;
        }
        QThread::msleep(500);
        run(environment, QStringLiteral("xdotool"),
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200")} + moves +
                QStringList{QStringLiteral("Return")});
        return true;
    }

    // The test app with one window, started as its launcher entry would start it, holding the
    // file open; its name is the entry's.
    std::unique_ptr<QProcess> startTestWindow(const QString& heldFile) {
        const QString entry = environment.value(QStringLiteral("XDG_DATA_HOME")) +
                              QStringLiteral("/applications/org.dockhaven.NotesEditor.desktop");
        QDir().mkpath(QFileInfo(entry).absolutePath());
        QFile file(entry);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + testAppName.toUtf8() +
                   "\nExec=" + QFile::encodeName(VirtualDesktop::testWindowProgram()) + "\n");
        file.close();
        auto window = std::make_unique<QProcess>();
        QProcessEnvironment launched = environment;
        launched.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), entry);
        window->setProcessEnvironment(launched);
        // The launcher names the entry and the process it started.
        window->start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral(
                           "export GIO_LAUNCHED_DESKTOP_FILE_PID=$$; exec \"$0\" --title Notes --hold \"$1\" "
                           "--exit-after 240"),
                       VirtualDesktop::testWindowProgram(), heldFile});
        EXPECT_TRUE(window->waitForStarted(10000));
        const qint64 pid = window->processId();
        EXPECT_TRUE(VirtualDesktop::waitUntil([&] {
            return !windowIds(run(environment, QStringLiteral("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--pid"), QString::number(pid)}))
                        .isEmpty();
        })) << "the test window never showed";
        // Away from the tray, which a raised window would cover.
        for (const QString& id : windowsOf(pid)) {
            run(environment, QStringLiteral("xdotool"),
                {QStringLiteral("windowmove"), id, QStringLiteral("500"), QStringLiteral("400")});
        }
        return window;
    }

    // The id of the window that has the focus.
    QString activeWindow() {
        const QStringList ids =
            windowIds(run(environment, QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}));
        return ids.value(0);
    }
    QStringList windowsOf(qint64 pid) {
        return windowIds(run(environment, QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--pid"), QString::number(pid)}));
    }

    const QString testAppName = QStringLiteral("Notes Editor");

    // A fresh mounted loop drive of that label (the fixture adds a tag of its own to it).
    std::unique_ptr<LoopDrive> freshDrive(const QString& label) {
        QString error;
        std::unique_ptr<LoopDrive> drive = LoopDrive::create({.labels = {label}}, &error);
        EXPECT_TRUE(drive) << error.toStdString();
        return drive;
    }

    // Starts the desktop and the program and waits until the tray has embedded its icon, which
    // it gives.
    std::optional<QString> startInTheTray(bool diskImages) {
        start(diskImages);
        if (HasFatalFailure() || IsSkipped()) {
            return std::nullopt;
        }
        const std::optional<QString> icon = embeddedIcon(20000);
        EXPECT_TRUE(icon) << "the tray never embedded the app's icon; " << lastSeen.toStdString();
        return icon;
    }

    struct Outcome {
        bool finished = false;
        int exitCode = -1;
        QString output;
        QString errors;
    };

    // Runs dockhaven once more, as a user would from a terminal of the same desktop.
    Outcome runAgain(const QStringList& arguments, int milliseconds = 90000) {
        QProcess again;
        again.setProcessEnvironment(environment);
        again.start(QStringLiteral(DOCKHAVEN_PROGRAM), arguments);
        Outcome outcome;
        outcome.finished = again.waitForFinished(milliseconds);
        if (!outcome.finished) {
            again.kill();
            again.waitForFinished(5000);
        }
        outcome.exitCode = again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -1;
        outcome.output = QString::fromUtf8(again.readAllStandardOutput()).trimmed();
        outcome.errors = QString::fromUtf8(again.readAllStandardError()).trimmed();
        return outcome;
    }

    // The process that owns the program's name on the desktop's session bus, 0 for none.
    uint busNameOwner() {
        const QString connectionName = QStringLiteral("program-test");
        uint pid = 0;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(
                environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), connectionName);
            if (bus.isConnected()) {
                const QDBusReply<uint> reply = bus.interface()->servicePid(QStringLiteral("com.qorvel72.dockhaven"));
                pid = reply.isValid() ? reply.value() : 0;
            }
        }
        QDBusConnection::disconnectFromBus(connectionName);
        return pid;
    }

    uint started = 0;
    // What the test writes to the desktop's folders once they are there, before the program starts.
    std::function<void()> beforeProgram;
    // Whether the desktop's tray runs when the program starts.
    bool trayAtStart = true;
    // Whether the program is told which Qt platform to use, as the desktop's programs are.
    bool platformChosen = true;
    // Whether the user has been welcomed before the program starts.
    bool welcomed = true;
    // Whether the test reads what the program writes to its standard error.
    bool keepErrors = false;
    std::unique_ptr<VirtualDesktop> desktop;
    QProcessEnvironment environment;
    QTemporaryDir folder;
    QProcess app;
    QString lastSeen;
};

TEST_F(DockhavenProgramSystemTest, SitsInTheTrayAndOpensItsPanelOnAClickWhichAScreenReaderFinds) {
    const std::optional<QString> icon = startInTheTray(false);
    if (!icon) {
        return;
    }
    EXPECT_EQ(app.state(), QProcess::Running);

    run(environment, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), *icon, QStringLiteral("4"),
         QStringLiteral("4"), QStringLiteral("click"), QStringLiteral("1")});
    const auto [found, seen] = findOverAccessibility(QStringLiteral("Check the drives again"), 20);
    EXPECT_TRUE(found) << seen.toStdString();
    EXPECT_EQ(seen, QStringLiteral("found Dockhaven"));

    // Closing windows never ends the program; it is still in the tray.
    EXPECT_EQ(app.state(), QProcess::Running);
}

// The main window as a screen reader meets it: a frame, whose page picker offers its pages as
// radio buttons; pressing one shows that page.
TEST_F(DockhavenProgramSystemTest, AScreenReaderMeetsTheMainWindowAsAFrameAndSwitchesPagesWithThePicker) {
    if (!startInTheTray(false)) {
        return;
    }
    QFile note(folder.filePath(QStringLiteral("note.txt")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    // The Files page opens with the lookup of the note.
    const Outcome outcome = runAgain({QStringLiteral("whats-using"), QStringLiteral("--"), note.fileName()});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();

    const QString seen =
        screenReader({QStringLiteral("pick"), QStringLiteral("History"), QStringLiteral("30")}, 30).second;
    const QStringList lines = seen.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("window frame Dockhaven"))) << seen.toStdString();
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("window "))) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("window frame ")) || line.startsWith(QStringLiteral("window dialog ")))
                << line.toStdString();
        }
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("element radio button"))) << seen.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("element check box"))) << seen.toStdString();
    ASSERT_TRUE(lines.contains(QStringLiteral("pressed"))) << seen.toStdString();

    // The press chose the History page, which the window shows now.
    const QString config = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    const QString defaultsFile = config + QStringLiteral("/com.qorvel72.dockhaven/defaults.conf");
    const QDeadlineTimer deadline(10000);
    std::optional<QString> page;
    do {
        page = Platform::Defaults(defaultsFile).stringValue(QStringLiteral("mainPage"));
        if (page == QStringLiteral("history")) {
            break;
        }
        QThread::msleep(200);
    } while (!deadline.hasExpired());
    EXPECT_EQ(page, QStringLiteral("history"));
    const auto [found, after] = findOverAccessibility(QStringLiteral("Eject attempts|Repeat offenders"), 20);
    EXPECT_TRUE(found) << after.toStdString();
}

// At login the program often starts before the panel, and a panel may restart. With no tray the
// main window opens; a tray that comes 10 s later shows the icon within seconds, the window
// stays, and a restarted tray shows the icon again. Nobody tells the program which Qt platform
// to use: it takes xcb itself, where the XEmbed tray is.
TEST_F(DockhavenProgramSystemTest, ATrayThatComesLaterOrRestartsShowsTheIconAndTheMainWindowStays) {
    trayAtStart = false;
    platformChosen = false;
    start(false);
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    const auto mainWindows = [&] {
        return windowIds(run(environment, QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                              QString::number(app.processId()), QStringLiteral("--name"), QStringLiteral("^Dockhaven$")}));
    };
    ASSERT_TRUE(VirtualDesktop::waitUntil([&] { return !mainWindows().isEmpty(); }, std::chrono::seconds(20)))
        << "no main window opened for want of a tray";
    // The one window the program showed; the tray icon, once embedded, is a window of that name too.
    ASSERT_EQ(mainWindows().size(), 1);
    const QString window = mainWindows().first();
    QThread::sleep(10);

    QString error;
    ASSERT_TRUE(desktop->startTray(&error)) << error.toStdString();
    const std::optional<QString> icon = embeddedIcon(5000);
    EXPECT_TRUE(icon) << "a tray that came later never showed the icon; " << lastSeen.toStdString();
    EXPECT_TRUE(mainWindows().contains(window)) << "the main window closed when the tray came";

    desktop->stopTray();
    ASSERT_TRUE(desktop->startTray(&error)) << error.toStdString();
    EXPECT_TRUE(embeddedIcon(5000)) << "a restarted tray never showed the icon; " << lastSeen.toStdString();
    EXPECT_TRUE(mainWindows().contains(window)) << "the main window closed when the tray came back";
    EXPECT_EQ(app.state(), QProcess::Running);
}

// A desktop whose panel offers a StatusNotifier watcher and no XEmbed tray, and whose panel
// starts after the program: once the watcher is there the program's icon registers with it.
TEST_F(DockhavenProgramSystemTest, AStatusNotifierWatcherThatComesLaterGetsTheIcon) {
    trayAtStart = false;
    start(false);
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    ASSERT_TRUE(VirtualDesktop::waitUntil([&] { return busNameOwner() == static_cast<uint>(app.processId()); }))
        << "the program did not come up";
    const StatusNotifierWatcherStub watcher(desktop->sessionBus());
    ASSERT_TRUE(watcher.registered());
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !watcher.registeredItems().isEmpty(); }, std::chrono::seconds(10)))
        << "the icon never registered with the watcher";
    EXPECT_EQ(app.state(), QProcess::Running);
}

// The running processes of this build's dockhaven program.
QList<qint64> programProcesses() {
    const QString program = QFileInfo(QStringLiteral(DOCKHAVEN_PROGRAM)).canonicalFilePath();
    QList<qint64> found;
    for (const QFileInfo& entry : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.fileName().toLongLong(&number);
        if (number && QFileInfo(entry.filePath() + QStringLiteral("/exe")).symLinkTarget() == program) {
            found.append(pid);
        }
    }
    return found;
}

TEST_F(DockhavenProgramSystemTest, StartingItAgainTwentyTimesAtOnceExitsEachAtOnceAndLeavesOneInstance) {
    if (!startInTheTray(false)) {
        return;
    }
    ASSERT_EQ(busNameOwner(), static_cast<uint>(app.processId()));

    std::vector<std::unique_ptr<QProcess>> again;
    for (int i = 0; i < 20; ++i) {
        auto& process = again.emplace_back(std::make_unique<QProcess>());
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(DOCKHAVEN_PROGRAM), {});
    }
    for (const auto& process : again) {
        // A generous bound: a second start that stayed would never end by itself.
        EXPECT_TRUE(process->waitForFinished(30000)) << "a second start kept running";
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }

    EXPECT_EQ(app.state(), QProcess::Running);
    EXPECT_EQ(busNameOwner(), static_cast<uint>(app.processId()));
    EXPECT_EQ(programProcesses(), QList<qint64>{app.processId()});
}

bool mounted(const QString& mountPath) {
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly)) {
        return true;
    }
    QString escaped = mountPath;
    escaped.replace(QLatin1Char(' '), QStringLiteral("\\040"));
    return QString::fromUtf8(mounts.readAll()).contains(QLatin1Char(' ') + escaped + QLatin1Char(' '));
}

TEST_F(DockhavenProgramSystemTest, WhenTheDisplayGoesAwayItEndsWithAClearMessageAndLeavesTheBus) {
    keepErrors = true;
    if (!startInTheTray(false)) {
        return;
    }
    desktop->stopDisplay();
    ASSERT_TRUE(app.waitForFinished(30000)) << "still running without its display";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "it crashed";
    EXPECT_NE(app.exitCode(), 0);
    const QString errors = QString::fromUtf8(app.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("X11 connection broke"))) << errors.toStdString();
    EXPECT_EQ(busNameOwner(), 0u);
}

TEST_F(DockhavenProgramSystemTest, ThePanelNamesAHeldDriveAndWhatHoldsItAndEjectsItOnceItIsFree) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QString error;
    const std::unique_ptr<LoopDrive> drive = freshDrive(QStringLiteral("Photos"));
    ASSERT_TRUE(drive);
    HoldingChild::Options holding;
    holding.steps = {{HoldingChild::Step::Kind::openForReading, drive->mountPath() + QStringLiteral("/shots.txt")}};
    const std::unique_ptr<HoldingChild> holder = HoldingChild::start(holding, &error);
    ASSERT_TRUE(holder) << error.toStdString();

    const std::optional<QString> icon = startInTheTray(true);
    if (!icon) {
        return;
    }
    run(environment, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), *icon, QStringLiteral("4"),
         QStringLiteral("4"), QStringLiteral("click"), QStringLiteral("1")});
    const auto [found, seen] =
        // The child is a fork of this test program, and named as it.
        findOverAccessibility(drive->labels().value(0) + QStringLiteral(", In use|") +
                                  QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
                                  QStringLiteral(", a command-line program, has a file open on this drive."),
                              30);
    ASSERT_TRUE(found) << seen.toStdString();

    // Once the holder has gone, the card's eject button ejects the drive.
    const QString label = drive->labels().value(0);
    const QString mountPath = drive->mountPath();
    holder->stop();
    EXPECT_EQ(press(QStringLiteral("Try ejecting ") + label + QStringLiteral(" again")), QStringLiteral("pressed"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !mounted(mountPath); }, std::chrono::seconds(30)))
        << "the drive is still mounted";
}

TEST_F(DockhavenProgramSystemTest, EjectByNameFromTheCommandLineEjectsThatDriveAloneAndShowsTheToast) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    const std::unique_ptr<LoopDrive> photos = freshDrive(QStringLiteral("Photos"));
    ASSERT_TRUE(photos);
    const std::unique_ptr<LoopDrive> music = freshDrive(QStringLiteral("Music"));
    ASSERT_TRUE(music);

    if (!startInTheTray(true)) {
        return;
    }
    const QString name = photos->labels().value(0);
    const Outcome outcome = runAgain({QStringLiteral("eject"), name});
    ASSERT_TRUE(outcome.finished);
    const QString sentence = name + QStringLiteral(" ejected. It’s safe to unplug.");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.output, sentence);
    EXPECT_FALSE(mounted(photos->mountPath()));
    EXPECT_TRUE(mounted(music->mountPath())) << "a drive that was not named was ejected";

    const auto [found, seen] = findOverAccessibility(sentence, 10);
    EXPECT_TRUE(found) << "no toast: " << seen.toStdString();

    // A name no drive has, which looks like an option: a clear sentence, a failure, and nothing
    // ejected.
    const Outcome unknown = runAgain({QStringLiteral("eject"), QStringLiteral("--"), QStringLiteral("--eject-all")});
    ASSERT_TRUE(unknown.finished);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.errors, QStringLiteral("No drive named --eject-all is connected."));
    EXPECT_TRUE(mounted(music->mountPath()));
}

TEST_F(DockhavenProgramSystemTest, TheHotKeyEjectsTheDrivesAndShowsTheSummaryToast) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    const std::unique_ptr<LoopDrive> drive = freshDrive(QStringLiteral("Camera"));
    ASSERT_TRUE(drive);
    // The key ejects every drive the program lists.
    onlyTheseDrives({drive.get()});
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }

    if (!startInTheTray(true)) {
        return;
    }
    run(environment, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+super+e")});
    const QString mountPath = drive->mountPath();
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !mounted(mountPath); }, std::chrono::seconds(60)))
        << "the drive is still mounted";
    const auto [found, seen] = findOverAccessibility(QStringLiteral("Ejected: "), 10);
    EXPECT_TRUE(found) << "no summary toast: " << seen.toStdString();
}

TEST_F(DockhavenProgramSystemTest, WhatsUsingFromTheCommandLineOpensTheFilesPageNamingTheHolder) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QString error;
    const std::unique_ptr<LoopDrive> drive = freshDrive(QStringLiteral("Papers"));
    ASSERT_TRUE(drive);
    const QString file = drive->mountPath() + QStringLiteral("/report.txt");
    const std::unique_ptr<HoldingChild> holder = HoldingChild::reading(file, &error);
    ASSERT_TRUE(holder) << error.toStdString();

    if (!startInTheTray(false)) {
        return;
    }
    const Outcome outcome = runAgain({QStringLiteral("whats-using"), QStringLiteral("--"), file});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();

    // The Files page with the lookup's result: the holder, and what a user can do about it. The
    // child is a fork of this test program, which is named after the folder it runs from.
    const QString holderName = QFileInfo(QCoreApplication::applicationDirPath()).fileName();
    const auto [found, seen] = findOverAccessibility(
        QStringLiteral("Drop another file or folder here|Stop ") + holderName + QStringLiteral("…"), 30);
    EXPECT_TRUE(found) << seen.toStdString();
    EXPECT_TRUE(mounted(drive->mountPath())) << "a lookup ejected the drive";
}

TEST_F(DockhavenProgramSystemTest, EjectByNameWhenNoneRunsStartsTheProgramThroughTheBusAndFindsTheDrive) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    const std::unique_ptr<LoopDrive> drive = freshDrive(QStringLiteral("Photos"));
    ASSERT_TRUE(drive);

    // A user who has run it before: it installed its bus service, and then was quit.
    if (!startInTheTray(true)) {
        return;
    }
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(10000));
    ASSERT_EQ(busNameOwner(), 0u);
    // What a desktop session hands its bus at login, so the programs the bus starts see the desktop.
    QProcess handOver;
    handOver.setProcessEnvironment(environment);
    handOver.start(QStringLiteral("dbus-update-activation-environment"),
                   {QStringLiteral("DISPLAY"), QStringLiteral("QT_QPA_PLATFORM"),
                    QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("XDG_SESSION_TYPE"),
                    QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_DATA_HOME"),
                    QStringLiteral("XDG_RUNTIME_DIR")});
    ASSERT_TRUE(handOver.waitForFinished(10000));
    ASSERT_EQ(handOver.exitCode(), 0) << handOver.readAllStandardError().toStdString();

    // The command finds the drive although the program starts only now and lists the drives in
    // the background.
    const QString name = drive->labels().value(0);
    const Outcome outcome = runAgain({QStringLiteral("eject"), name});
    started = busNameOwner();
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.output, name + QStringLiteral(" ejected. It’s safe to unplug."));
    EXPECT_FALSE(mounted(drive->mountPath()));
    EXPECT_NE(started, 0u) << "no instance runs after the command";
}

// The Files page's buttons on a lookup: Choose… asks for the file in a file dialog and looks it
// up, Check Again looks anew (the holder has gone meanwhile), and Clear leaves the invitation.
TEST_F(DockhavenProgramSystemTest, TheFilesPageChoosesAFileChecksItAgainAndClearsTheLookup) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QString error;
    const std::unique_ptr<LoopDrive> drive = freshDrive(QStringLiteral("Letters"));
    ASSERT_TRUE(drive);
    const QString file = drive->mountPath() + QStringLiteral("/letter.txt");
    const std::unique_ptr<HoldingChild> holder = HoldingChild::reading(file, &error);
    ASSERT_TRUE(holder) << error.toStdString();
    const std::optional<QString> icon = startInTheTray(false);
    if (!icon) {
        return;
    }
    // The panel's link opens the Files page, which invites a file.
    openPanel(*icon);
    EXPECT_EQ(press(QStringLiteral("What’s using a file or folder?")), QStringLiteral("pressed"));
    {
        const auto [found, seen] =
            findOverAccessibility(QStringLiteral("What’s using this file?|Choose a File or Folder…"), 20);
        ASSERT_TRUE(found) << seen.toStdString();
    }
    EXPECT_EQ(press(QStringLiteral("Choose a File or Folder…")), QStringLiteral("pressed"));
    {
        const auto [asked, seen] =
            findOverAccessibility(QStringLiteral("Choose a file or folder to see what’s using it."), 20);
        ASSERT_TRUE(asked) << "no file dialog: " << seen.toStdString();
    }
    // The dialog's name field has the focus: the path typed there and Return choose the file.
    QThread::msleep(500);
    run(environment, QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), file});
    run(environment, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    // The child is a fork of this test program, which is named after the folder it runs from.
    const QString holderName = QFileInfo(QCoreApplication::applicationDirPath()).fileName();
    {
        const auto [found, seen] = findOverAccessibility(
            QStringLiteral("letter.txt|Stop ") + holderName + QStringLiteral("…|Check Again|Clear"), 30);
        ASSERT_TRUE(found) << seen.toStdString();
    }

    holder->stop();
    EXPECT_EQ(press(QStringLiteral("Check Again")), QStringLiteral("pressed"));
    {
        const auto [found, seen] = findOverAccessibility(QStringLiteral("Nothing of yours is using it"), 30);
        EXPECT_TRUE(found) << seen.toStdString();
    }
    EXPECT_EQ(press(QStringLiteral("Clear")), QStringLiteral("pressed"));
    {
        const auto [found, seen] = findOverAccessibility(QStringLiteral("What’s using this file?"), 20);
        EXPECT_TRUE(found) << seen.toStdString();
    }
    EXPECT_FALSE(findOverAccessibility(QStringLiteral("letter.txt"), 1).first) << "the lookup stayed";
    EXPECT_TRUE(mounted(drive->mountPath()));
}

// The History page's Clear History… asks first: cancelled, the history file keeps its events;
// confirmed, it is emptied and the page says there are none.
TEST_F(DockhavenProgramSystemTest, TheHistoryPageClearsTheHistoryFileOnlyWhenConfirmed) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    const std::unique_ptr<LoopDrive> drive = freshDrive(QStringLiteral("Diary"));
    ASSERT_TRUE(drive);
    if (!startInTheTray(true)) {
        return;
    }
    const QString historyFile = environment.value(QStringLiteral("XDG_DATA_HOME")) +
                                QStringLiteral("/com.qorvel72.dockhaven/history.json");
    const auto events = [&] { return History::load(historyFile).events.size(); };
    // An eject makes the history's first event.
    const Outcome ejected = runAgain({QStringLiteral("eject"), drive->labels().value(0)});
    ASSERT_TRUE(ejected.finished);
    ASSERT_EQ(ejected.exitCode, 0) << ejected.errors.toStdString();
    ASSERT_TRUE(VirtualDesktop::waitUntil([&] { return events() > 0; })) << "the eject left no history";

    const Outcome open = runAgain({QStringLiteral("dockhaven://open")});
    ASSERT_TRUE(open.finished);
    {
        const auto [code, seen] =
            screenReader({QStringLiteral("pick"), QStringLiteral("History"), QStringLiteral("30")}, 30);
        ASSERT_TRUE(seen.contains(QStringLiteral("pressed"))) << seen.toStdString();
    }
    const QString question = QStringLiteral("Clear the eject history?");
    ASSERT_TRUE(findOverAccessibility(QStringLiteral("Every attempt|Clear History…"), 20).first);
    EXPECT_EQ(press(QStringLiteral("Clear History…")), QStringLiteral("pressed"));
    {
        const auto [asked, seen] = findOverAccessibility(question, 20);
        ASSERT_TRUE(asked) << "no question: " << seen.toStdString();
    }
    EXPECT_EQ(press(QStringLiteral("Cancel"), QStringLiteral("dialog")), QStringLiteral("pressed"));
    QThread::msleep(1500);
    EXPECT_GT(events(), 0) << "a cancelled clear emptied the history";
    EXPECT_TRUE(findOverAccessibility(QStringLiteral("Every attempt"), 5).first);

    EXPECT_EQ(press(QStringLiteral("Clear History…")), QStringLiteral("pressed"));
    ASSERT_TRUE(findOverAccessibility(question, 20).first);
    EXPECT_EQ(press(QStringLiteral("Clear History"), QStringLiteral("dialog")), QStringLiteral("pressed"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return QFile::exists(historyFile) && events() == 0; }))
        << "the history file still holds " << events() << " events";
    const auto [empty, seen] = findOverAccessibility(QStringLiteral("No ejects yet"), 20);
    EXPECT_TRUE(empty) << seen.toStdString();
}

// The panel's More menu: About shows the program's name and version; Check for Updates… answers
// (this build has no update feed, and says where its updates come from). The panel's Help opens
// the Help window, whose mail and web buttons hand their links to the desktop's opener.
TEST_F(DockhavenProgramSystemTest, AboutCheckForUpdatesAndHelpEachAnswerAndHelpsButtonsOpenTheirLinks) {
    const std::optional<QString> icon = startInTheTray(false);
    if (!icon) {
        return;
    }
    const QString down = QStringLiteral("Down");
    ASSERT_TRUE(chooseFromPanelsMore(*icon, {down, down})) << lastSeen.toStdString();
    {
        const auto [found, seen] = findOverAccessibility(
            QStringLiteral("Names what keeps a drive from ejecting|Version " DOCKHAVEN_PROJECT_VERSION), 20);
        EXPECT_TRUE(found) << seen.toStdString();
    }
    // Its Close closes it.
    EXPECT_EQ(press(QStringLiteral("Close"), QStringLiteral("dialog")), QStringLiteral("pressed"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] {
        return !findOverAccessibility(QStringLiteral("Version "), 0).first;
    })) << "About stayed open";

    ASSERT_TRUE(chooseFromPanelsMore(*icon, {down})) << lastSeen.toStdString();
    {
        const auto [found, seen] =
            findOverAccessibility(QStringLiteral("gets its updates from where it was installed"), 20);
        EXPECT_TRUE(found) << "no answer to the update check: " << seen.toStdString();
    }
    // The answer waits for its OK, and holds the program's other windows until then.
    EXPECT_EQ(press(QStringLiteral("OK"), QStringLiteral("alert")), QStringLiteral("pressed"));

    openPanel(*icon);
    EXPECT_EQ(press(QStringLiteral("Help")), QStringLiteral("pressed"));
    {
        const auto [found, seen] =
            findOverAccessibility(QStringLiteral("Email Support|Dockhaven on the Web"), 20);
        ASSERT_TRUE(found) << "no Help window: " << seen.toStdString();
    }
    EXPECT_EQ(press(QStringLiteral("Email Support")), QStringLiteral("pressed"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return openedLinks().size() == 1; })) << "nothing was opened";
    EXPECT_TRUE(openedLinks().value(0).startsWith(QStringLiteral("mailto:")))
        << openedLinks().join(u' ').toStdString();
    EXPECT_EQ(press(QStringLiteral("Dockhaven on the Web")), QStringLiteral("pressed"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return openedLinks().size() == 2; })) << "nothing was opened";
    EXPECT_TRUE(openedLinks().value(1).startsWith(QStringLiteral("https://")))
        << openedLinks().join(u' ').toStdString();
}

// The panel's Eject All ejects every drive that is free and leaves the held one, and the Drives
// page lists the result of each; the command line's Eject All then fails. An Eject All reaches
// every drive the program lists, which is safe here: CTest runs this program alone
// (RUN_SERIAL), so no other test of the suite has a drive mounted; another account's drives
// the test account cannot unmount; and its own drives of another run on the machine are waited
// for (onlyTheseDrives).
TEST_F(DockhavenProgramSystemTest, ThePanelsEjectAllEjectsTheFreeDrivesAndTheDrivesPageListsEachResult) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QString error;
    const std::unique_ptr<LoopDrive> first = freshDrive(QStringLiteral("FreeOne"));
    ASSERT_TRUE(first);
    const std::unique_ptr<LoopDrive> second = freshDrive(QStringLiteral("FreeTwo"));
    ASSERT_TRUE(second);
    const std::unique_ptr<LoopDrive> held = freshDrive(QStringLiteral("Kept"));
    ASSERT_TRUE(held);
    const std::unique_ptr<HoldingChild> holder =
        HoldingChild::reading(held->mountPath() + QStringLiteral("/kept.txt"), &error);
    ASSERT_TRUE(holder) << error.toStdString();
    onlyTheseDrives({first.get(), second.get(), held.get()});
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const std::optional<QString> icon = startInTheTray(true);
    if (!icon) {
        return;
    }
    openPanel(*icon);
    ASSERT_TRUE(findOverAccessibility(held->labels().value(0), 30).first);
    EXPECT_EQ(press(QStringLiteral("Eject All")), QStringLiteral("pressed"));
    EXPECT_TRUE(VirtualDesktop::waitUntil(
        [&] { return !mounted(first->mountPath()) && !mounted(second->mountPath()); },
        std::chrono::seconds(60)))
        << "a free drive is still mounted";
    EXPECT_TRUE(mounted(held->mountPath())) << "the held drive was ejected";
    // The panel keeps the held drive's card and shows the newest result; the Drives page lists
    // the result for each drive (the panel's Eject All shows no toast).
    const QString kept = held->labels().value(0);
    const auto sentence = [](const LoopDrive& drive) {
        return drive.labels().value(0) + QStringLiteral(" ejected. It’s safe to unplug.");
    };
    {
        const auto [found, seen] =
            findOverAccessibility(kept + QStringLiteral(", In use|ejected. It’s safe to unplug."), 20);
        EXPECT_TRUE(found) << seen.toStdString();
    }
    const Outcome open = runAgain({QStringLiteral("dockhaven://open")});
    ASSERT_TRUE(open.finished);
    {
        const auto [found, seen] = findOverAccessibility(
            QStringLiteral("Last Eject All|") + sentence(*first) + QLatin1Char('|') + sentence(*second) +
                QLatin1Char('|') + kept + QStringLiteral(" is in use by "),
            20);
        EXPECT_TRUE(found) << "no result per drive: " << seen.toStdString();
    }

    // The command line's Eject All fails while a drive is left.
    const Outcome again = runAgain({QStringLiteral("eject-all")});
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.output.startsWith(QStringLiteral("Ejected: 0 of 1."))) << again.output.toStdString();
    EXPECT_TRUE(mounted(held->mountPath()));
}

// The Rules page as a screen reader's user meets it: the on/off switch and a rule editor's boxes
// are toggled (not clicked) and each changes the stored rules; Choose… sets the copy's folder;
// Run Now runs the drive's steps (a copy, then the file manager); Forget Copied Files forgets the
// copy; Forget Drive… asks, and only a confirmed one forgets the drive.
TEST_F(DockhavenProgramSystemTest, TheRulesPagesSwitchBoxesAndButtonsChangeTheStoredRules) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    const std::unique_ptr<LoopDrive> drive = freshDrive(QStringLiteral("Ruled"));
    ASSERT_TRUE(drive);
    const QString label = drive->labels().value(0);
    {
        QFile photo(drive->mountPath() + QStringLiteral("/photo.jpg"));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("jpeg\n");
    }
    // Disk images get no rules, so the test drive is one the program has seen as a stick.
    std::optional<MountedVolume> volume;
    for (const MountedVolume& mounted : VolumeWatcher().current()) {
        if (mounted.mountPath == drive->mountPath()) {
            volume = mounted;
        }
    }
    ASSERT_TRUE(volume) << "the drive is not listed";
    volume->kind = VolumeKind::externalDrive;
    QString rulesFile;
    beforeProgram = [&] {
        rulesFile = environment.value(QStringLiteral("XDG_DATA_HOME")) +
                    QStringLiteral("/com.qorvel72.dockhaven/drive-rules.json");
        RuleBook book;
        book.volumes = {KnownVolume::seen(*volume, DriveRule{}, QDateTime::currentDateTimeUtc())};
        ASSERT_TRUE(QDir().mkpath(QFileInfo(rulesFile).path()));
        ASSERT_EQ(book.save(rulesFile), std::nullopt);
    };
    const std::optional<QString> icon = startInTheTray(true);
    if (!icon) {
        return;
    }
    const auto known = [&]() -> std::optional<KnownVolume> {
        return RuleBook::load(rulesFile).volume(volume->id);
    };
    const auto rule = [&] { return known().value_or(KnownVolume{}).rule; };

    // The panel's link opens the Rules page (the panel and the page both say "Drive rules").
    openPanel(*icon);
    EXPECT_EQ(press(QStringLiteral("Drive rules")), QStringLiteral("pressed"));
    ASSERT_TRUE(findOverAccessibility(QStringLiteral("Drives Dockhaven has seen|") + label, 20).first);

    const QString mainWindow = QStringLiteral("frame");
    EXPECT_EQ(toggle(QStringLiteral("Drive rules"), mainWindow), QStringLiteral("toggled"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return RuleBook::load(rulesFile).paused; }))
        << "the rules are not paused";
    EXPECT_TRUE(
        findOverAccessibility(QStringLiteral("Paused: nothing happens when a drive is connected."), 10)
            .first);
    EXPECT_EQ(toggle(QStringLiteral("Drive rules"), mainWindow), QStringLiteral("toggled"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !RuleBook::load(rulesFile).paused; }))
        << "the rules stay paused";

    // New drives: a press opens the list (a screen reader names the box by its label and its
    // choice, "Ask each time"), and the keys choose "Do nothing".
    EXPECT_EQ(press(QStringLiteral("Ask each time"), mainWindow), QStringLiteral("pressed"));
    QThread::msleep(800);
    run(environment, QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200"), QStringLiteral("Down"),
         QStringLiteral("Return")});
    EXPECT_TRUE(
        VirtualDesktop::waitUntil([&] { return RuleBook::load(rulesFile).newDrives == DriveRule::Mode::nothing; }))
        << "new drives are still " << toString(RuleBook::load(rulesFile).newDrives).toStdString();

    // The drive's editor, with its steps.
    EXPECT_EQ(press(label, mainWindow), QStringLiteral("pressed"));
    ASSERT_TRUE(findOverAccessibility(QStringLiteral("Run Now|Forget Drive…"), 20).first);
    EXPECT_EQ(press(QStringLiteral("Do these steps"), mainWindow), QStringLiteral("pressed"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return rule().mode == DriveRule::Mode::steps; }))
        << "the mode is " << toString(rule().mode).toStdString();

    // Each step's box, on and off again; the copy and the file manager stay on for Run Now (an
    // eject when done would eject the drive there).
    struct Box {
        const char* name;
        bool DriveRule::*field;
        bool stays;
    };
    for (const Box box : {Box{"Copy new files to a folder", &DriveRule::copyFiles, true},
                          Box{"Open an app", &DriveRule::openApp, false},
                          Box{"Run a Shortcut", &DriveRule::runShortcut, false},
                          Box{"Eject when done", &DriveRule::ejectWhenDone, false},
                          Box{"Open in File Manager", &DriveRule::openInFinder, true}}) {
        SCOPED_TRACE(box.name);
        for (const bool on : box.stays ? std::vector<bool>{true} : std::vector<bool>{true, false}) {
            EXPECT_EQ(toggle(QString::fromUtf8(box.name), mainWindow), QStringLiteral("toggled"));
            EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return rule().*box.field == on; }))
                << "the stored box is not " << on;
        }
    }
    // The copy's Choose… (the first of the editor's two) asks for the folder in a file dialog.
    const QString copies = folder.filePath(QStringLiteral("copies"));
    ASSERT_TRUE(QDir().mkpath(copies));
    EXPECT_EQ(press(QStringLiteral("Choose…"), mainWindow), QStringLiteral("pressed"));
    {
        const auto [asked, seen] =
            findOverAccessibility(QStringLiteral("Choose the folder new files from "), 20);
        ASSERT_TRUE(asked) << "no folder dialog: " << seen.toStdString();
    }
    QThread::msleep(500);
    run(environment, QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), copies});
    run(environment, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return rule().copyTo == copies; }))
        << "the folder is " << rule().copyTo.value_or(QStringLiteral("none")).toStdString();

    // Run Now: the drive's file is copied to the folder, and the drive opens in the file manager.
    EXPECT_EQ(press(QStringLiteral("Run Now"), mainWindow), QStringLiteral("pressed"));
    const auto copied = [&] {
        return QDirIterator(copies, {QStringLiteral("photo.jpg")}, QDir::Files, QDirIterator::Subdirectories)
            .hasNext();
    };
    EXPECT_TRUE(VirtualDesktop::waitUntil(copied, std::chrono::seconds(30))) << "nothing was copied";
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !openedLinks().isEmpty(); })) << "nothing was opened";
    EXPECT_EQ(openedLinks(),
              QStringList{QUrl::fromLocalFile(drive->mountPath()).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(mounted(drive->mountPath()));
    // Forget Copied Files: the next copy takes every file again.
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] {
        return known().value_or(KnownVolume{}).lastCopy.has_value();
    })) << "the copy left no summary";
    EXPECT_EQ(press(QStringLiteral("Forget Copied Files"), mainWindow), QStringLiteral("pressed"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return known() && !known()->lastCopy; }))
        << "the copies are remembered";

    const QString question = QStringLiteral("Forget ") + label + QStringLiteral("?");
    EXPECT_EQ(press(QStringLiteral("Forget Drive…"), mainWindow), QStringLiteral("pressed"));
    {
        const auto [asked, seen] = findOverAccessibility(question, 20);
        ASSERT_TRUE(asked) << "no question: " << seen.toStdString();
    }
    EXPECT_EQ(press(QStringLiteral("Cancel"), QStringLiteral("dialog")), QStringLiteral("pressed"));
    QThread::msleep(1500);
    EXPECT_TRUE(known()) << "a cancelled forget forgot the drive";
    EXPECT_EQ(press(QStringLiteral("Forget Drive…"), mainWindow), QStringLiteral("pressed"));
    ASSERT_TRUE(findOverAccessibility(question, 20).first);
    EXPECT_EQ(press(QStringLiteral("Forget Drive"), QStringLiteral("dialog")), QStringLiteral("pressed"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !known(); })) << "the drive is still remembered";
    const auto [forgotten, seen] = findOverAccessibility(QStringLiteral("No drives yet"), 20);
    EXPECT_TRUE(forgotten) << seen.toStdString();
}

// The file manager of the desktop, as far as Dockhaven reaches it: the items it is asked to show.
class FakeFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
    void ShowFolders(const QStringList& uris, const QString&) { shown += uris; }
};

// The card of a drive that an app holds: Show brings the app forward, the glass shows its file
// in the file manager, and Quit and Eject asks first: cancelled, the app and the drive stay;
// confirmed, the app is asked to quit, its window closes and the drive is ejected.
TEST_F(DockhavenProgramSystemTest, TheCardOfADriveAnAppHoldsShowsItRevealsItsFileAndQuitsItAfterAsking) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    const std::unique_ptr<LoopDrive> drive = freshDrive(QStringLiteral("Work"));
    ASSERT_TRUE(drive);
    const QString file = drive->mountPath() + QStringLiteral("/notes.txt");
    {
        QFile notes(file);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("draft\n");
    }
    const std::optional<QString> icon = startInTheTray(true);
    if (!icon) {
        return;
    }
    FakeFileManager fileManager;
    QDBusConnection bus = desktop->sessionBus();
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    const std::unique_ptr<QProcess> editor = startTestWindow(file);
    ASSERT_EQ(editor->state(), QProcess::Running);
    const QString label = drive->labels().value(0);
    const QString mountPath = drive->mountPath();
    // The drive's card in the panel; the panel shows every drive of the machine.
    const QString card = label + QStringLiteral(", In use");

    openPanel(*icon);
    {
        const auto [found, seen] =
            findOverAccessibility(label + QStringLiteral(", In use|Quit and Eject|Show ") + testAppName, 30);
        ASSERT_TRUE(found) << seen.toStdString();
    }

    // Show: the app's window comes to the front.
    EXPECT_EQ(press(QStringLiteral("Show ") + testAppName), QStringLiteral("pressed"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] {
        return windowsOf(editor->processId()).contains(activeWindow());
    })) << "the active window is "
        << activeWindow().toStdString();

    // Quit and Eject in the panel, cancelled: nothing happens to the app or the drive.
    const QString question =
        QStringLiteral("Quit what’s using ") + label + QStringLiteral(", then eject it?");
    openPanel(*icon);
    ASSERT_TRUE(findOverAccessibility(card + QStringLiteral("|Quit and Eject"), 20).first);
    EXPECT_EQ(press(QStringLiteral("Quit and Eject"), QStringLiteral("in:") + card),
              QStringLiteral("pressed"));
    {
        const auto [asked, seen] = findOverAccessibility(question, 20);
        ASSERT_TRUE(asked) << "no question: " << seen.toStdString();
    }
    EXPECT_EQ(press(QStringLiteral("Cancel"), QStringLiteral("dialog")), QStringLiteral("pressed"));
    EXPECT_FALSE(editor->waitForFinished(3000)) << "the app was asked to quit";
    EXPECT_TRUE(mounted(mountPath));

    // The glass of the full card, on the Drives page that a check link opens: the file manager
    // is asked to show the held file.
    const Outcome link = runAgain(
        {QStringLiteral("dockhaven://check?drive=") + QString::fromLatin1(QUrl::toPercentEncoding(label))});
    ASSERT_TRUE(link.finished);
    const QString glass =
        QStringLiteral("Show the file ") + testAppName + QStringLiteral(" is using in the file manager");
    {
        const auto [found, seen] = findOverAccessibility(glass, 20);
        ASSERT_TRUE(found) << seen.toStdString();
    }
    EXPECT_EQ(press(glass), QStringLiteral("pressed"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !fileManager.shown.isEmpty(); }))
        << "the file manager was not asked";
    EXPECT_EQ(fileManager.shown, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});

    // Quit and Eject on the Drives page, confirmed: the app's window closes (the app quits) and
    // the drive is ejected.
    EXPECT_EQ(press(QStringLiteral("Quit and Eject"), QStringLiteral("in:") + card),
              QStringLiteral("pressed"));
    ASSERT_TRUE(findOverAccessibility(question, 20).first);
    EXPECT_EQ(press(QStringLiteral("Quit and Eject"), QStringLiteral("dialog")), QStringLiteral("pressed"));
    EXPECT_TRUE(editor->waitForFinished(30000)) << "the app is still running";
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !mounted(mountPath); }, std::chrono::seconds(60)))
        << "the drive is still mounted";
    EXPECT_EQ(app.state(), QProcess::Running);
}

// The More menu of a card: Force Eject… asks, and only a confirmed one unmounts a drive that a
// program holds; Check Again looks at the drive anew.
TEST_F(DockhavenProgramSystemTest, TheMoreMenuForceEjectsOnlyWhenConfirmedAndChecksAgain) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QString error;
    const std::unique_ptr<LoopDrive> forced = freshDrive(QStringLiteral("Forced"));
    ASSERT_TRUE(forced);
    const std::unique_ptr<LoopDrive> checked = freshDrive(QStringLiteral("Checked"));
    ASSERT_TRUE(checked);
    const std::unique_ptr<HoldingChild> holdsForced =
        HoldingChild::reading(forced->mountPath() + QStringLiteral("/a.txt"), &error);
    ASSERT_TRUE(holdsForced) << error.toStdString();
    const std::unique_ptr<HoldingChild> holdsChecked =
        HoldingChild::reading(checked->mountPath() + QStringLiteral("/b.txt"), &error);
    ASSERT_TRUE(holdsChecked) << error.toStdString();

    const std::optional<QString> icon = startInTheTray(true);
    if (!icon) {
        return;
    }
    const QString forcedName = forced->labels().value(0);
    const QString checkedName = checked->labels().value(0);
    // Chooses an entry of a card's More menu the way a user does: a click opens it, the keys pick.
    const auto choose = [&](const QString& name, int entry) {
        const auto [found, seen] = findOverAccessibility(name + QStringLiteral(", In use"), 30);
        ASSERT_TRUE(found) << seen.toStdString();
        ASSERT_TRUE(clickOn(QStringLiteral("More for ") + name)) << lastSeen.toStdString();
        QThread::msleep(500);
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150")};
        for (int i = 0; i <= entry; ++i) {
            keys.append(QStringLiteral("Down"));
        }
        keys.append(QStringLiteral("Return"));
        run(environment, QStringLiteral("xdotool"), keys);
    };
    const QString question = QStringLiteral("Force eject ") + forcedName + QStringLiteral("?");

    openPanel(*icon);
    choose(forcedName, 0);
    {
        const auto [asked, seen] = findOverAccessibility(question, 20);
        ASSERT_TRUE(asked) << "no question: " << seen.toStdString();
    }
    EXPECT_EQ(press(QStringLiteral("Cancel"), QStringLiteral("dialog")), QStringLiteral("pressed"));
    QThread::msleep(2000);
    EXPECT_TRUE(mounted(forced->mountPath())) << "a cancelled force eject ejected";

    openPanel(*icon);
    choose(forcedName, 0);
    ASSERT_TRUE(findOverAccessibility(question, 20).first);
    EXPECT_EQ(press(QStringLiteral("Force Eject"), QStringLiteral("dialog")), QStringLiteral("pressed"));
    EXPECT_TRUE(
        VirtualDesktop::waitUntil([&] { return !mounted(forced->mountPath()); }, std::chrono::seconds(60)))
        << "the forced drive is still mounted";
    EXPECT_TRUE(mounted(checked->mountPath()));

    // Once its holder has gone, Check Again on the Drives page finds the drive ready. (The panel
    // checks its drives each time it opens, so it would need no Check Again.)
    const Outcome open = runAgain({QStringLiteral("dockhaven://open")});
    ASSERT_TRUE(open.finished);
    ASSERT_TRUE(findOverAccessibility(checkedName + QStringLiteral(", In use"), 30).first);
    holdsChecked->stop();
    choose(checkedName, 1);
    const auto [ready, seen] = findOverAccessibility(checkedName + QStringLiteral(", Ready"), 20);
    EXPECT_TRUE(ready) << seen.toStdString();
    EXPECT_TRUE(mounted(checked->mountPath())) << "Check Again ejected";
}

// What the command line answers is true of what happened: a refused eject fails, so does a path
// that is not there or a lookup without a path; starting the program again opens its panel.
TEST_F(DockhavenProgramSystemTest, TheCommandLineFailsWhenTheAskedThingDidNotHappen) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QString error;
    const std::unique_ptr<LoopDrive> held = freshDrive(QStringLiteral("Held"));
    ASSERT_TRUE(held);
    const std::unique_ptr<LoopDrive> free = freshDrive(QStringLiteral("Free"));
    ASSERT_TRUE(free);
    const std::unique_ptr<HoldingChild> holder =
        HoldingChild::reading(held->mountPath() + QStringLiteral("/c.txt"), &error);
    ASSERT_TRUE(holder) << error.toStdString();
    if (!startInTheTray(true)) {
        return;
    }
    const QString heldName = held->labels().value(0);

    const Outcome refused = runAgain({QStringLiteral("eject"), heldName});
    ASSERT_TRUE(refused.finished);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.output.startsWith(heldName + QStringLiteral(" is in use by ")))
        << refused.output.toStdString();
    EXPECT_TRUE(mounted(held->mountPath()));

    // (Eject All's status is checked beside the panel's Eject All, whose drives are its own.)
    const Outcome ejected = runAgain({QStringLiteral("eject"), free->labels().value(0)});
    ASSERT_TRUE(ejected.finished);
    EXPECT_EQ(ejected.exitCode, 0) << ejected.errors.toStdString();
    EXPECT_FALSE(mounted(free->mountPath()));

    const QString missing = folder.filePath(QStringLiteral("not-there.txt"));
    const Outcome nothing = runAgain({QStringLiteral("whats-using"), missing});
    ASSERT_TRUE(nothing.finished);
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.errors, QStringLiteral("No such file or folder: ") + missing + QStringLiteral("."));

    const Outcome noPath = runAgain({QStringLiteral("whats-using")});
    ASSERT_TRUE(noPath.finished);
    EXPECT_EQ(noPath.exitCode, 1);
    EXPECT_TRUE(noPath.errors.contains(QStringLiteral("Usage:"))) << noPath.errors.toStdString();

    // Started again, it shows the one running: its panel, since there is a tray.
    ASSERT_FALSE(findOverAccessibility(QStringLiteral("Check the drives again"), 1).first);
    const Outcome again = runAgain({});
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.exitCode, 0);
    const auto [shown, seen] = findOverAccessibility(QStringLiteral("Check the drives again"), 20);
    EXPECT_TRUE(shown) << seen.toStdString();
}

// A new user's welcome and the panel's windows: each control leaves its mark where the user
// (or the next start) finds it.
TEST_F(DockhavenProgramSystemTest, TheWelcomeAndTheSettingsChangeWhatTheySayAndThePanelOpensTheWindows) {
    welcomed = false;
    const std::optional<QString> icon = startInTheTray(false);
    if (!icon) {
        return;
    }
    const QString config = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    const auto stored = [&](const char* key) {
        return Platform::Defaults(config + QStringLiteral("/com.qorvel72.dockhaven/defaults.conf"))
            .boolValue(QString::fromLatin1(key));
    };
    {
        const auto [found, seen] =
            findOverAccessibility(QStringLiteral("Welcome to Dockhaven|Get Started"), 30);
        ASSERT_TRUE(found) << seen.toStdString();
    }
    // Its launch-at-login box writes the desktop's autostart entry.
    // (A QDir keeps the listing it read first.)
    const auto autostart = [&] { return QDir(config + QStringLiteral("/autostart")).entryList(QDir::Files); };
    EXPECT_TRUE(autostart().isEmpty());
    EXPECT_EQ(press(QStringLiteral("Open Dockhaven when you log in")), QStringLiteral("pressed"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !autostart().isEmpty(); })) << "no autostart entry";
    // Get Started: the user is welcomed, so the next start shows no welcome.
    EXPECT_EQ(press(QStringLiteral("Get Started")), QStringLiteral("pressed"));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return stored("onboarded") == std::optional<bool>(true); }));

    // The panel's Settings… opens the settings, whose disk-image box changes the stored default.
    openPanel(*icon);
    ASSERT_TRUE(findOverAccessibility(QStringLiteral("Settings…"), 20).first);
    EXPECT_EQ(press(QStringLiteral("Settings…")), QStringLiteral("pressed"));
    {
        const auto [found, seen] = findOverAccessibility(QStringLiteral("Show disk images (.iso, .img)"), 20);
        ASSERT_TRUE(found) << seen.toStdString();
    }
    EXPECT_EQ(stored("showDiskImages"), std::optional<bool>(false));
    EXPECT_EQ(press(QStringLiteral("Show disk images (.iso, .img)")), QStringLiteral("pressed"));
    EXPECT_TRUE(
        VirtualDesktop::waitUntil([&] { return stored("showDiskImages") == std::optional<bool>(true); }));

    // Open Dockhaven opens the main window with its pages.
    openPanel(*icon);
    ASSERT_TRUE(findOverAccessibility(QStringLiteral("Open Dockhaven"), 20).first);
    EXPECT_EQ(press(QStringLiteral("Open Dockhaven")), QStringLiteral("pressed"));
    const auto [main, seen] = findOverAccessibility(QStringLiteral("Drives|Files|Rules|History"), 20);
    EXPECT_TRUE(main) << seen.toStdString();
    EXPECT_EQ(app.state(), QProcess::Running);
}

// The status item's menu (a right click on the icon): its first entry opens the main window; its
// last, Quit (Up from nothing chosen), ends the program, which then gives its bus name back.
TEST_F(DockhavenProgramSystemTest, TheStatusMenuOpensTheMainWindowAndQuits) {
    const std::optional<QString> icon = startInTheTray(false);
    if (!icon) {
        return;
    }
    const auto choose = [&](const QString& key) {
        run(environment, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), *icon, QStringLiteral("4"),
             QStringLiteral("4"), QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"),
             QStringLiteral("3")});
        QThread::msleep(800);
        run(environment, QStringLiteral("xdotool"),
            {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200"), key,
             QStringLiteral("Return")});
    };
    // Its first entry, Open Dockhaven: the main window with its pages.
    choose(QStringLiteral("Down"));
    const auto [main, seen] = findOverAccessibility(QStringLiteral("Drives|Files|Rules|History"), 20);
    EXPECT_TRUE(main) << seen.toStdString();
    choose(QStringLiteral("Up"));
    ASSERT_TRUE(app.waitForFinished(20000)) << "still running";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(busNameOwner(), 0u);
}

// The panel's own More menu: its last entry, Quit, ends the program.
TEST_F(DockhavenProgramSystemTest, ThePanelsMoreMenuQuits) {
    const std::optional<QString> icon = startInTheTray(false);
    if (!icon) {
        return;
    }
    ASSERT_TRUE(chooseFromPanelsMore(*icon, {QStringLiteral("Up")})) << lastSeen.toStdString();
    ASSERT_TRUE(app.waitForFinished(20000)) << "still running";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

} // namespace

// What a user sees of a held drive's card in the panel, not only what the accessible tree holds:
// its buttons lie inside the panel and inside the card list's visible area, over fresh starts,
// a few seconds after opening (when the list used to shrink to its first lines) and after the
// panel is opened again; with one drive and with five.
TEST_F(DockhavenProgramSystemTest, ThePanelShowsEachHeldCardWithItsButtonsOnScreenOverFreshStartsAndReopening) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    struct Case {
        int drives;
        int starts;
    };
    for (const Case c : {Case{1, 3}, Case{5, 1}}) {
        SCOPED_TRACE(std::to_string(c.drives) + " drives");
        QString error;
        std::vector<std::unique_ptr<LoopDrive>> drives;
        std::vector<std::unique_ptr<HoldingChild>> holders;
        for (int i = 0; i < c.drives; ++i) {
            drives.push_back(freshDrive(QStringLiteral("Held%1").arg(i + 1)));
            ASSERT_TRUE(drives.back());
            HoldingChild::Options holding;
            holding.steps = {{HoldingChild::Step::Kind::openForReading, drives.back()->mountPath() + QStringLiteral("/notes.txt")}};
            holders.push_back(HoldingChild::start(holding, &error));
            ASSERT_TRUE(holders.back()) << error.toStdString();
        }
        // The first card's controls; the list is as tall as its cards, or its limit.
        const QString first = drives.front()->labels().value(0);
        const QStringList controls = {QStringLiteral("Try ejecting ") + first + QStringLiteral(" again"),
                                      QStringLiteral("More for ") + first};
        for (int start = 0; start < c.starts; ++start) {
            SCOPED_TRACE("start " + std::to_string(start + 1));
            const std::optional<QString> icon = startInTheTray(true);
            if (!icon) {
                return;
            }
            for (const char* opening : {"opened", "opened again"}) {
                SCOPED_TRACE(opening);
                clickTrayIcon(*icon);
                QString seen;
                ASSERT_TRUE(extents(controls, 30, &seen)) << seen.toStdString();
                // The list used to shrink a moment after the cards filled in.
                QThread::msleep(3000);
                const std::optional<QJsonObject> found = extents(controls, 10, &seen);
                ASSERT_TRUE(found) << seen.toStdString();
                const QRect window = rectOf(found->value(QStringLiteral("window")));
                for (const QString& control : controls) {
                    const QJsonObject at = found->value(control).toObject();
                    const QRect box = rectOf(at.value(QStringLiteral("box")));
                    const QRect inView = rectOf(at.value(QStringLiteral("clip")));
                    EXPECT_FALSE(box.isEmpty()) << control.toStdString();
                    EXPECT_TRUE(window.contains(box)) << control.toStdString() << " " << seen.toStdString();
                    EXPECT_TRUE(inView.contains(box)) << control.toStdString() << " " << seen.toStdString();
                }
                if (c.drives == 5) {
                    // Five held cards fill the list to its limit of 520 pixels, with the rest of
                    // the panel around it.
                    EXPECT_GT(window.height(), 520) << seen.toStdString();
                }
                // A click on the icon closes the open panel; the next one opens it again.
                clickTrayIcon(*icon);
                QThread::msleep(800);
            }
            stopProgram();
        }
    }
}
#include "DockhavenProgramSystemSerialTest.moc"
