/*
 * Splits the command line into a verb name and its arguments, looks the name up in a table and
 * runs the function of that row, whose result becomes the exit status. The arguments are kept both
 * as decoded text and as raw bytes, and the row decides which form its verb gets. The application
 * object is made before the verb or handed over as a maker to be called on demand. The verbs share
 * the output helpers defined here.
 */
#include "Verbs.h"

#include "DockhavenKit/Storage/JsonWriter.h"
#include "Platform/Bus/SystemBus.h"
#include "Platform/Text/TerminalText.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QTextStream>

#include <cstdio>
#include <iterator>
#include <optional>

// The verbs, one file each. Add a verb by declaring its function here and adding a row.
int runDrivesVerb(const QStringList& arguments);
int runEjectVerb(const QStringList& arguments);
int runBackupVerb(const QStringList& arguments);
int runHoldersVerb(const QStringList& arguments);
int runLookupVerb(const QList<QByteArray>& arguments);
int runWatchVerb(const QStringList& arguments);
int runCopyVerb(const QStringList& arguments);

static const ProbeVerb verbs[] = {
    {"drives", "drives", runDrivesVerb},
    // Without the application object unless the drive's disk must be asked about over the bus.
    {"holders", "holders PATH [--deep]", runHoldersVerb, nullptr, false},
    {"lookup", "lookup PATH...", nullptr, runLookupVerb},
    {"eject", "eject MOUNTPATH [--force]", runEjectVerb},
    {"backup", "backup", runBackupVerb},
    {"watch", "watch", runWatchVerb},
    {"copy", "copy SOURCE DEST [--endings jpg,raw] [--ledger FILE]", runCopyVerb},
    {"help", "help", nullptr},
};

namespace ProbeOutput {

void printJson(const QJsonValue& value) {
    const QByteArray text = JsonWriter::pretty(value);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
    // Flushed after each value, so that a reader on a pipe gets a watch event at once and not when
    // the buffer fills.
    std::fflush(stdout);
}

// Returns the status as well as printing, so a verb can end with "return fail(...)". The 2 stays
// apart from the 1 that copy and eject return for an unsuccessful run.
int fail(const QString& message) {
    // Messages name paths and drives as given: their control characters are shown escaped.
    const QByteArray text = Platform::terminalSafeUtf8(QStringLiteral("dockhaven-probe: ") + message + u'\n');
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    return 2;
}

} // namespace ProbeOutput

static int usage() {
    QTextStream err(stderr);
    err << "usage: dockhaven-probe VERB [ARGUMENTS]\n";
    for (const ProbeVerb& verb : verbs) {
        err << "  dockhaven-probe " << verb.usage << '\n';
    }
    return 2;
}

int main(int argc, char** argv) {
    QList<QByteArray> rawArguments;
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        // Index 1 is the verb name, which takeFirst later drops from the text list. For "lookup
        // /a" both lists then hold just "/a".
        if (i >= 2) {
            rawArguments.append(QByteArray(argv[i]));
        }
        // As QCoreApplication::arguments() decodes them.
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    std::optional<QCoreApplication> app;
    if (arguments.isEmpty()) {
        return usage();
    }
    const QString name = arguments.takeFirst();
    for (const ProbeVerb& verb : verbs) {
        if (name != QLatin1String(verb.name)) {
            continue;
        }
        if (verb.needsApplication) {
            app.emplace(argc, argv);
        } else {
            // The maker holds app and argc by reference; both belong to main and so outlast the
            // verb's run.
            Platform::SystemBus::setApplicationMaker([&app, &argc, argv] { app.emplace(argc, argv); });
        }
        if (verb.runOnBytes != nullptr) {
            return verb.runOnBytes(rawArguments);
        }
        if (verb.run != nullptr) {
            return verb.run(arguments);
        }
    }
    // Reached by an unknown name and by "help", whose row has neither function.
    return usage();
}
