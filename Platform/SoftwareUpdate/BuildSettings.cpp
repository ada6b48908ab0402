/*
 * Turns two compile-time strings into the update feed's address and the raw public key.
 */
#include "Platform/SoftwareUpdate/BuildSettings.h"

#include "Platform/SoftwareUpdate/Signature.h"

namespace SoftwareUpdate::BuildSettings {

std::optional<QUrl> feedURL() {
    const QString text = QStringLiteral(DOCKHAVEN_UPDATE_FEED_URL).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return QUrl(text);
}

QByteArray publicKey() {
    const QByteArray key =
        QByteArray::fromBase64(QByteArrayLiteral(DOCKHAVEN_UPDATE_PUBLIC_KEY), QByteArray::AbortOnBase64DecodingErrors);
    // A decoding error already gives an empty array, which fails this size test just as a key of
    // another length does.
    return key.size() == Signature::publicKeyBytes ? key : QByteArray();
}

} // namespace SoftwareUpdate::BuildSettings
