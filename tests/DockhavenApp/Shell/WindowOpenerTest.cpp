/*
 * Follows a window identifier from its layout to an open window and on to the frame that outlives
 * the run. The identifier picks title, size and style; the first open builds the window around a
 * factory's widget or a placeholder label, and later opens show that same window. Nothing opens
 * until a model is set, so setModel comes before open. Closing stores the frame in the defaults,
 * where an opener in the next run finds it.
 */
#include "DockhavenApp/Shell/WindowOpener.h"

#include "DockhavenApp/Words/Localized.h"
#include "Platform/Defaults/Defaults.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QObject>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(WindowLayoutTest, EachIdentifierGetsItsTitleSizeAndStyle) {
    struct Case {
        const char* id;
        WindowLayout english;
        const char* spanishTitle;
    };
    // The flag after the size is false for settings and welcome, whose windows can't be resized.
    // Of the four layouts only main has a minimum size.
    const QList<Case> cases{
        {"main", {"main", "Dockhaven", QSize(920, 640), true, QSize(760, 520)}, "Dockhaven"},
        {"settings", {"settings", "Dockhaven Settings", QSize(580, 480), false, {}}, "Ajustes de Dockhaven"},
        {"welcome", {"welcome", "Welcome to Dockhaven", QSize(600, 560), false, {}},
         "Te damos la bienvenida a Dockhaven"},
        {"help", {"help", "Dockhaven Help", QSize(640, 620), true, {}}, "Ayuda de Dockhaven"},
        // Any other identifier, also another spelling of a known one, is a main-style window.
        {"Main", {"main", "Dockhaven", QSize(920, 640), true, QSize(760, 520)}, "Dockhaven"},
        {"Settings", {"main", "Dockhaven", QSize(920, 640), true, QSize(760, 520)}, "Dockhaven"},
        {"", {"main", "Dockhaven", QSize(920, 640), true, QSize(760, 520)}, "Dockhaven"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowLayout(QString::fromUtf8(c.id)), c.english) << c.id;
    }
    // windowLayout isn't handed the catalogue, so the object takes effect by existing. The English
    // loop therefore has to run before it is made.
    const Localized::Catalogue spanish{QLocale(QStringLiteral("es_ES"))};
    for (const Case& c : cases) {
        EXPECT_EQ(windowLayout(QString::fromUtf8(c.id)).title, QString::fromUtf8(c.spanishTitle)) << c.id;
    }
}

class WindowOpenerTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Uses the path of folder, which must stay declared above it.
    Platform::Defaults defaults{folder.filePath(QStringLiteral("defaults.conf"))};
    QObject model;
};

TEST_F(WindowOpenerTest, NothingOpensBeforeTheModelIsSet) {
    WindowOpener opener(&defaults);
    // A request without a model is ignored, and no window is made for it.
    opener.open(QStringLiteral("main"));
    EXPECT_EQ(opener.window(QStringLiteral("main")), nullptr);
}

TEST_F(WindowOpenerTest, OneWindowPerIdentifierKeptWhenClosedAndShownAgain) {
    WindowOpener opener(&defaults);
    opener.setModel(&model);
    // Counts the factory's calls, which tells a window shown again from one that was rebuilt.
    int made = 0;
    opener.setFactory(QStringLiteral("settings"), [&made](const QString&) -> QWidget* {
        ++made;
        return new QLabel(QStringLiteral("settings content"));
    });

    opener.open(QStringLiteral("settings"));
    QWidget* settings = opener.window(QStringLiteral("settings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("Dockhaven Settings"));
    EXPECT_EQ(settings->size(), QSize(580, 480));
    // Equal minimum and maximum sizes are how Qt fixes the size of a window.
    EXPECT_EQ(settings->minimumSize(), settings->maximumSize()) << "the settings window keeps its size";
    // The factory returns a bare pointer; finding its label below the window shows that the window
    // has become the parent and so the owner.
    ASSERT_NE(settings->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(settings->findChild<QLabel*>()->text(), QStringLiteral("settings content"));

    opener.open(QStringLiteral("settings"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(opener.window(QStringLiteral("settings")), settings);

    // Closing may only hide the window. If it deleted it, the settings pointer used below would
    // dangle and the content would have to be made again.
    settings->close();
    EXPECT_FALSE(settings->isVisible());
    opener.open(QStringLiteral("settings"));
    EXPECT_EQ(opener.window(QStringLiteral("settings")), settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(made, 1);
}

TEST_F(WindowOpenerTest, OtherIdentifiersGetMainStyleWindowsOfTheirOwnAndKindsWithoutContentAPlaceholder) {
    WindowOpener opener(&defaults);
    opener.setModel(&model);
    QStringList madeFor;
    // The factory is registered for the main kind but also serves other identifiers of that style.
    // It receives the identifier that was asked for, so it can tell them apart.
    opener.setFactory(QStringLiteral("main"), [&madeFor](const QString& windowId) -> QWidget* {
        madeFor.append(windowId);
        return new QWidget;
    });
    opener.open(QStringLiteral("main"));
    opener.open(QStringLiteral("Main"));
    EXPECT_EQ(madeFor, (QStringList{QStringLiteral("main"), QStringLiteral("Main")}));
    ASSERT_NE(opener.window(QStringLiteral("Main")), nullptr);
    // Layouts are shared but windows are not: each spelling keeps a window of its own.
    EXPECT_NE(opener.window(QStringLiteral("Main")), opener.window(QStringLiteral("main")));
    EXPECT_EQ(opener.window(QStringLiteral("Main"))->minimumSize(), QSize(760, 520));
    EXPECT_EQ(opener.window(QStringLiteral("Main"))->size(), QSize(920, 640));

    opener.open(QStringLiteral("help"));
    const auto* label = opener.window(QStringLiteral("help"))->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // With no factory set for help, the content is a label that shows the identifier itself, as
    // plain text.
    EXPECT_EQ(label->text(), QStringLiteral("help"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(WindowOpenerTest, TheFrameIsKeptUnderTheWindowsNameAndComesBackInTheNextRun) {
    const QRect frame(40, 50, 800, 600);
    {
        // The inner block destroys this opener before the next one is made, which stands for the
        // end of a run. Only the defaults carry over.
        WindowOpener opener(&defaults);
        opener.setModel(&model);
        opener.open(QStringLiteral("main"));
        QWidget* window = opener.window(QStringLiteral("main"));
        window->setGeometry(frame);
        window->close();
        EXPECT_TRUE(defaults.stringValue(QStringLiteral("Dockhaven.main")).has_value());
        // The key is "Dockhaven." followed by the window's name, and a window that was never
        // opened leaves no entry.
        EXPECT_FALSE(defaults.contains(QStringLiteral("Dockhaven.help")));
    }
    WindowOpener next(&defaults);
    next.setModel(&model);
    next.open(QStringLiteral("main"));
    // Only the size is compared, because a window system may choose the position itself.
    EXPECT_EQ(next.window(QStringLiteral("main"))->geometry().size(), frame.size());

    // A fixed-size window keeps its size whatever frame was saved for it.
    Platform::Defaults other{folder.filePath(QStringLiteral("other.conf"))};
    // Gives welcome the 800 by 600 frame saved for main; it must still open at its own 600 by 560.
    other.setValue(QStringLiteral("Dockhaven.welcome"), defaults.stringValue(QStringLiteral("Dockhaven.main")).value());
    WindowOpener third(&other);
    third.setModel(&model);
    third.open(QStringLiteral("welcome"));
    EXPECT_EQ(third.window(QStringLiteral("welcome"))->size(), QSize(600, 560));
}

TEST_F(WindowOpenerTest, ASavedFrameThatIsNotOneIsIgnored) {
    // Text that can't be read as a frame must not stop the window from opening: it falls back to
    // the layout's 920 by 640.
    defaults.setValue(QStringLiteral("Dockhaven.main"), QStringLiteral("not a frame"));
    WindowOpener opener(&defaults);
    opener.setModel(&model);
    opener.open(QStringLiteral("main"));
    EXPECT_EQ(opener.window(QStringLiteral("main"))->size(), QSize(920, 640));
}

} // namespace
