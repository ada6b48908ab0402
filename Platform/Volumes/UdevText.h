#pragma once

#include "Platform/Volumes/UdevContext.h"

#include <QByteArray>
#include <QString>

namespace Platform::UdevText {

// Decodes udev's *_ENC property values, where every byte outside a safe set is written as
// \xNN, then reads the bytes as UTF-8. A backslash not followed by x and two hex digits is kept.
QString decode(const QByteArray& encoded);

// A property as text: the decoded `encodedKey` value when it is set, else the `plainKey` value
// read as UTF-8.
QString property(const UdevBlockDevice& device, const char* encodedKey, const char* plainKey);

} // namespace Platform::UdevText
