#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// One step of a drive rule. Cases in declaration order; the order in which a rule's steps run
// is `DriveRule::steps()`'s.
struct RuleStep {
    // Copy the drive's new files into the folder `to`; `endings` empty means every file.
    struct Copy {
        QString to;
        QStringList endings;
        friend bool operator==(const Copy&, const Copy&) = default;
    };
    struct OpenApp {
        QString path;
        friend bool operator==(const OpenApp&, const OpenApp&) = default;
    };
    // The Shortcut's name, trimmed.
    struct Shortcut {
        QString name;
        friend bool operator==(const Shortcut&, const Shortcut&) = default;
    };
    struct OpenInFinder {
        friend bool operator==(const OpenInFinder&, const OpenInFinder&) = default;
    };
    struct Eject {
        friend bool operator==(const Eject&, const Eject&) = default;
    };

    enum class Case { copy, openApp, shortcut, openInFinder, eject };

    std::variant<Copy, OpenApp, Shortcut, OpenInFinder, Eject> value;

    static RuleStep copy(QString to, QStringList endings) { return {Copy{std::move(to), std::move(endings)}}; }
    static RuleStep openApp(QString path) { return {OpenApp{std::move(path)}}; }
    static RuleStep shortcut(QString name) { return {Shortcut{std::move(name)}}; }
    static RuleStep openInFinder() { return {OpenInFinder{}}; }
    static RuleStep eject() { return {Eject{}}; }

    Case which() const { return static_cast<Case>(value.index()); }

    // For logs and test failures: "copy(to: /x, endings: [jpg])", "eject" and the like.
    QString describe() const;

    friend bool operator==(const RuleStep&, const RuleStep&) = default;
};

QString toString(RuleStep::Case stepCase);
std::optional<RuleStep::Case> ruleStepCaseFromString(const QString& text);
