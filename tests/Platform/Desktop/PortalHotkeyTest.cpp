#include "Platform/Desktop/PortalHotkey.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/bus/PortalStandIn.h"
#include "tests/support/bus/PrivateSessionBus.h"

#include <QDBusObjectPath>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using Platform::PortalHotkey;
using Registration = Platform::HotkeyRegistering::Registration;

namespace {

// A private session bus, the app's own connection to it and the hot key on that connection,
// counting its presses and recording its outcomes.
class PortalHotkeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        bus = PrivateSessionBus::start(&error);
        ASSERT_TRUE(bus) << error.toStdString();
        hotkey = std::make_unique<PortalHotkey>(bus->connect(QStringLiteral("app")),
                                                QStringLiteral("org.dockhaven.Test"),
                                                QStringLiteral("Eject All"), [this] { ++presses; });
        hotkey->setOnOutcome([this](Registration outcome) { outcomes.push_back(outcome); });
    }

    void TearDown() override {
        hotkey.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
    }

    std::unique_ptr<PortalStandIn> startPortal(const QStringList& options = {}) {
        QString error;
        std::unique_ptr<PortalStandIn> portal = PortalStandIn::start(bus->address(), options, &error);
        EXPECT_TRUE(portal) << error.toStdString();
        return portal;
    }

    // Registers and waits for the portal's answer.
    std::optional<Registration> registerAndWait() {
        const std::size_t before = outcomes.size();
        EXPECT_EQ(hotkey->registerKey(), Registration::pending);
        if (!QTest::qWaitFor([&] { return outcomes.size() > before; }, 10000)) {
            return std::nullopt;
        }
        return outcomes.back();
    }

    void activate(const PortalStandIn& portal, const QString& session, const QString& id) {
        EXPECT_EQ(
            portal.control(QStringLiteral("Activate"), {QVariant::fromValue(QDBusObjectPath(session)), id}),
            QString());
    }

    static bool waitForCall(const PortalStandIn& portal, const QString& call) {
        return QTest::qWaitFor([&] { return portal.calls().contains(call); }, 10000);
    }

    std::unique_ptr<PrivateSessionBus> bus;
    std::unique_ptr<PortalHotkey> hotkey;
    int presses = 0;
    std::vector<Registration> outcomes;
};

} // namespace

// The shortcut is asked for as Ctrl+Alt+Super+E; the desktop may bind another key, and names it.
// Each activation of our session's shortcut runs the action once; another session's or another
// shortcut's activation runs nothing. Switching off closes the session.
TEST_F(PortalHotkeyTest, aBoundShortcutRunsOncePerActivationOfItsOwnAndClosesWhenSwitchedOff) {
    const auto portal = startPortal({QStringLiteral("--trigger"), QStringLiteral("Meta+Ctrl+Alt+E")});
    ASSERT_TRUE(portal);
    ASSERT_EQ(registerAndWait(), Registration::registered);
    EXPECT_TRUE(hotkey->isRegistered());
    EXPECT_EQ(hotkey->keyName(), QStringLiteral("Meta+Ctrl+Alt+E"));
    const QString session = portal->lastSession();
    ASSERT_FALSE(session.isEmpty());
    EXPECT_EQ(portal->calls(), QStringList({QStringLiteral("Register org.dockhaven.Test"),
                                            QStringLiteral("CreateSession ") + session,
                                            QStringLiteral("BindShortcuts ") + session +
                                                QStringLiteral(" eject-all Eject All CTRL+ALT+LOGO+e")}));

    activate(*portal, session, QStringLiteral("eject-all"));
    activate(*portal, session, QStringLiteral("eject-all"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses == 2; }, 10000));
    activate(*portal, session, QStringLiteral("something-else"));
    activate(*portal, QStringLiteral("/org/freedesktop/portal/desktop/session/1_999/another"),
             QStringLiteral("eject-all"));
    // The portal's signals arrive in order: once this one ran, the two above were heard.
    activate(*portal, session, QStringLiteral("eject-all"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses >= 3; }, 10000));
    EXPECT_EQ(presses, 3);

    // The user gives the shortcut another key in the desktop's settings.
    EXPECT_EQ(portal->control(QStringLiteral("ChangeTrigger"), {QVariant::fromValue(QDBusObjectPath(session)),
                                                                QStringLiteral("Ctrl+Shift+J")}),
              QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 10000));
    EXPECT_EQ(outcomes.back(), Registration::registered);
    EXPECT_EQ(hotkey->keyName(), QStringLiteral("Ctrl+Shift+J"));

    hotkey->unregisterKey();
    EXPECT_FALSE(hotkey->isRegistered());
    EXPECT_TRUE(waitForCall(*portal, QStringLiteral("Close ") + session));
    EXPECT_EQ(outcomes.size(), 2u);
}

// Where the portal cannot or will not give the shortcut, the outcome says which, nothing is
// registered, and no session is left open on the portal.
TEST_F(PortalHotkeyTest, aRefusedOrMissingShortcutIsReportedAndLeavesNoSession) {
    const struct {
        const char* what;
        std::optional<QStringList> portalOptions; // none: no portal on the bus
        Registration outcome;
    } cases[] = {
        {"the user declines", QStringList{QStringLiteral("--response"), QStringLiteral("1")},
         Registration::refused},
        {"the portal ends the request", QStringList{QStringLiteral("--response"), QStringLiteral("2")},
         Registration::refused},
        {"the portal binds nothing", QStringList{QStringLiteral("--bind-nothing")}, Registration::refused},
        {"a portal without global shortcuts", QStringList{QStringLiteral("--without-global-shortcuts")},
         Registration::notPossible},
        {"no portal", std::nullopt, Registration::notPossible},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PortalStandIn> portal;
        if (c.portalOptions) {
            portal = startPortal(*c.portalOptions);
            ASSERT_TRUE(portal);
        }
        EXPECT_EQ(registerAndWait(), c.outcome);
        EXPECT_FALSE(hotkey->isRegistered());
        EXPECT_EQ(hotkey->keyName(), QString());
        if (c.outcome == Registration::refused) {
            EXPECT_TRUE(waitForCall(*portal, QStringLiteral("Close ") + portal->lastSession()));
            activate(*portal, portal->lastSession(), QStringLiteral("eject-all"));
        }
        hotkey->unregisterKey();
    }
    EXPECT_EQ(presses, 0);
}

// Registering again leaves one session: the earlier one is closed and its activations run nothing.
TEST_F(PortalHotkeyTest, registeringAgainLeavesOneSession) {
    const auto portal = startPortal();
    ASSERT_TRUE(portal);
    ASSERT_EQ(registerAndWait(), Registration::registered);
    const QString first = portal->lastSession();
    ASSERT_EQ(registerAndWait(), Registration::registered);
    const QString second = portal->lastSession();
    EXPECT_NE(first, second);
    EXPECT_TRUE(portal->calls().contains(QStringLiteral("Close ") + first));
    activate(*portal, first, QStringLiteral("eject-all"));
    activate(*portal, second, QStringLiteral("eject-all"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses >= 1; }, 10000));
    EXPECT_EQ(presses, 1);
}

// Switched off after the portal was asked for a session but before it answered: the session it
// then creates is nobody's and is closed, and its answer changes nothing.
TEST_F(PortalHotkeyTest, aSessionCreatedAfterSwitchingOffIsClosed) {
    const auto portal = startPortal({QStringLiteral("--answer-after"), QStringLiteral("1500")});
    ASSERT_TRUE(portal);
    EXPECT_EQ(hotkey->registerKey(), Registration::pending);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal->lastSession().isEmpty(); }, 10000));
    hotkey->unregisterKey();
    EXPECT_TRUE(waitForCall(*portal, QStringLiteral("Close ") + portal->lastSession()));
    QTest::qWait(400);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_FALSE(hotkey->isRegistered());
    EXPECT_EQ(portal->calls().filter(QStringLiteral("BindShortcuts")), QStringList());
}

// The portal may end the session itself (the user revoked the app's shortcuts): the key is no
// longer registered, and the outcome says so.
TEST_F(PortalHotkeyTest, aSessionThePortalEndsIsReportedAsRefused) {
    const auto portal = startPortal();
    ASSERT_TRUE(portal);
    ASSERT_EQ(registerAndWait(), Registration::registered);
    const QString session = portal->lastSession();
    EXPECT_EQ(portal->control(QStringLiteral("EndSession"), {QVariant::fromValue(QDBusObjectPath(session))}),
              QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 10000));
    EXPECT_EQ(outcomes.back(), Registration::refused);
    EXPECT_FALSE(hotkey->isRegistered());
    activate(*portal, session, QStringLiteral("eject-all"));
    QTest::qWait(200);
    EXPECT_EQ(presses, 0);
}
