#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

// What the programs print to a terminal when outside names hold control characters: a drive
// label or a file name that would clear the screen, a process named with a bell and a colour.
namespace {

struct Printed {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

Printed runProgram(const QString& program, const QList<QByteArray>& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    QStringList decoded;
    for (const QByteArray& argument : arguments) {
        decoded.append(QFile::decodeName(argument));
    }
    process.start(program, decoded);
    Printed printed;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return printed;
    }
    printed.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    printed.output = process.readAllStandardOutput();
    printed.errors = process.readAllStandardError();
    return printed;
}

QString probe() {
    return qEnvironmentVariable("DOCKHAVEN_TOOLS_DIR") + QStringLiteral("/dockhaven-probe/dockhaven-probe");
}

// No byte of a C0 control but the line break, no DEL, no UTF-8 C1 control.
bool holdsControls(const QByteArray& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text.at(i));
        if ((byte < 0x20 && byte != '\n') || byte == 0x7f ||
            (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text.at(i + 1)) <= 0x9f)) {
            return true;
        }
    }
    return false;
}

bool holdsString(const QJsonValue& value, const QString& wanted) {
    if (value.isString()) {
        return value.toString().contains(wanted);
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::any_of(array.begin(), array.end(),
                           [&](const QJsonValue& item) { return holdsString(item, wanted); });
    }
    const QJsonObject object = value.toObject();
    return std::any_of(object.begin(), object.end(),
                       [&](const QJsonValue& item) { return holdsString(item, wanted); });
}

const QByteArray clearScreen = "\x1b[2J";
const QByteArray c1Sequence = "\xc2\x9b"
                              "2J";

} // namespace

TEST(TerminalOutput, theProgramShowsTheControlsOfANameItWasGivenEscaped) {
    const Printed printed =
        runProgram(QStringLiteral(DOCKHAVEN_PROGRAM), {clearScreen + "Photos\a" + c1Sequence});
    EXPECT_EQ(printed.exitCode, 1);
    EXPECT_TRUE(printed.errors.startsWith(
        "dockhaven: not a command or a dockhaven: link: \\x1b[2JPhotos\\x07\\u009b2J\n"))
        << printed.errors.toStdString();
    EXPECT_FALSE(holdsControls(printed.errors)) << printed.errors.toStdString();
}

TEST(TerminalOutput, theProbesMessagesShowControlsEscaped) {
    const Printed printed = runProgram(probe(), {"holders", "/nowhere/" + clearScreen + "\a"});
    EXPECT_EQ(printed.exitCode, 2);
    EXPECT_EQ(printed.errors, QByteArray("dockhaven-probe: no listed drive holds /nowhere/\\x1b[2J\\x07\n"));
}

// A file named to clear the screen, held by a program named with a bell, a colour and a C1
// sequence (a process is named after its program's file): JSON escapes every one, C1 too.
TEST(TerminalOutput, theProbesJsonEscapesControlsOfFileAndProcessNames) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray programName = "\a\x1b[31m" + c1Sequence;
    const QString program = folder.path() + u'/' + QFile::decodeName(programName);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QProcess holder;
    holder.setWorkingDirectory(folder.path());
    holder.start(program, {QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    const QByteArray fileName = QFile::encodeName(folder.path()) + "/" + clearScreen + ".txt";
    QFile file(QFile::decodeName(fileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));

    const Printed printed = runProgram(probe(), {"lookup", QFile::encodeName(folder.path())});
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(printed.exitCode, 0) << printed.errors.toStdString();
    EXPECT_FALSE(holdsControls(printed.output)) << printed.output.toStdString();
    EXPECT_TRUE(printed.output.contains("\\u0007\\u001b[31m\\u009b2J")) << printed.output.toStdString();
    // Still JSON, which reads back to the names as they are.
    const QJsonDocument document = QJsonDocument::fromJson(printed.output);
    ASSERT_FALSE(document.isNull()) << printed.output.toStdString();
    EXPECT_TRUE(
        holdsString(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()),
                    QFile::decodeName(programName)))
        << printed.output.toStdString();
}
