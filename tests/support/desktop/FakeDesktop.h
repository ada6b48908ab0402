/*
 * Stands in for desktop actions, running applications and the login item with plain public fields
 * that a test sets before and reads after. Requests are appended to lists or counted, and the
 * preset answers are returned without touching the real desktop. The three fakes share no state.
 */
#pragma once

#include "Platform/Desktop/DesktopActions.h"
#include "Platform/Desktop/LoginItem.h"
#include "Platform/Desktop/RunningApps.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QUrl>

// Fakes of the desktop's seams for unit tests: each records what it was asked and answers what
// the test set.

class FakeDesktopActions : public Platform::DesktopActions {
public:
    bool openFolder(const QString& path) override {
        openedFolders.append(path);
        return answer;
    }
    bool openLink(const QUrl& url) override {
        openedLinks.append(url);
        return answer;
    }
    bool openApp(const QString& path) override {
        openedApps.append(path);
        return answer;
    }
    bool revealFile(const QString& path) override {
        revealedFiles.append(path);
        return answer;
    }

    // One answer serves the four calls above, and a call is recorded even when the answer is
    // false.
    bool answer = true;
    QStringList openedFolders;
    QList<QUrl> openedLinks;
    QStringList openedApps;
    QStringList revealedFiles;
};

// quit() and show() record the process id and leave `known` and `windowOrder` alone, so an app
// asked to quit is still reported until the test removes it.
class FakeRunningApps : public Platform::RunningApps {
public:
    // identity() answers from `known`, which a test fills before handing the fake out; apps()
    // gives the entries of `windowOrder` that are known.
    std::optional<Platform::RunningApp> identity(std::int32_t pid) const override {
        QMutexLocker lock(&m_mutex);
        // Counts misses as well as hits; it is mutable because this method is const.
        ++identityCalls;
        const auto found = known.constFind(pid);
        return found == known.constEnd() ? std::nullopt : std::optional<Platform::RunningApp>(*found);
    }
    QList<Platform::RunningApp> apps() override {
        QList<Platform::RunningApp> out;
        for (const std::int32_t pid : windowOrder) {
            if (known.contains(pid)) {
                out.append(known.value(pid));
            }
        }
        return out;
    }
    bool quit(const Platform::RunningApp& app) override {
        quitAsked.append(app.pid);
        return quitAnswer;
    }
    bool show(const Platform::RunningApp& app) override {
        shown.append(app.pid);
        return true;
    }
    bool canAskApps() const override { return canAsk; }

    // Without a window the app is found by identity() but absent from apps(). Adding the same
    // process id twice replaces the entry in `known` but appends to `windowOrder` again, so apps()
    // then lists it twice.
    void add(const Platform::RunningApp& app, bool withWindow = true) {
        known.insert(app.pid, app);
        if (withWindow) {
            windowOrder.append(app.pid);
        }
    }

    QHash<std::int32_t, Platform::RunningApp> known;
    QList<std::int32_t> windowOrder;
    bool quitAnswer = true;
    bool canAsk = true;
    QList<std::int32_t> quitAsked;
    QList<std::int32_t> shown;
    mutable int identityCalls = 0;

private:
    mutable QMutex m_mutex;
};

// A failed call still raises its counter, and `enabled` can be preset to begin with the login item
// on.
class FakeLoginItem : public Platform::LoginItem {
public:
    std::optional<QString> enable() override {
        ++enableCalls;
        if (failure) {
            return failure;
        }
        enabled = true;
        return std::nullopt;
    }
    std::optional<QString> disable() override {
        ++disableCalls;
        if (failure) {
            return failure;
        }
        enabled = false;
        return std::nullopt;
    }
    bool isEnabled() const override { return enabled; }

    bool enabled = false;
    // Set: enable and disable fail with this text and change nothing.
    std::optional<QString> failure;
    int enableCalls = 0;
    int disableCalls = 0;
};
