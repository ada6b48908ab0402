#include "DockhavenApp/Rules/RulesPage.h"

#include "tests/DockhavenApp/Model/ModelHarness.h"

#include <gtest/gtest.h>

#include <memory>

TEST(RulesPage, theMainWindowsPageIsMadeOverTheModelsRules) {
    ModelHarness::Harness harness;
    auto model = harness.model();
    std::unique_ptr<QWidget> page(RulesPage::forModel(*model, nullptr));
    auto* rules = qobject_cast<RulesPage*>(page.get());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->windowTitle(), QStringLiteral("Drive Rules"));
}
