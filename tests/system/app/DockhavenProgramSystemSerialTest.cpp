#include "Platform/Defaults/Defaults.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/desktop/StatusNotifierWatcherStub.h"
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/processes/HoldingChild.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QFileInfo>
#include <QProcess>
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
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(5000)) {
                app.kill();
                app.waitForFinished(5000);
            }
        }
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
        return {code, QString::fromUtf8(reader.readAllStandardOutput()).trimmed()};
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

    // Clicks the app's tray icon, as a user opens the panel.
    void clickTrayIcon(const QString& icon) {
        run(environment, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), icon, QStringLiteral("4"),
             QStringLiteral("4"), QStringLiteral("click"), QStringLiteral("1")});
    }

    // Ends the program, and the desktop with it, so the next start is a fresh one.
    void stopProgram() {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(10000)) {
                app.kill();
                app.waitForFinished(5000);
            }
        }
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

    // (Eject All is left to the tests of the bus's answers: here it would reach every drive of
    // the machine, other tests' too.)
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
    openPanel(*icon);
    ASSERT_TRUE(findOverAccessibility(QStringLiteral("Check the drives again"), 20).first);
    ASSERT_TRUE(clickOn(QStringLiteral("More"))) << lastSeen.toStdString();
    QThread::msleep(500);
    run(environment, QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200"), QStringLiteral("Up"),
         QStringLiteral("Return")});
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
