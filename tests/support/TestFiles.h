#pragma once

#include <QByteArray>
#include <QString>

// Reading and writing small files in tests.
namespace TestFiles {

// The whole file, or "<unreadable>" when it cannot be read, so a missing file never looks like an
// empty one.
QByteArray readAll(const QString& path);

// Writes the bytes, making the folder first; a failure fails the test.
void writeAll(const QString& path, const QByteArray& bytes);

} // namespace TestFiles
