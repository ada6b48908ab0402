/*
 * Turns one drive's stored settings into an ordered list of steps, and converts those settings to
 * and from JSON. What is stored stays separate from what runs: toJson keeps values whose switches
 * are off, and steps() decides on each call which of them count. Typed file endings pass through
 * endings(), which gives the plain form that copyEndings holds. Reading falls back field by field,
 * so one bad value does not cost the rest of the rule.
 */
#include "DockhavenKit/Rules/DriveRule.h"

#include "DockhavenKit/Rules/JsonFields.h"
#include "DockhavenKit/Text/BlankTrim.h"

#include <QJsonArray>

QString toString(DriveRule::Mode mode) {
    switch (mode) {
    case DriveRule::Mode::ask: return QStringLiteral("ask");
    case DriveRule::Mode::steps: return QStringLiteral("steps");
    case DriveRule::Mode::nothing: return QStringLiteral("nothing");
    }
    return {};
}

std::optional<DriveRule::Mode> driveRuleModeFromString(const QString& text) {
    // Searching through toString keeps one spelling for both directions. The match is exact, so
    // "Ask" gives none. A mode left out of allDriveRuleModes could be written but not read back.
    for (const DriveRule::Mode mode : allDriveRuleModes) {
        if (toString(mode) == text) {
            return mode;
        }
    }
    return std::nullopt;
}

DriveRule DriveRule::blank(Mode mode) {
    DriveRule rule;
    rule.mode = mode;
    return rule;
}

QList<RuleStep> DriveRule::steps() const {
    QList<RuleStep> list;
    // The switch alone is not enough: an engaged but empty folder, which fromJson can produce,
    // yields no step.
    if (copyFiles && copyTo && !copyTo->isEmpty()) {
        list.append(RuleStep::copy(*copyTo, copyEndings));
    }
    if (openInFinder) {
        list.append(RuleStep::openInFinder());
    }
    if (openApp && appPath && !appPath->isEmpty()) {
        list.append(RuleStep::openApp(*appPath));
    }
    // A name of blanks counts as no name. Only the step gets the trimmed text; the field keeps
    // what was stored.
    const QString name = shortcutName.trimmed();
    if (runShortcut && !name.isEmpty()) {
        list.append(RuleStep::shortcut(name));
    }
    // Has to stay last, since it looks at whether any earlier block added a step.
    if (ejectWhenDone && !list.isEmpty()) {
        list.append(RuleStep::eject());
    }
    return list;
}

// For example, "*.JPG, .raw;jpg" gives the pieces "*.JPG", "", ".raw" and "jpg", and the result is
// "jpg", "raw".
QStringList DriveRule::endings(const QString& typed) {
    QStringList result;
    QString piece;
    const auto take = [&result](const QString& raw) {
        QString ending = BlankTrim::trimmed(raw, BlankTrim::isTabOrSpaceSeparator).toLower();
        qsizetype lead = 0;
        // Only the leading run goes, so "tar.gz" keeps its inner dot. "*.*" shrinks to nothing and
        // is dropped; typed alone it leaves an empty list, which stands for every file.
        while (lead < ending.size() && (ending.at(lead) == QLatin1Char('.') || ending.at(lead) == QLatin1Char('*'))) {
            ++lead;
        }
        ending.remove(0, lead);
        if (!ending.isEmpty() && !result.contains(ending)) {
            result.append(ending);
        }
    };
    for (const QChar character : typed) {
        if (character == QLatin1Char(',') || character == QLatin1Char(';') || character == QLatin1Char(' ')) {
            take(piece);
            piece.clear();
        } else {
            piece.append(character);
        }
    }
    // The last piece has no separator after it to trigger the call in the loop.
    take(piece);
    return result;
}

QJsonObject DriveRule::toJson() const {
    QJsonObject object{
        {QStringLiteral("mode"), ::toString(mode)},
        {QStringLiteral("openInFinder"), openInFinder},
        {QStringLiteral("copyFiles"), copyFiles},
        {QStringLiteral("copyEndings"), QJsonArray::fromStringList(copyEndings)},
        {QStringLiteral("openApp"), openApp},
        {QStringLiteral("runShortcut"), runShortcut},
        {QStringLiteral("shortcutName"), shortcutName},
        {QStringLiteral("ejectWhenDone"), ejectWhenDone},
    };
    if (copyTo) {
        object.insert(QStringLiteral("copyTo"), *copyTo);
    }
    if (appPath) {
        object.insert(QStringLiteral("appPath"), *appPath);
    }
    return object;
}

std::optional<DriveRule> DriveRule::fromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    DriveRule rule;
    if (const auto text = JsonFields::string(object, "mode")) {
        // An unknown mode text becomes ask, while the remaining fields are still read.
        rule.mode = driveRuleModeFromString(*text).value_or(Mode::ask);
    }
    rule.openInFinder = JsonFields::boolean(object, "openInFinder").value_or(false);
    rule.copyFiles = JsonFields::boolean(object, "copyFiles").value_or(false);
    rule.copyTo = JsonFields::string(object, "copyTo");
    rule.copyEndings = JsonFields::strings(object, "copyEndings").value_or(QStringList());
    rule.openApp = JsonFields::boolean(object, "openApp").value_or(false);
    rule.appPath = JsonFields::string(object, "appPath");
    rule.runShortcut = JsonFields::boolean(object, "runShortcut").value_or(false);
    rule.shortcutName = JsonFields::string(object, "shortcutName").value_or(QString());
    rule.ejectWhenDone = JsonFields::boolean(object, "ejectWhenDone").value_or(false);
    return rule;
}
