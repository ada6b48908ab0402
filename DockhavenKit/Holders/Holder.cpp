/*
 * Answers questions about a holder by scanning its list of holds, and writes the holder as JSON.
 */
#include "DockhavenKit/Holders/Holder.h"

#include <QJsonArray>

bool Holder::isWriting() const {
    for (const Hold& hold : holds) {
        if (hold.writing) {
            return true;
        }
    }
    return false;
}

// The order of the holds decides: with a current folder first and an open file second, the open
// file's path is given.
std::optional<QString> Holder::displayPath() const {
    for (const Hold& hold : holds) {
        if (hold.kind == HoldKind::openFile) {
            return hold.path;
        }
    }
    if (holds.isEmpty()) {
        return std::nullopt;
    }
    return holds.first().path;
}

// Optional parts are left out rather than written as null, so a reader must test for the key.
// startTime is not written.
QJsonObject Holder::toJson() const {
    QJsonArray holdArray;
    for (const Hold& hold : holds) {
        holdArray.append(hold.toJson());
    }
    QJsonObject object{{QStringLiteral("pid"), pid},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("uid"), static_cast<qint64>(uid)},
                       {QStringLiteral("kind"), toString(kind)},
                       {QStringLiteral("holds"), holdArray},
                       {QStringLiteral("namedByMacOS"), namedByMacOS}};
    if (executablePath) {
        object.insert(QStringLiteral("executablePath"), *executablePath);
    }
    if (appBundlePath) {
        object.insert(QStringLiteral("appBundlePath"), *appBundlePath);
    }
    if (app) {
        object.insert(QStringLiteral("app"), app->toJson());
    }
    return object;
}
