#pragma once

#include <QJsonValue>
#include <QStringList>

// Each verb takes the arguments after its name and returns the process exit status. Verbs
// print JSON on standard output and errors on standard error; they add no behaviour of their
// own to what the core does.
struct ProbeVerb {
    const char* name;
    const char* usage;
    int (*run)(const QStringList& arguments);
};

// Helpers the verbs share.
namespace ProbeOutput {
void printJson(const QJsonValue& value);
int fail(const QString& message);
} // namespace ProbeOutput
