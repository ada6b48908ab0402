#pragma once

#include "DockhavenKit/Rules/RuleStep.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What the user set up for one drive. Every switch is independent of the values it uses: a rule
// may keep a folder, endings, an app or a Shortcut name while their switches are off.
struct DriveRule {
    enum class Mode { ask, steps, nothing };

    Mode mode = Mode::ask;
    bool openInFinder = false;
    bool copyFiles = false;
    std::optional<QString> copyTo;
    // Normalised by `endings(...)`; empty means every file.
    QStringList copyEndings;
    bool openApp = false;
    std::optional<QString> appPath;
    bool runShortcut = false;
    QString shortcutName;
    bool ejectWhenDone = false;

    // The rule of a drive that has none yet: the mode and every other field at its default.
    static DriveRule blank(Mode mode);

    // In their fixed order: copy, openInFinder, openApp, shortcut, eject. Eject only follows
    // another step, so a rule that does nothing else never ejects.
    QList<RuleStep> steps() const;

    // The endings as the user typed them, split at ",", ";" and " ", trimmed, lowercased, leading
    // "." and "*" removed, empty pieces and repeats dropped, in order of first appearance.
    static QStringList endings(const QString& typed);

    // "copyTo" and "appPath" are left out when absent; every other key is written.
    QJsonObject toJson() const;
    // Tolerant: each key is read on its own, and a missing, null or wrongly typed one takes its
    // default. Fails only when the value is not an object.
    static std::optional<DriveRule> fromJson(const QJsonValue& value);

    friend bool operator==(const DriveRule&, const DriveRule&) = default;
};

inline constexpr std::array<DriveRule::Mode, 3> allDriveRuleModes = {DriveRule::Mode::ask, DriveRule::Mode::steps,
                                                                      DriveRule::Mode::nothing};

QString toString(DriveRule::Mode mode);
std::optional<DriveRule::Mode> driveRuleModeFromString(const QString& text);
