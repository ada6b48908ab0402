/*
 * Runs a drive card against a model built on this machine's own services while a child process
 * keeps a file open on a real loop drive. The model must first list the drive and go idle; only
 * then is the card built and a check asked for, which leads to the in-use display naming the
 * child. Once the child stops, clicking the retry button goes through the card to the model, whose
 * report must say ejected before the drive leaves the list.
 */
#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Views/DriveCard.h"
#include "DockhavenApp/Views/HolderRow.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/processes/HoldingChild.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// udisks2 answers slowly while other tests keep it busy.
constexpr int patienceMs = 90000;

// Finds a button by its accessible name, counting only those that would show if the card itself
// were shown. A button that exists but is hidden gives nullptr, just like a missing one.
QAbstractButton* control(const QWidget& card, const QString& name) {
    for (QAbstractButton* button : card.findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == name && button->isVisibleTo(&card)) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

// The drive card over this machine's model: a real loop drive held by a child process.
TEST(DriveCardSystem, NamesTheHolderAndEjectsOnceItLetsGo) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QTemporaryDir home;
    ScopedEnvironment environment;
    // Both folders are redirected before the defaults are written and the model is built, so paths
    // derived from these variables land in the temporary home.
    environment.set("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    environment.set("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    // A loop drive is a disk image, which the app lists only with this setting on; without it the
    // wait for the drive would time out.
    Platform::Defaults(Platform::Defaults::standardPath()).setValue(QStringLiteral("showDiskImages"), true);
    AppModel::Deps deps = AppModel::Deps::production();
    deps.rulesServices = {};
    AppModel model(true, std::move(deps));
    model.start();

    QString error;
    const std::unique_ptr<LoopDrive> loop = LoopDrive::create({.labels = {QStringLiteral("Card")}}, &error);
    ASSERT_TRUE(loop) << error.toStdString();
    auto child = HoldingChild::reading(loop->mountPath() + QStringLiteral("/notes.txt"), &error);
    ASSERT_TRUE(child) << error.toStdString();

    const auto listed = [&]() -> std::optional<Drive> {
        for (const Drive& drive : model.drives()) {
            if (drive.mountPaths().contains(loop->mountPath(0))) {
                return drive;
            }
        }
        return std::nullopt;
    };
    // A drive with no state yet counts as idle. That suits the wait before the card is made, but
    // the wait after the check must also require a state, or it could pass with nothing to show.
    const auto idle = [&](const QString& id) {
        const std::optional<DriveState> state = model.state(id);
        return !state || !state->busy;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed().has_value(); }, patienceMs));
    const Drive drive = *listed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(drive.id); }, patienceMs));

    CardServices services;
    services.model = &model;
    services.currentUID = ::getuid();
    DriveCard card(services, drive, false);
    card.show();
    model.check(drive);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(drive.id) && model.state(drive.id).has_value(); }, patienceMs));
    ASSERT_EQ(model.display(drive.id).which(), DriveDisplay::Case::inUse);
    // One turn of the event loop lets queued updates reach the card before its child widgets are
    // inspected.
    QTest::qWait(0);

    bool named = false;
    for (const HolderRow* row : card.findChildren<HolderRow*>()) {
        named = named || row->holder().pid == child->pid();
    }
    EXPECT_TRUE(named);
    EXPECT_EQ(card.accessibleName(), drive.displayName() + QStringLiteral(", In use"));
    EXPECT_NE(control(card, QStringLiteral("Quit and Eject")), nullptr);
    QAbstractButton* again = control(card, QStringLiteral("Try ejecting ") + drive.displayName() + QStringLiteral(" again"));
    ASSERT_NE(again, nullptr);

    child->stop();
    std::optional<DriveReport> report;
    // The report is kept as soon as a state carries one, so the verdict can still be read if the
    // state goes away with the drive. Connecting before the click means no change is missed.
    QObject::connect(&model, &AppModel::statesChanged, &model, [&] {
        if (const std::optional<DriveState> state = model.state(drive.id); state && state->report) {
            report = state->report;
        }
    });
    QTest::mouseClick(again, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return report.has_value(); }, patienceMs));
    EXPECT_EQ(report->verdict, DriveVerdict::ejected()) << QJsonDocument(report->verdict.toJson()).toJson().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listed().has_value(); }, patienceMs));
}
