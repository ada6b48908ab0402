#pragma once

#include <QDialog>

// The app's one About window: its icon, name and version, and the credits line. The menu
// panel's More menu and the status item's menu both open it.
class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // The credits for the current language.
    static QString credits();
};

// Opens the About window, or brings the open one to the front.
void showAboutPanel();
