#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/system/SystemFacilities.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The toast on a real X display with a window manager, read over AT-SPI the way a screen reader
// reads it.
namespace {

// Prints the words of every notification that shows, as a screen reader hears of it.
constexpr const char* listenerScript = R"(
import pyatspi

def showing(event):
    try:
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            print("spoken " + event.source.name, flush=True)
    except Exception as error:
        print("error " + str(error), flush=True)

pyatspi.Registry.registerEventListener(showing, "object:state-changed:showing")
print("listening", flush=True)
pyatspi.Registry.start()
)";

// The next line the process writes, or none within the time.
std::optional<QString> nextLine(QProcess& process, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || !process.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
            if (!process.canReadLine()) {
                return std::nullopt;
            }
        }
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

// The next line that starts with `prefix`, the lines passed over kept in `skipped`.
std::optional<QString> lineStartingWith(QProcess& process, const QString& prefix, int milliseconds,
                                        QStringList* skipped = nullptr) {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        const std::optional<QString> line = nextLine(process, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
        if (!line) {
            return std::nullopt;
        }
        if (line->startsWith(prefix)) {
            return line;
        }
        if (skipped != nullptr) {
            skipped->append(*line);
        }
    }
    return std::nullopt;
}

QString run(const VirtualDesktop& desktop, const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(desktop.environment());
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

void send(QProcess& process, const QString& lines) {
    process.write(lines.toUtf8());
    process.waitForBytesWritten(5000);
}

class ToastSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        const VirtualDesktop::Options options{.accessibility = true};
        DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::missing(options));
        DOCKHAVEN_REQUIRE_FACILITY(missingTools());
        QString error;
        desktop = VirtualDesktop::start(options, &error);
        ASSERT_TRUE(desktop) << error.toStdString();

        ASSERT_TRUE(folder.isValid());
        QFile script(folder.filePath(QStringLiteral("listener.py")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(listenerScript);
        script.close();
        listener.setProcessEnvironment(desktop->environment());
        listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        listener.start(QStringLiteral("/usr/bin/python3"), {script.fileName()});
        ASSERT_EQ(nextLine(listener, 15000), QStringLiteral("listening"));

        // Qt 6.4's bridge stays off when AT_SPI_BUS_ADDRESS is set; without it the app finds
        // the accessibility bus through the session bus, as on a user's desktop.
        QProcessEnvironment environment = desktop->environment();
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QString programs = qEnvironmentVariable("DOCKHAVEN_TEST_PROGRAMS_DIR");
        if (programs.isEmpty()) {
            programs = QCoreApplication::applicationDirPath() + QStringLiteral("/programs");
        }
        app.start(programs + QStringLiteral("/dockhaven-test-toast"), {});
        const std::optional<QString> ready = nextLine(app, 15000);
        ASSERT_TRUE(ready && ready->startsWith(QLatin1String("ready "))) << app.errorString().toStdString();
        beneath = ready->section(QLatin1Char(' '), 1);

        // The app's accessibility bridge comes up on its own time; it is up once an
        // announcement is heard.
        bool heard = false;
        for (int probe = 0; probe < 50 && !heard; ++probe) {
            send(app, QStringLiteral("announce probe %1\n").arg(probe));
            heard = lineStartingWith(listener, QStringLiteral("spoken probe"), 200).has_value();
        }
        ASSERT_TRUE(heard) << "the app never showed up on the accessibility bus";
    }

    void TearDown() override {
        for (QProcess* process : {&app, &listener}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    static std::optional<QString> missingTools() {
        for (const char* tool : {"/usr/bin/python3", "/usr/bin/xdotool", "/usr/bin/xwininfo", "/usr/bin/xprop"}) {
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

    std::unique_ptr<VirtualDesktop> desktop;
    QString beneath; // the window under the toast
    QTemporaryDir folder;
    QProcess listener;
    QProcess app;
};

TEST_F(ToastSystemTest, StandsAtTheTopRightAboveOtherWindowsAndLetsAClickThroughToTheWindowBeneath) {
    send(app, QStringLiteral("toast “USB” ejected.\n"));
    const std::optional<QString> shown = lineStartingWith(app, QStringLiteral("shown "), 10000);
    ASSERT_TRUE(shown);
    const QStringList fields = shown->split(QLatin1Char(' '));
    ASSERT_EQ(fields.size(), 6);
    const QString window = fields[1];
    // A 1280 by 800 screen with no panel: 16 from the right, 10 from the top.
    EXPECT_EQ(fields.mid(2), (QStringList{"884", "10", "380", "64"}));

    QString info;
    const QDeadlineTimer mapped(5000);
    do {
        info = run(*desktop, QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    } while (!info.contains(QLatin1String("IsViewable")) && !mapped.hasExpired());
    ASSERT_TRUE(info.contains(QLatin1String("IsViewable"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("Absolute upper-left X:  884"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("Absolute upper-left Y:  10"))) << info.toStdString();

    // Unmanaged: no window manager's frame catches the clicks, and no taskbar lists it.
    EXPECT_TRUE(info.contains(QLatin1String("Override Redirect State: yes"))) << info.toStdString();
    const QString toastId = QStringLiteral("0x%1").arg(window.toULongLong(), 0, 16);
    const QString beneathId = QStringLiteral("0x%1").arg(beneath.toULongLong(), 0, 16);
    const QString clients = run(*desktop, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    EXPECT_TRUE(clients.contains(beneathId)) << clients.toStdString();
    EXPECT_FALSE(clients.contains(toastId)) << clients.toStdString();
    // The toast stands above the window beneath (the tree lists the top first), so only its
    // letting clicks through lets the click reach that window.
    const QString tree = run(*desktop, QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    ASSERT_TRUE(tree.contains(toastId + QLatin1Char(' ')) && tree.contains(beneathId + QLatin1Char(' '))) << tree.toStdString();
    EXPECT_LT(tree.indexOf(toastId + QLatin1Char(' ')), tree.indexOf(beneathId + QLatin1Char(' '))) << tree.toStdString();

    run(*desktop, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1074"),
                                              QStringLiteral("42"), QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_EQ(lineStartingWith(app, QStringLiteral("pressed "), 5000), QStringLiteral("pressed 1074 42"));

    // The toast is still there, and the focus did not move to it.
    EXPECT_TRUE(run(*desktop, QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).contains(QLatin1String("IsViewable")));
    const QString active = run(*desktop, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    EXPECT_FALSE(active.contains(toastId)) << active.toStdString();
    EXPECT_TRUE(active.contains(beneathId)) << active.toStdString();
}

TEST_F(ToastSystemTest, AScreenReaderHearsTheToastOnceAfterTheModelAnnouncedTheSameWords) {
    // The model announces a result and shows it as a toast, which announces it too; the next
    // result follows at once.
    send(app, QStringLiteral("announce “USB” ejected.\ntoast “USB” ejected.\ntoast “Card” ejected.\nannounce end\n"));
    QStringList heard;
    ASSERT_TRUE(lineStartingWith(listener, QStringLiteral("spoken end"), 10000, &heard)) << heard.join(QLatin1Char('|')).toStdString();
    // A probe of the set-up may have been heard late.
    heard.removeIf([](const QString& line) { return line.startsWith(QLatin1String("spoken probe")); });
    EXPECT_EQ(heard, (QStringList{QStringLiteral("spoken “USB” ejected."), QStringLiteral("spoken “Card” ejected.")}));
}

} // namespace
