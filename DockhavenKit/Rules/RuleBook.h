#pragma once

#include "DockhavenKit/Rules/CopySummary.h"
#include "DockhavenKit/Rules/DriveRule.h"
#include "DockhavenKit/Rules/KnownVolume.h"
#include "DockhavenKit/Rules/MountedVolume.h"
#include "DockhavenKit/Rules/RuleDecision.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The document of drive rules: the pause switch, the mode given to drives seen for the first
// time, and the known drives, most recently remembered first. A plain value; only load and save
// touch the file system. Operations on an unknown id change nothing.
struct RuleBook {
    static constexpr qsizetype maxVolumes = 200;

    bool paused = false;
    // Never steps after loading; steps is read as ask.
    DriveRule::Mode newDrives = DriveRule::Mode::ask;
    QList<KnownVolume> volumes;

    // The first known volume with the id.
    std::optional<KnownVolume> volume(const QString& id) const;
    // That volume's rule, else the blank rule of mode `newDrives`.
    DriveRule rule(const QString& id) const;

    // Refreshes a known drive (keeping its first sighting, rule and last copy) or adds a new one
    // with the blank rule, and puts it first; a new drive beyond `maxVolumes` pushes the longest
    // unseen ones out. Returns the entry as stored.
    KnownVolume remember(const MountedVolume& volume, const QDateTime& date);
    // The first entry with the id only.
    void setRule(const DriveRule& rule, const QString& id);
    // Every entry with the id.
    void forget(const QString& id);
    // The first entry with the id only; none clears it.
    void setLastCopy(const std::optional<CopySummary>& summary, const QString& id);

    // ignore while paused or for a drive that gets no rules; else by the rule's mode, a steps
    // rule without steps giving ask.
    RuleDecision decision(const MountedVolume& volume) const;

    // drive-rules.json: pretty, keys sorted, ISO 8601 dates.
    QByteArray encode() const;
    // Tolerant: anything unreadable gives the empty book or the defaults of its keys; one known
    // volume that cannot be read leaves the book with none.
    static RuleBook decode(const QByteArray& bytes);
    // True when `decode` would lose nothing the bytes hold: an object whose "volumes", when
    // present, all read. A file that fails this is kept aside before it is overwritten.
    static bool decodesFully(const QByteArray& bytes);

    // Never fails: a missing or unreadable file gives the empty book.
    static RuleBook load(const QString& path);
    // Atomic, after the folder is made; an existing file that does not decode fully is first
    // renamed to "<path>.unreadable-<UTC time>". Returns the error, or none; on an error the
    // file is as it was.
    std::optional<QString> save(const QString& path) const;

    // $XDG_DATA_HOME/com.qorvel72.dockhaven/drive-rules.json; "" without a data folder.
    static QString standardPath();

    friend bool operator==(const RuleBook&, const RuleBook&) = default;
};
