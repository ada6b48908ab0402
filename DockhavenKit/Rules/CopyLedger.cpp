/*
 * Keeps the record of files already copied from a drive as a small JSON file per volume. A file's
 * path, size and time form its key; load and save move the set of keys through decode and encode,
 * with StoredFile doing the disk work. The two ends treat failure differently: reading falls back
 * to an empty set, while saving throws. The file's place comes from standardPath, which turns the
 * volume id into a file name.
 */
#include "DockhavenKit/Rules/CopyLedger.h"

#include "DockhavenKit/Rules/RuleBook.h"
#include "DockhavenKit/Storage/JsonWriter.h"
#include "DockhavenKit/Storage/StoredFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <optional>

// A file "DCIM/1.jpg" of 2048 bytes modified at 1700000000 gives "DCIM/1.jpg|2048|1700000000".
// Changing this form would make every stored key miss, and files copied earlier would count as
// new.
QString CopyLedger::key(const QString& relativePath, std::uint64_t size, std::int64_t modifiedSeconds) {
    return relativePath + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') + QString::number(modifiedSeconds);
}

QByteArray CopyLedger::encode(const QSet<QString>& keys) {
    // QSet iterates in no fixed order, so without sorting the same keys could give different
    // bytes.
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();
    return JsonWriter::compact(QJsonObject{{QStringLiteral("keys"), QJsonArray::fromStringList(sorted)}});
}

std::optional<QSet<QString>> CopyLedger::decode(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonValue value = document.object().value(QStringLiteral("keys"));
    if (!value.isArray()) {
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    QSet<QString> keys;
    keys.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isString()) {
            // One element of another type rejects the whole ledger instead of yielding part of it.
            return std::nullopt;
        }
        keys.insert(element.toString());
    }
    return keys;
}

QSet<QString> CopyLedger::load(const QString& path) {
    const std::optional<QByteArray> bytes = StoredFile::read(path);
    if (!bytes) {
        return {};
    }
    return decode(*bytes).value_or(QSet<QString>());
}

void CopyLedger::save(const QSet<QString>& keys, const QString& path) {
    if (path.isEmpty()) {
        throw SaveError("No place for the copy ledger");
    }
    if (const std::optional<QString> error = StoredFile::writeAtomically(path, encode(keys))) {
        throw SaveError(error->toStdString());
    }
}

QString CopyLedger::fileName(const QString& volumeId) {
    QString name;
    // The five extra characters are for ".json".
    name.reserve(volumeId.size() + 5);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, volumeId);
    qsizetype start = 0;
    while (start < volumeId.size()) {
        qsizetype end = finder.toNextBoundary();
        // The finder returns -1 when it has no further boundary; taking the rest of the text then
        // guarantees progress and ends the loop.
        if (end <= start) {
            end = volumeId.size();
        }
        const QStringView cluster = QStringView(volumeId).mid(start, end - start);
        // The first code point decides for the whole cluster, so a letter keeps its combining
        // accents, and "a/b.c" becomes "a_b_c".
        const char32_t first = cluster.toUcs4().value(0);
        if (first == U'-' || QChar::isLetterOrNumber(first)) {
            name += cluster;
        } else {
            name += QLatin1Char('_');
        }
        start = end;
    }
    return name + QStringLiteral(".json");
}

QString CopyLedger::standardPath(const QString& volumeId) {
    const QString book = RuleBook::standardPath();
    // The empty path is passed on as it is, and save refuses it with a SaveError.
    if (book.isEmpty()) {
        return {};
    }
    return QFileInfo(book).path() + QStringLiteral("/copied/") + fileName(volumeId);
}
