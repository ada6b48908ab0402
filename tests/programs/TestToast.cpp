// The toast on a real display, for the desktop tests. It shows a frameless window under the
// place of the toast (answering "ready WINDOWID"), and reads commands from standard input:
//   toast TEXT      show TEXT as the toast; answers "shown WINDOWID X Y WIDTH HEIGHT"
//   announce TEXT   announce TEXT as the model does
// A click on the covering window answers "pressed X Y" (global position). It quits when its
// input ends, or after two minutes, so a failed test leaves nothing behind.
#include "DockhavenApp/Shell/Toast.h"
#include "Platform/Clock/Clock.h"
#include "Platform/Desktop/AccessibleAnnouncer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class Beneath final : public QWidget {
public:
    Beneath() : QWidget(nullptr, Qt::FramelessWindowHint) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->globalPosition().toPoint();
        say(QStringLiteral("pressed %1 %2").arg(at.x()).arg(at.y()));
    }
    void showEvent(QShowEvent*) override {
        QTimer::singleShot(0, this, [this] { say(QStringLiteral("ready %1").arg(winId())); });
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dockhaven-test-toast"));

    Platform::BootClock clock;
    Platform::AccessibleAnnouncer announcer(clock);
    Toast toast(clock, announcer);

    Beneath beneath;
    // Not the whole screen: a window manager keeps a screen-sized undecorated window on top.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    beneath.setGeometry(screen.x() + screen.width() / 2, screen.y(), screen.width() / 2, screen.height() / 2);
    beneath.show();

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            const QString verb = line.section(QLatin1Char(' '), 0, 0);
            const QString text = line.section(QLatin1Char(' '), 1);
            if (verb == QLatin1String("toast")) {
                toast.showToast(text);
                const QRect at = toast.window()->geometry();
                say(QStringLiteral("shown %1 %2 %3 %4 %5")
                        .arg(toast.window()->winId())
                        .arg(at.x())
                        .arg(at.y())
                        .arg(at.width())
                        .arg(at.height()));
            } else if (verb == QLatin1String("announce")) {
                announcer.announce(text, Platform::Announcer::Priority::high);
            }
        }
    });
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
