/*
 * Checks Ed25519 signatures over a byte array or a file with OpenSSL. Both public functions end in
 * verifyBytes, which builds the key and context for a single call and frees them on return. A
 * wrong size, an unreadable file or an OpenSSL error gives the same false as a signature that does
 * not match, so callers cannot tell these apart.
 */
#include "Platform/SoftwareUpdate/Signature.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace SoftwareUpdate::Signature {

namespace {

bool verifyBytes(const QByteArray& publicKey, const QByteArray& signature, const unsigned char* data,
                 std::size_t size) {
    if (publicKey.size() != publicKeyBytes || signature.size() != signatureBytes) {
        return false;
    }
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    static_cast<std::size_t>(publicKey.size())),
        &EVP_PKEY_free);
    if (!key) {
        return false;
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing; OpenSSL expects null here.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    static const unsigned char empty = 0;
    // OpenSSL answers 1 for a match, 0 for a mismatch and possibly a negative value for an error,
    // so the comparison is with 1 and not with "non-zero". Empty input gets a valid pointer with
    // size 0.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<std::size_t>(signature.size()), size == 0 ? &empty : data, size) == 1;
}

} // namespace

bool verify(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& data) {
    return verifyBytes(publicKey, signature, reinterpret_cast<const unsigned char*>(data.constData()),
                       static_cast<std::size_t>(data.size()));
}

bool verifyFile(const QByteArray& publicKey, const QByteArray& signature, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = file.size();
    // Zero bytes cannot be mapped, so an empty file is checked as an empty message.
    if (size == 0) {
        return verifyBytes(publicKey, signature, nullptr, 0);
    }
    // Ed25519 signs the message as a whole, so the file is mapped rather than streamed.
    const uchar* mapped = file.map(0, size);
    if (mapped == nullptr) {
        return false;
    }
    const bool valid = verifyBytes(publicKey, signature, mapped, static_cast<std::size_t>(size));
    file.unmap(const_cast<uchar*>(mapped));
    return valid;
}

} // namespace SoftwareUpdate::Signature
