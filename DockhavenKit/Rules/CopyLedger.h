#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <stdexcept>

// The files of one drive that earlier copy runs copied or found already in the destination, as
// ledger keys: relative path, "|", size, "|", modification time in whole seconds since 1970.
// A file that is changed or renamed has a new key and counts as new again.
struct CopyLedger {
    QSet<QString> keys;

    // Raised by `save` with the file system's message.
    class SaveError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static QString key(const QString& relativePath, std::uint64_t size, std::int64_t modifiedSeconds);

    // {"keys":[...]}, compact; the keys are written sorted so equal ledgers give equal files.
    static QByteArray encode(const QSet<QString>& keys);
    // The keys, or none when the bytes are not an object whose "keys" is an array of strings.
    static std::optional<QSet<QString>> decode(const QByteArray& bytes);

    // Never fails: anything unreadable gives the empty set.
    static QSet<QString> load(const QString& path);
    // Atomic, after the folder is made; throws SaveError, and then the file is as it was.
    static void save(const QSet<QString>& keys, const QString& path);

    // The volume id with every user-perceived character that does not begin with a letter, a
    // number or "-" turned into "_", then ".json". No "/" or "." survives, so the name never
    // leaves its folder.
    static QString fileName(const QString& volumeId);
    // The "copied" folder beside the rule book, and the volume's file in it; "" without a data
    // folder.
    static QString standardPath(const QString& volumeId);

    friend bool operator==(const CopyLedger&, const CopyLedger&) = default;
};
