/*
 * Builds the page with RulesPage::forModel over an AppModel and checks that both work on one rules
 * controller: a drive from the saved book appears as a row with its editor, and the paused flag
 * travels from the switch to the book and back.
 */
#include "DockhavenApp/Rules/RulesPage.h"

#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/DockhavenApp/Rules/RuleFakes.h"
#include "tests/support/QtPrinters.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <memory>

// The main window's "rules" page shows the drives of the model's own rules controller, and its
// switch edits that controller's book.
TEST(RulesPage, theMainWindowsPageIsMadeOverTheModelsRules) {
    ModelHarness::Harness harness;
    AppModel::Deps deps = harness.deps();
    deps.rulesServices.rulesFile = harness.folder.filePath(QStringLiteral("drive-rules.json"));
    RuleBook book;
    book.volumes = {KnownVolume::seen(cardVolume(QStringLiteral("A"), QStringLiteral("Camera")), DriveRule{},
                                      QDateTime::fromSecsSinceEpoch(1797000000, Qt::UTC))};
    // The book has to be on disk before the model is made, and the path is read from deps here
    // because the next line moves deps away.
    ASSERT_EQ(book.save(deps.rulesServices.rulesFile), std::nullopt);
    AppModel model(true, std::move(deps));

    std::unique_ptr<QWidget> page(RulesPage::forModel(model, nullptr));
    auto* rules = qobject_cast<RulesPage*>(page.get());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->windowTitle(), QStringLiteral("Drive Rules"));
    ASSERT_EQ(rules->rows().size(), 1);
    EXPECT_EQ(rules->rows().first()->look().name, QStringLiteral("Camera"));
    ASSERT_NE(rules->editor(), nullptr);
    EXPECT_EQ(rules->editor()->volumeId(), QStringLiteral("A"));

    ASSERT_TRUE(rules->rulesSwitch()->isChecked());
    rules->rulesSwitch()->click();
    EXPECT_TRUE(model.rules()->book().paused);
    // The other direction: a change made on the controller reaches the existing switch without a
    // click.
    model.rules()->setPaused(false);
    EXPECT_TRUE(rules->rulesSwitch()->isChecked());
}
