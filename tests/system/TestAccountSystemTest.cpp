#include "tests/support/system/SystemFacilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

const QString udisksPolicy = QStringLiteral("/usr/share/polkit-1/actions/org.freedesktop.UDisks2.policy");

struct PolicyAction {
    QString id;
    QString allowActive;
};

std::vector<PolicyAction> actionsOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    std::vector<PolicyAction> actions;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QLatin1String("action")) {
            actions.push_back({xml.attributes().value(QLatin1String("id")).toString(), {}});
        } else if (xml.name() == QLatin1String("allow_active") && !actions.empty()) {
            actions.back().allowActive = xml.readElementText().trimmed();
        }
    }
    return actions;
}

// Whether polkit lets this process take the action without asking.
bool granted(const QString& action) {
    QProcess check;
    check.start(QStringLiteral("pkcheck"), {QStringLiteral("--action-id"), action, QStringLiteral("--process"),
                                            QString::number(QCoreApplication::applicationPid())});
    return check.waitForFinished(30000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}

} // namespace

// The account the system tests run as may do with udisks2 exactly what an active local desktop
// session may do without asking: every action of udisks2's policy whose allow_active is "yes",
// and none of the others (mounting system drives, unmounting other users' drives, ...).
TEST(TestAccount, isGrantedExactlyTheUdisksActionsOfAnActiveSession) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::testAccountMissing());
    const std::vector<PolicyAction> actions = actionsOf(udisksPolicy);
    ASSERT_GT(actions.size(), 10u) << udisksPolicy.toStdString();
    int grantedCount = 0;
    for (const PolicyAction& action : actions) {
        const bool expected = action.allowActive == QLatin1String("yes");
        EXPECT_EQ(granted(action.id), expected) << action.id.toStdString() << " (allow_active "
                                                << action.allowActive.toStdString() << ")";
        grantedCount += expected ? 1 : 0;
    }
    EXPECT_GT(grantedCount, 0);
    // Nothing outside udisks2.
    EXPECT_FALSE(granted(QStringLiteral("org.freedesktop.login1.reboot")));
}
