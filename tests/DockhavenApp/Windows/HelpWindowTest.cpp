/*
 * Holds the help text and its window to fixed wording, links and layout. The content tests read
 * the sections and the two links as plain data, the sections first in English and then with
 * Spanish installed. The view test builds the window, takes its headings back through the
 * accessibility interface and compares them with the same section list, so the two can't drift
 * apart. The button clicks land in a fake desktop, which records the links they ask for.
 */
#include "DockhavenApp/Windows/HelpWindow.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/desktop/FakeDesktop.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Takes the first button whose accessible name matches exactly, or null. A renamed button is no
// longer found, so the names in the click lines must change with it.
QAbstractButton* button(QWidget* view, const QString& name) {
    for (QAbstractButton* b : view->findChildren<QAbstractButton*>()) {
        if (b->accessibleName() == name) {
            return b;
        }
    }
    return nullptr;
}

} // namespace

TEST(HelpContent, tenSectionsInTheLinuxVoiceWithNoMacPartNamed) {
    // Read before Spanish is installed: this English list is what the translated one is compared
    // with further down.
    const QList<HelpContent::Section> sections = HelpContent::sections(Platform::FileManager::nemo);
    ASSERT_EQ(sections.size(), 10);
    EXPECT_EQ(sections[0].title, QStringLiteral("How Dockhaven finds what’s using a drive"));
    EXPECT_EQ(sections[1].title, QStringLiteral("What it can’t see"));
    EXPECT_EQ(sections[5].title, QStringLiteral("Force Eject"));
    EXPECT_EQ(sections[8].body, QStringLiteral("They’re hidden at first. Turn them on in Settings › General."));
    EXPECT_TRUE(sections[7].body.contains(QStringLiteral("Ctrl+Alt+Super+E")));
    for (const HelpContent::Section& section : sections) {
        for (const char* mac : {"macOS", "Finder", "this Mac", "System Settings", "⌃⌥⌘E", "Shortcuts app",
                                "Services ›", "Spotlight", "fseventsd", "._ files"}) {
            EXPECT_FALSE(section.body.contains(QString::fromUtf8(mac))) << section.title.toStdString() << ": " << mac;
        }
    }
    SpanishWords spanish;
    ASSERT_TRUE(spanish.isInstalled());
    const QList<HelpContent::Section> translated = HelpContent::sections(Platform::FileManager::nemo);
    // A body left untranslated would equal its English counterpart at the same index, which is
    // then printed.
    for (int i = 0; i < translated.size(); ++i) {
        EXPECT_NE(translated[i].body, sections[i].body) << i;
    }
    EXPECT_EQ(translated[9].title, QStringLiteral("Privacidad"));
}

TEST(HelpContent, theSupportMailCarriesTheSubjectAndTheProductPageIsHttps) {
    const QUrl mail = HelpContent::supportMail();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(mail.path().contains(QLatin1Char('@')));
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(QStringLiteral("subject")), QStringLiteral("Dockhaven"));
    EXPECT_TRUE(mail.toString().endsWith(QStringLiteral("?subject=Dockhaven")));
    EXPECT_TRUE(HelpContent::productPage().isValid());
    EXPECT_EQ(HelpContent::productPage().scheme(), QStringLiteral("https"));
}

TEST(HelpView, titlesAreHeadingsBodiesWrapAndTheButtonsOpenTheirLinks) {
    FakeDesktopActions desktop;
    std::unique_ptr<QWidget> window(makeHelpWindow(desktop));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Dockhaven Help"));
    EXPECT_EQ(window->size(), QSize(640, 620));
    // The opening size is checked first, because this shrinks the window until the text can't fit,
    // which the scroll check needs.
    window->resize(320, 300);
    window->show();
    QStringList headings;
    // The role splits the labels in two. Headings are gathered in child order, so a swapped or
    // missing section fails the comparison below; the rest must wrap, as there is no sideways
    // scrolling to reach a long line.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(accessible, nullptr);
        if (accessible->role() == QAccessible::Heading) {
            headings.append(accessible->text(QAccessible::Name));
        } else {
            EXPECT_TRUE(label->wordWrap());
        }
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    QStringList titles;
    for (const HelpContent::Section& section : HelpContent::sections(Platform::FileManager::nemo)) {
        titles.append(section.title);
    }
    EXPECT_EQ(headings, titles);
    // A window smaller than the text scrolls vertically and never sideways.
    auto* scroll = window->findChild<QScrollArea*>();
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    button(window.get(), QStringLiteral("Email Support"))->click();
    button(window.get(), QStringLiteral("Dockhaven on the Web"))->click();
    EXPECT_EQ(desktop.openedLinks, (QList<QUrl>{HelpContent::supportMail(), HelpContent::productPage()}));
}
