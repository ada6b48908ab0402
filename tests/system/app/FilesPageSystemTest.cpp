/*
 * Follows one held file through the Files page: a child process opens it, the page is given its
 * path, and the model's lookup must return a group containing the child's pid. The test then finds
 * that group's card, presses its stop button and waits for a fresh lookup without the child. Model
 * and page share the lookup result, so each step waits until the model is no longer busy before
 * reading it.
 */
#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Views/GroupCard.h"
#include "DockhavenApp/Windows/FilesPage.h"
#include "DockhavenApp/Words/Localized.h"
#include "tests/DockhavenApp/Windows/PageFakes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/processes/HoldingChild.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Scans of the whole process table take a while on a busy machine.
constexpr int patienceMs = 60000;

} // namespace

// A program of the user's holds a file; the Files page, given the file, shows the program's group
// with its hold; Stop (after its question) ends it, and the page then reports the file unused.
TEST(FilesPageSystem, showsTheProgramHoldingAFileAndStopEndsIt) {
    QTemporaryDir home;
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    environment.set("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    AppModel::Deps deps = AppModel::Deps::production();
    deps.rulesServices = {};
    AppModel model(true, std::move(deps));

    const QString path = home.filePath("held.txt");
    QString error;
    HoldingChild::Options options;
    options.steps = {{HoldingChild::Step::Kind::openForReading, path}};
    options.commandName = "dockhaven-hold";
    std::unique_ptr<HoldingChild> child = HoldingChild::start(options, &error);
    ASSERT_TRUE(child) << error.toStdString();

    PageFakes fakes;
    PageServices services = fakes.services(std::make_shared<PoolWorkers>());
    services.currentUID = ::getuid();
    FilesPage page(model, services);
    ASSERT_TRUE(page.dropFiles({QUrl::fromLocalFile(path)}));
    QTRY_VERIFY_WITH_TIMEOUT(model.lookup() && !model.lookupBusy(), patienceMs);

    // Reads the model's current lookup on each call, so the same helper serves before and after
    // the stop. It dereferences the lookup without a check; callers must know one is present.
    const auto heldBy = [&]() -> std::optional<HolderGroup> {
        for (const HolderGroup& group : model.lookup()->groups) {
            if (group.pids().contains(child->pid())) {
                return group;
            }
        }
        return std::nullopt;
    };
    const std::optional<HolderGroup> group = heldBy();
    ASSERT_TRUE(group) << "the child's group is not in the result";
    GroupCard* card = nullptr;
    // Cards carry no pid here, so the match is by the title built from the group.
    for (GroupCard* candidate : page.findChildren<GroupCard*>()) {
        if (candidate->accessibleName() == GroupCardContents::title(*group)) {
            card = candidate;
        }
    }
    ASSERT_NE(card, nullptr);
    ASSERT_FALSE(card->shown().holds.isEmpty());
    EXPECT_EQ(card->shown().holds.first().tooltip, path.toHtmlEscaped());
    ASSERT_EQ(card->shown().release, GroupCardContent::Release::stop);

    QPushButton* stop = named<QPushButton>(card, card->shown().releaseTitle);
    ASSERT_NE(stop, nullptr);
    // The answer is set before the click, because the click is what brings up the question.
    fakes.alerts->answers = {1};
    stop->click();
    // The order matters: the lookup is tested for presence before heldBy reads it. Waiting for the
    // release and the lookup to finish keeps a half-updated result from ending the wait.
    QTRY_VERIFY_WITH_TIMEOUT(model.releasing().isEmpty() && !model.lookupBusy() && model.lookup() && !heldBy(),
                             patienceMs);
    EXPECT_TRUE(model.lookup()->isUnused()) << model.lookup()->groups.size();
    // The name comes from the copy of the group taken before the stop, as the new lookup no longer
    // holds that group.
    EXPECT_EQ(model.lookupNote(), Localized::format("%@ let go.", {group->name}));
    EXPECT_NE(page.findChild<QWidget*>("unusedCard"), nullptr);
}
