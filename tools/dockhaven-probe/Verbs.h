#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QStringList>

// Each verb takes the arguments after its name and returns the process exit status. Verbs
// print JSON on standard output and errors on standard error; they add no behaviour of their
// own to what the core does.
struct ProbeVerb {
    const char* name;
    const char* usage;
    int (*run)(const QStringList& arguments);
    // For a verb whose arguments are paths, in place of `run`: the arguments as the kernel
    // passed them. Qt's text of an argument that is not UTF-8 would name no file.
    int (*runOnBytes)(const QList<QByteArray>& arguments) = nullptr;
    // Made before the verb runs; otherwise the verb runs without one until the system bus is
    // first needed.
    bool needsApplication = true;
};

// Helpers the verbs share.
namespace ProbeOutput {
void printJson(const QJsonValue& value);
int fail(const QString& message);
} // namespace ProbeOutput
