#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

// One looked-up file or folder, and the rules that decide whether a path a process holds lies
// on or inside it. Paths compare in NFC form after normalizedPath.
struct LookupTarget {
    // Canonical absolute path, symbolic links resolved (decoded for display and comparison).
    QString path;
    bool isFolder = false;
    // Encoded with Platform::encodeDevice.
    std::uint32_t device = 0;
    std::uint64_t inode = 0;

    // None for a URL that is not a file URL, a path that cannot be resolved or stat'ed.
    static std::optional<LookupTarget> fromUrl(const QUrl& url);
    // The same from a path's raw bytes, which reach realpath and stat unchanged.
    static std::optional<LookupTarget> fromLocalPath(const QByteArray& rawPath);

    // "/" for the root, else the last path component.
    QString displayName() const;

    // The last component of a path, trailing slashes ignored; "/" for a path of slashes only.
    static QString lastComponent(const QString& path);
    static QString normalizedPath(const QString& path);
    static bool covers(const QString& path, const QString& targetPath, bool targetIsFolder);
    static QString relativeName(const QString& heldPath, const QString& targetPath, bool targetIsFolder);
    static bool matches(const QString& heldPath, std::uint32_t heldDevice, std::uint64_t heldInode,
                        const LookupTarget& target);
    static bool matchesAny(const QString& heldPath, std::uint32_t heldDevice, std::uint64_t heldInode,
                           const QList<LookupTarget>& targets);
    static bool coversAny(const QString& path, const QList<LookupTarget>& targets);

    QJsonObject toJson() const;
    static std::optional<LookupTarget> fromJson(const QJsonObject& object);

    friend bool operator==(const LookupTarget&, const LookupTarget&) = default;
};
