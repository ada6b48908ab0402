#pragma once

#include "DockhavenApp/Views/PageServices.h"
#include "tests/DockhavenApp/Model/ModelHarness.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

// Answers each alert by pressing the button of the next index in `answers`, recording it.
class AnsweringPresenter final : public AlertPresenter {
public:
    std::deque<int> answers;
    QList<AlertDescription> asked;
    // What happens while the question is open (its modal loop runs the app meanwhile).
    std::function<void()> whileAsking;
    AlertAnswer present(const AlertDescription& look, QWidget*) override {
        asked.append(look);
        if (whileAsking) {
            whileAsking();
        }
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected alert: " << look.message.toStdString();
            return {};
        }
        const int button = answers.front();
        answers.pop_front();
        return {button, {}};
    }
};

// Gives the next choice (none: the user cancelled).
class ScriptedChooser final : public FileChooser {
public:
    std::deque<std::optional<QList<QUrl>>> choices;
    QStringList prompts;
    std::optional<QList<QUrl>> choose(QWidget*, const QString& prompt, const QString& message) override {
        prompts.append(prompt + QStringLiteral(" | ") + message);
        if (choices.empty()) {
            return std::nullopt;
        }
        auto choice = choices.front();
        choices.pop_front();
        return choice;
    }
};

// Records what the desktop was asked to show (the harness's own login-item fake stands in the
// way of the desktop fakes' header).
class RecordingDesktop final : public Platform::DesktopActions {
public:
    QStringList asked;
    bool openFolder(const QString& path) override { return record("folder " + path); }
    bool openLink(const QUrl& url) override { return record("link " + url.toString()); }
    bool openApp(const QString& path) override { return record("app " + path); }
    bool revealFile(const QString& path) override { return record("reveal " + path); }

private:
    bool record(const QString& line) {
        asked.append(line);
        return true;
    }
};

// The pages' services over fakes and the harness's workers.
struct PageFakes {
    std::shared_ptr<AnsweringPresenter> alerts = std::make_shared<AnsweringPresenter>();
    std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    QSet<std::int32_t> askable;
    QList<std::int32_t> shown;

    PageServices services(const std::shared_ptr<ModelWorkers>& workers) {
        PageServices s;
        s.alerts = alerts;
        s.chooser = chooser;
        s.workers = workers;
        s.desktop = desktop;
        s.canAsk = [this](const Holder& holder) { return askable.contains(holder.pid); };
        s.showApp = [this](const Holder& holder) { shown.append(holder.pid); };
        s.currentUID = ModelHarness::me;
        return s;
    }
};

// The first child of `root` of that type whose accessible name is `name`.
template <class T>
T* named(QWidget* root, const QString& name) {
    for (T* child : root->findChildren<T*>()) {
        if (child->accessibleName() == name) {
            return child;
        }
    }
    return nullptr;
}
