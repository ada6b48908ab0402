#pragma once

#include <QByteArray>
#include <QString>

namespace SoftwareUpdate::Signature {

// Ed25519 sizes: a raw public key and a signature.
inline constexpr int publicKeyBytes = 32;
inline constexpr int signatureBytes = 64;

// True only when `signature` is a valid Ed25519 signature by `publicKey` over all of `data`.
// A key or signature of the wrong size is never valid.
bool verify(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& data);

// The same over the file's bytes; false when the file cannot be read.
bool verifyFile(const QByteArray& publicKey, const QByteArray& signature, const QString& path);

} // namespace SoftwareUpdate::Signature
