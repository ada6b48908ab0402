#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Text for a terminal, where a control character in a drive label or a process name would
// act on the terminal instead of showing (ESC [ 2 J clears it). Every C0 control but the line
// break, DEL and every C1 control is written as an escape a reader can see: "\x1b", "\x7f",
// "\u009b". The line break stays, since the texts printed are lines.
QString terminalSafe(const QString& text);

// The same text as UTF-8, ready for standard output or standard error.
QByteArray terminalSafeUtf8(const QString& text);

} // namespace Platform
