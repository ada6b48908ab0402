#pragma once

#include <QString>

// The shell's own sentences.
namespace ShellWords {

// "No drive named Photos is connected."
QString noDrive(const QString& name);
// "Dockhaven didn’t start in time. Open it and try again."
QString notRunning();
// "Choose a file or folder in the file manager first."
QString noFiles();
// "No such file or folder: /home/me/gone.txt."
QString noSuchPath(const QString& path);

} // namespace ShellWords
