/*
 * Runs the backup tool and turns its text output into values. status runs it once, parses the
 * output and, if a backup is running, runs it again for the destinations; stopBackup reports the
 * exit status and the output. Both go through run, which blocks until the tool ends or its time is
 * up. The parsers share lines and trim, which work on views into the output and copy just what is
 * kept.
 */
#include "DockhavenKit/Backup/TimeMachine.h"

#include "DockhavenKit/Text/BlankTrim.h"

#include <QProcess>

#include <charconv>
#include <cmath>

namespace TimeMachine {
namespace {

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// Every line break ends a line; a CR LF pair gives an empty line between, which is dropped
// with every other empty line.
QList<QStringView> lines(const QString& output) {
    QList<QStringView> result;
    qsizetype start = 0;
    // Runs one step past the last character so that a final line without a break is closed too;
    // the size test comes first and keeps at(i) in range. The views point into output, which must
    // outlive them.
    for (qsizetype i = 0; i <= output.size(); ++i) {
        if (i == output.size() || isLineBreak(output.at(i))) {
            if (i > start) {
                result.append(QStringView(output).mid(start, i - start));
            }
            start = i + 1;
        }
    }
    return result;
}

template <class Predicate> QStringView trim(QStringView text, Predicate drop) {
    while (!text.isEmpty() && drop(text.front())) {
        text = text.mid(1);
    }
    while (!text.isEmpty() && drop(text.back())) {
        text.chop(1);
    }
    return text;
}

// Blanks within a line: tab and the Unicode space separators, never line breaks.
QStringView trimBlanks(QStringView text) {
    return trim(text, BlankTrim::isTabOrSpaceSeparator);
}

// Locale-free: QCoreApplication takes LC_NUMERIC from the environment, and strtod would then
// read "0.4273" as 0 under a decimal comma.
std::optional<double> parseDecimal(QStringView text) {
    QByteArray bytes = text.toUtf8();
    // from_chars takes no leading plus, so one is removed. A second sign is refused, or “+-1”
    // would be read as -1.
    if (bytes.startsWith('+')) {
        bytes.remove(0, 1);
        if (bytes.startsWith('-') || bytes.startsWith('+')) {
            return std::nullopt;
        }
    }
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [rest, error] = std::from_chars(bytes.constData(), end, value);
    // The whole text must be a number: “0.4x” stops before the end and gives none.
    if (error != std::errc() || rest != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<RunResult> run(const QStringList& arguments, const Tool& tool) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(tool.path);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    // Starting and finishing are timed separately, so a call can take up to about twice timeoutMs.
    if (!process.waitForStarted(tool.timeoutMs)) {
        return std::nullopt;
    }
    if (!process.waitForFinished(tool.timeoutMs)) {
        process.kill();
        // Waits without limit for the killed process to end, so that it is reaped before the
        // QProcess is destroyed.
        process.waitForFinished(-1);
        return std::nullopt;
    }
    RunResult result;
    result.output = QString::fromUtf8(process.readAll());
    // exitCode means nothing after a crash, so -1 stands in for it and stopBackup counts the run
    // as refused.
    result.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// Reads “key = value;” lines into a table, then picks out three keys. The line `Percent =
// "0.4273";` is cut at the first equals sign, loses the semicolon and then the quotes, and gives a
// progress of 0.4273.
ParsedStatus parseStatus(const QString& output) {
    QHash<QString, QString> values;
    for (const QStringView rawLine : lines(output)) {
        const QStringView line = trimBlanks(rawLine);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const QString key =
            trim(trimBlanks(line.left(equals)), [](QChar c) { return c == QLatin1Char('"'); }).toString();
        QStringView value = trimBlanks(line.mid(equals + 1));
        if (value.endsWith(QLatin1Char(';'))) {
            value.chop(1);
        }
        value = trim(value, [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char(' '); });
        // The first value of a key wins, so a repeat further down, as in a nested group, doesn't
        // replace it.
        if (!values.contains(key)) {
            values.insert(key, value.toString());
        }
    }

    ParsedStatus status;
    status.running = values.value(QStringLiteral("Running")) == QLatin1String("1");
    if (values.contains(QStringLiteral("BackupPhase"))) {
        status.phase = values.value(QStringLiteral("BackupPhase"));
    }
    if (values.contains(QStringLiteral("Percent"))) {
        const std::optional<double> percent = parseDecimal(values.value(QStringLiteral("Percent")));
        // from_chars also reads “nan” and “inf”. NaN and negative numbers leave progress unset,
        // while anything above 1, infinity included, becomes 1.
        if (percent && !std::isnan(*percent) && *percent >= 0) {
            status.progress = std::min(*percent, 1.0);
        }
    }
    return status;
}

QStringList parseMountPoints(const QString& output) {
    QStringList mountPoints;
    for (const QStringView rawLine : lines(output)) {
        const QStringView line = trimBlanks(rawLine);
        // The first colon ends the label, so later ones stay in the path: “Mount Point :
        // /Volumes/A:B” gives “/Volumes/A:B”.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (!line.startsWith(QLatin1String("Mount Point")) || colon < 0) {
            continue;
        }
        const QStringView value = trimBlanks(line.mid(colon + 1));
        if (!value.isEmpty()) {
            mountPoints.append(value.toString());
        }
    }
    return mountPoints;
}

std::optional<TimeMachineStatus> status(const Tool& tool) {
    const std::optional<RunResult> result = run({QStringLiteral("status")}, tool);
    if (!result) {
        return std::nullopt;
    }
    const ParsedStatus parsed = parseStatus(result->output);
    // The values are matched to the fields by position, so the order of the fields in
    // TimeMachineStatus matters here.
    TimeMachineStatus status{parsed.running, parsed.phase, parsed.progress, {}};
    if (parsed.running) {
        // If this second run fails, the status is still returned, with no mount points.
        if (const std::optional<RunResult> destinations = run({QStringLiteral("destinationinfo")}, tool)) {
            status.destinationMountPoints = parseMountPoints(destinations->output);
        }
    }
    return status;
}

StopResult stopBackup(const Tool& tool) {
    const std::optional<RunResult> result = run({QStringLiteral("stopbackup")}, tool);
    if (!result) {
        return {false, QStringLiteral("tmutil couldn't be run")};
    }
    // The message is the tool's merged output, so error text reaches the caller as well.
    return {result->exitStatus == 0, result->output.trimmed()};
}

} // namespace TimeMachine
