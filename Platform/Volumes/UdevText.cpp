/*
 * Turns udev property values into text, preferring the escaped form of a value over the plain one.
 */
#include "Platform/Volumes/UdevText.h"

namespace Platform::UdevText {

namespace {

// The value of one hex digit in either case, or -1 for another character, which makes decode()
// keep the backslash as it is.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// Bytes are gathered first and read as UTF-8 at the end, because one character may span several
// escapes: \xc3\xa9 is a single é.
QString decode(const QByteArray& encoded) {
    QByteArray raw;
    raw.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x') {
            const int high = hexValue(encoded[i + 2]);
            const int low = hexValue(encoded[i + 3]);
            if (high >= 0 && low >= 0) {
                raw.append(static_cast<char>(high * 16 + low));
                // Together with the loop's own step this passes the four characters of the escape.
                i += 3;
                continue;
            }
        }
        raw.append(encoded[i]);
    }
    return QString::fromUtf8(raw);
}

QString property(const UdevBlockDevice& device, const char* encodedKey, const char* plainKey) {
    const QByteArray encoded = device.property(encodedKey);
    if (!encoded.isEmpty()) {
        return decode(encoded);
    }
    return QString::fromUtf8(device.property(plainKey));
}

} // namespace Platform::UdevText
