#pragma once

#include "Platform/Desktop/FileManager.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

namespace Platform {
class DesktopActions;
}

// The help window's content: ten titled sections on how the app finds what uses a drive and
// what it can do, then two buttons that reach the maker.
namespace HelpContent {

struct Section {
    QString title;
    QString body;
    friend bool operator==(const Section&, const Section&) = default;
};

// The ten sections in order, for the current language; the file-manager hint for that one.
QList<Section> sections(Platform::FileManager fileManager);

// "mailto:" the support address with the subject "Dockhaven".
QUrl supportMail();
// The product's page on the maker's web site (https).
QUrl productPage();

inline constexpr int windowWidth = 640;
inline constexpr int windowHeight = 620;

} // namespace HelpContent

// The content of the window "help"; it reads nothing of the app model. Both buttons hand their
// link to the desktop, which opens the mail app or the browser.
class HelpView final : public QWidget {
    Q_OBJECT
public:
    explicit HelpView(Platform::DesktopActions& desktop, QWidget* parent = nullptr);

private:
    Platform::DesktopActions& desktop_;
};

// The window "help": a HelpView titled "Dockhaven Help", 640 by 620.
QWidget* makeHelpWindow(Platform::DesktopActions& desktop, QWidget* parent = nullptr);
