#pragma once

#include <QByteArray>
#include <QString>

namespace Platform::UdevText {

// Decodes udev's *_ENC property values, where every byte outside a safe set is written as
// \xNN, then reads the bytes as UTF-8. A backslash not followed by x and two hex digits is kept.
QString decode(const QByteArray& encoded);

} // namespace Platform::UdevText
