// An app with one window for the desktop tests. It quits when its window is closed.
//   --title TEXT        the window's title
//   --hold PATH         keep PATH open for reading while it runs
//   --exit-after SECS   quit by itself after that long, so a failed test leaves nothing behind
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dockhaven-test-window"));
    const QStringList arguments = QCoreApplication::arguments();
    QString title = QStringLiteral("Test Window");
    std::unique_ptr<QFile> held;
    int exitAfter = 120;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& option = arguments.at(i);
        const QString& value = arguments.at(i + 1);
        if (option == QLatin1String("--title")) {
            title = value;
        } else if (option == QLatin1String("--hold")) {
            held = std::make_unique<QFile>(value);
            if (!held->open(QIODevice::ReadOnly)) {
                return 2;
            }
        } else if (option == QLatin1String("--exit-after")) {
            exitAfter = value.toInt();
        }
    }
    QLabel window(title);
    window.setWindowTitle(title);
    window.resize(240, 120);
    window.show();
    QTimer::singleShot(exitAfter * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
