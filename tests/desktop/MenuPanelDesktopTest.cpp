#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Panel/MenuPanel.h"
#include "DockhavenApp/Panel/PanelHost.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/app/RecordingWindowOpener.h"
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/processes/HoldingChild.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// udisks2 answers slowly while other tests keep it busy.
constexpr std::chrono::milliseconds patience{90000};

std::unique_ptr<LoopDrive> makeDrive(const QString& label) {
    QString error;
    LoopDrive::Options options;
    options.labels = {label};
    // udisks2 picks a free loop device and can lose it to a setup running in parallel.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (auto drive = LoopDrive::create(options, &error)) {
            return drive;
        }
        if (!error.contains(QLatin1String("LoopSetup"))) {
            break;
        }
    }
    ADD_FAILURE() << error.toStdString();
    return nullptr;
}

// Every text the panel shows now, in labels and in accessible names.
QStringList shownTexts(QWidget* panel) {
    QStringList texts;
    for (QWidget* widget : panel->findChildren<QWidget*>()) {
        if (!widget->isVisible()) {
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts.append(label->text());
        }
        texts.append(widget->accessibleName());
    }
    return texts;
}

bool showsText(QWidget* panel, const QString& part) {
    const QStringList texts = shownTexts(panel);
    return std::any_of(texts.cbegin(), texts.cend(), [&](const QString& text) { return text.contains(part); });
}

} // namespace

TEST(MenuPanelDesktop, theHostOpensInsideTheScreenAtTheAnchorAndClosesWhenAnotherWindowTakesTheFocus) {
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::sharedMissing());
    auto* content = new QLabel(QStringLiteral("panel"));
    content->setFixedSize(menuPanelWidth, 300);
    PanelHost host(content);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // An anchor at the top right corner, as a tray there gives.
    host.showAt(QRect(available.right() - 10, available.top(), 24, 24));
    ASSERT_TRUE(VirtualDesktop::waitUntil([&] { return host.isActiveWindow(); }));
    EXPECT_TRUE(available.contains(host.frameGeometry())) << host.frameGeometry().x() << "," << host.frameGeometry().y();

    QLabel other(QStringLiteral("another window"));
    other.show();
    other.activateWindow();
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !host.isVisible(); }));
}
