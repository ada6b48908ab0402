#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <optional>

// A certificate authority and a server certificate signed by it, made for a test at run time
// with the openssl tool. The server certificate is valid for 127.0.0.1 and localhost.
struct TestCertificates {
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;

    // A new authority and server certificate (each call makes new keys); none, with the reason in
    // `error`, when openssl is missing or fails.
    static std::optional<TestCertificates> make(QString* error = nullptr);

    // One set made on first use and shared by every server of the test program.
    static const std::optional<TestCertificates>& shared();
};
