#include "Verbs.h"

#include "DockhavenKit/Rules/DriveRule.h"
#include "DockhavenKit/Rules/NewFileCopier.h"
#include "DockhavenKit/Storage/JsonWriter.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// One compact line per report on standard error, so standard output holds the summary alone.
void printProgress(const CopyProgress& progress) {
    QJsonObject line{
        {QStringLiteral("filesDone"), QJsonValue(static_cast<qint64>(progress.filesDone))},
        {QStringLiteral("filesTotal"), QJsonValue(static_cast<qint64>(progress.filesTotal))},
        {QStringLiteral("bytesDone"), QJsonValue(static_cast<qint64>(progress.bytesDone))},
        {QStringLiteral("bytesTotal"), QJsonValue(static_cast<qint64>(progress.bytesTotal))},
    };
    if (progress.current) {
        line.insert(QStringLiteral("current"), *progress.current);
    }
    const QByteArray text = JsonWriter::compact(line);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fputc('\n', stderr);
}

} // namespace

// Runs the new-file copier from SOURCE into DEST. The endings are normalised as the rules page
// does; without --ledger a ledger of this run alone is used, so every file counts as new. Exits 0
// when the copy was clean, 1 when it was not.
int runCopyVerb(const QStringList& arguments) {
    QStringList positional;
    QString endingsText;
    QString ledger;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (argument == QStringLiteral("--endings") || argument == QStringLiteral("--ledger")) {
            if (index + 1 >= arguments.size()) {
                return ProbeOutput::fail(argument + QStringLiteral(" needs a value"));
            }
            (argument == QStringLiteral("--endings") ? endingsText : ledger) = arguments.at(++index);
        } else if (argument.startsWith(QStringLiteral("--"))) {
            return ProbeOutput::fail(QStringLiteral("unknown option ") + argument);
        } else {
            positional.append(argument);
        }
    }
    if (positional.size() != 2) {
        return ProbeOutput::fail(QStringLiteral("copy takes SOURCE DEST [--endings jpg,raw] [--ledger FILE]"));
    }
    QTemporaryDir scratch;
    if (ledger.isEmpty()) {
        if (!scratch.isValid()) {
            return ProbeOutput::fail(QStringLiteral("no temporary folder for the ledger"));
        }
        ledger = scratch.path() + QStringLiteral("/ledger.json");
    }
    const CopySummary summary = NewFileCopier::copy(positional.at(0), positional.at(1), DriveRule::endings(endingsText),
                                                    ledger, printProgress, [] { return false; });
    ProbeOutput::printJson(summary.toJson());
    return summary.isClean() ? 0 : 1;
}
