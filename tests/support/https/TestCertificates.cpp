/*
 * Makes a throwaway certificate authority and a server certificate signed by it, by running the
 * openssl program in a temporary folder. make() writes the extensions file, runs three openssl
 * steps that each read what earlier ones wrote, and loads the results into memory before the
 * folder is removed. shared() keeps one such set for the whole process.
 */
#include "tests/support/https/TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

bool runOpenssl(const QStringList& arguments, QString* error) {
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForStarted(10000)) {
        if (error) *error = QStringLiteral("openssl could not be started");
        return false;
    }
    process.waitForFinished(60000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The first argument names the subcommand in the message, so the list must not be empty.
        if (error) *error = QStringLiteral("openssl %1 failed: %2")
                                .arg(arguments.first(), QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives empty data, which loads as a null certificate or key and
    // is caught at the end of make().
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

std::optional<TestCertificates> TestCertificates::make(QString* error) {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        if (error) *error = QStringLiteral("no temporary folder");
        return std::nullopt;
    }
    const auto file = [&](const char* name) { return folder.filePath(QString::fromLatin1(name)); };
    // "-nodes" leaves the keys unencrypted, so openssl asks for no passphrase and QSslKey needs
    // none.
    const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    {
        // The inner scope closes the file, flushing it to disk before openssl reads it.
        QFile extensions(file("server.ext"));
        if (!extensions.open(QIODevice::WriteOnly)
            || extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                "basicConstraints=CA:FALSE\n"
                                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                                "extendedKeyUsage=serverAuth\n") < 0) {
            if (error) *error = QStringLiteral("cannot write the extensions file");
            return std::nullopt;
        }
    }
    // The order matters: the authority's key and certificate come first, then the server's key and
    // signing request, then the signature that needs both. The first failure skips the rest and
    // leaves its reason in `error`. The extensions are passed at signing, where they enter the
    // certificate.
    if (!runOpenssl(QStringList{"req", "-x509"} + ecKey
                        + QStringList{"-keyout", file("ca.key"), "-out", file("ca.pem"), "-days", "2", "-subj",
                                      "/CN=Dockhaven Test Authority", "-addext",
                                      "basicConstraints=critical,CA:TRUE", "-addext",
                                      "keyUsage=critical,keyCertSign,cRLSign"},
                    error)
        || !runOpenssl(QStringList{"req"} + ecKey
                           + QStringList{"-keyout", file("server.key"), "-out", file("server.csr"), "-subj",
                                         "/CN=127.0.0.1"},
                       error)
        || !runOpenssl({"x509", "-req", "-in", file("server.csr"), "-CA", file("ca.pem"), "-CAkey", file("ca.key"),
                        "-CAcreateserial", "-out", file("server.pem"), "-days", "2", "-extfile", file("server.ext")},
                       error)) {
        return std::nullopt;
    }
    TestCertificates made;
    made.authority = QSslCertificate(readFile(file("ca.pem")), QSsl::Pem);
    made.server = QSslCertificate(readFile(file("server.pem")), QSsl::Pem);
    // The algorithm must match the "ec" key type asked for above, or the key loads as null.
    made.serverKey = QSslKey(readFile(file("server.key")), QSsl::Ec, QSsl::Pem);
    if (made.authority.isNull() || made.server.isNull() || made.serverKey.isNull()) {
        if (error) *error = QStringLiteral("the certificates made by openssl could not be read");
        return std::nullopt;
    }
    return made;
}

const std::optional<TestCertificates>& TestCertificates::shared() {
    // Made on the first call, with other threads waiting for it. A failure is kept too, so later
    // calls return none without running openssl again.
    static const std::optional<TestCertificates> certificates = make();
    return certificates;
}
