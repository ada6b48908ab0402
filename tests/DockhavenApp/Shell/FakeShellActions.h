/*
 * Stands in for the shell's actions in tests of the code that calls them: each action becomes a
 * line of text in one shared list, so a test can compare both what was called and in what order.
 * Eject requests also leave their callback behind, and the two state queries answer from plain
 * fields.
 */
#pragma once

#include "DockhavenApp/Shell/ShellActions.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Records every call as a line ("ejectNamed Photos", "openWindow main") and keeps the callbacks
// so a test answers them when it wants.
class FakeShellActions final : public ShellActions {
public:
    // Both queries start out true, so a test clears a field only to try the state before the app
    // is ready.
    bool live = true;
    bool listed = true;
    QStringList calls;
    // Callbacks are added in call order and stay after use: ejectAllDone[1] belongs to the second
    // ejectAll().
    std::vector<std::function<void(const EjectAnswer&)>> ejectAllDone;
    std::vector<std::function<void(const std::optional<EjectAnswer>&)>> ejectNamedDone;

    bool isLive() const override { return live; }
    bool hasFirstListing() const override { return listed; }
    void refresh() override { calls.append(QStringLiteral("refresh")); }
    void ejectAll(bool announce, std::function<void(const EjectAnswer&)> done) override {
        calls.append(announce ? QStringLiteral("ejectAll announce") : QStringLiteral("ejectAll quiet"));
        ejectAllDone.push_back(std::move(done));
    }
    void ejectNamed(const QString& name,
                    std::function<void(const std::optional<EjectAnswer>&)> done) override {
        calls.append(QStringLiteral("ejectNamed ") + name);
        ejectNamedDone.push_back(std::move(done));
    }
    void checkNamed(const QString& name) override { calls.append(QStringLiteral("checkNamed ") + name); }
    void lookUp(const QList<QUrl>& files) override { calls.append(QStringLiteral("lookUp ") + join(files)); }
    void lookUpFromFileManager(const QList<QUrl>& files) override {
        calls.append(QStringLiteral("lookUpFromFileManager ") + join(files));
    }
    void openWindow(const QString& identifier) override { calls.append(QStringLiteral("openWindow ") + identifier); }
    void reopen() override { calls.append(QStringLiteral("reopen")); }

private:
    static QString join(const QList<QUrl>& files) {
        QStringList texts;
        for (const QUrl& url : files) {
            texts.append(url.toString());
        }
        return texts.join(u' ');
    }
};
