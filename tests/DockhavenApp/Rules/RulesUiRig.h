/*
 * Supplies the fakes and temporary files with which tests of the drive rules' user interface run a
 * real DriveRulesController. The rig's constructor fills one Services value with the fakes and the
 * paths under its temporary folder, and make() builds a controller from it. A test then acts
 * through the fakes and checks the outcome in savedRule(), which reads the rule book from disk, or
 * in the questions the choosers recorded.
 */
#pragma once

#include "DockhavenApp/Rules/DriveRulesController.h"
#include "DockhavenApp/Rules/RuleChoosers.h"
#include "tests/DockhavenApp/Rules/RuleFakes.h"
#include "tests/support/clock/SteppedClock.h"
#include "tests/support/desktop/FakeDesktop.h"
#include "tests/support/rules/FakeVolumeEventSource.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The rule editor's dialogs, answering what the test set and recording what they were asked.
class FakeRuleChoosers final : public RuleChoosers {
public:
    // While unset, the chooser answers std::nullopt; a test sets a path to stand for a choice
    // made.
    std::optional<QString> folder;
    std::optional<QString> app;
    bool forget = false;
    QStringList asked;

    std::optional<QString> chooseFolder(QWidget*, const QString& prompt, const QString& message) override {
        asked.append(prompt + QLatin1Char('|') + message);
        return folder;
    }
    std::optional<QString> chooseApp(QWidget*, const QString& prompt, const QString& message) override {
        asked.append(prompt + QLatin1Char('|') + message);
        return app;
    }
    bool confirmForget(QWidget*, const QString& title, const QString& message, const QString& cancelTitle,
                       const QString& forgetTitle) override {
        asked.append(title + QLatin1Char('|') + message + QLatin1Char('|') + cancelTitle + QLatin1Char('|') + forgetTitle);
        return forget;
    }
};

// A live controller over fakes, its rule book and ledgers in a temporary folder.
struct RulesUiRig {
    // Declared first, so it is destroyed last and the folder outlives the members that use paths
    // in it.
    QTemporaryDir home;
    std::shared_ptr<FakeVolumeEventSource> source = std::make_shared<FakeVolumeEventSource>();
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    std::shared_ptr<FakeDesktopActions> desktop = std::make_shared<FakeDesktopActions>();
    std::shared_ptr<FakeRuleChoosers> choosers = std::make_shared<FakeRuleChoosers>();
    FakeRuleEjecting ejecting;
    DriveRulesController::Services services;

    RulesUiRig() {
        // The lambda holds this, and make() hands out the address of ejecting, so the rig must
        // stay in place and outlive its controllers.
        services.makeWatcher = [this] { return source; };
        services.rulesFile = home.path() + QStringLiteral("/data/drive-rules.json");
        services.ledgerFolder = home.path() + QStringLiteral("/data/copied");
        services.clock = clock;
        services.desktop = desktop;
        services.runShortcut = [](const QString&, const QString&) { return true; };
    }

    std::unique_ptr<DriveRulesController> make() {
        auto controller = std::make_unique<DriveRulesController>(true, services);
        controller->model = &ejecting;
        return controller;
    }

    // The rule of the volume as drive-rules.json holds it now.
    QJsonObject savedRule(const QString& id) const {
        // The file is opened afresh on each call, so the result follows the latest save. A file
        // that can't be opened, broken JSON and an unknown id each give an empty object; of
        // duplicate ids the first wins.
        QFile file(services.rulesFile);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QJsonArray volumes = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("volumes")).toArray();
        for (const QJsonValue& volume : volumes) {
            if (volume.toObject().value(QStringLiteral("id")).toString() == id) {
                return volume.toObject().value(QStringLiteral("rule")).toObject();
            }
        }
        return {};
    }
};

// The seen time is fixed, so what is built from it doesn't depend on the day of the run.
inline KnownVolume knownCard(const QString& id, const QString& name, const DriveRule& rule = DriveRule::blank(DriveRule::Mode::ask)) {
    return KnownVolume::seen(cardVolume(id, name), rule, QDateTime(QDate(2026, 12, 20), QTime(9, 41), Qt::LocalTime));
}
