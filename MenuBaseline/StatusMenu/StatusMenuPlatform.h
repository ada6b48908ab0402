#pragma once

#include <QMenuBar>
#include <QPointer>
#include <QString>

#include <QMessageBox>

// What the status item menu asks of the desktop when the app gave no callback of its own.
// Main thread.
class StatusMenuPlatform {
public:
    virtual ~StatusMenuPlatform() = default;
    // Brings the app's window to the front (a plain request; the window manager may refuse).
    virtual void activateApplication() = 0;
    // The standard About box of the app, brought to the front.
    virtual void showStandardAboutPanel(const QString& appName) = 0;
    // Ends the application.
    virtual void terminate() = 0;
    // The application's menu bar, whose first menu may hold a Ctrl+, Settings item; none on a
    // desktop without an application menu.
    virtual QMenuBar* mainMenuBar() const = 0;
};

// The Linux fill: the last active window, a plain-text QMessageBox, QCoreApplication::quit(). There
// is no application menu bar, so the standard Settings item is never found.
class DesktopStatusMenuPlatform final : public StatusMenuPlatform {
public:
    ~DesktopStatusMenuPlatform() override;
    void activateApplication() override;
    void showStandardAboutPanel(const QString& appName) override;
    void terminate() override;
    QMenuBar* mainMenuBar() const override { return nullptr; }

    // The box shown by showStandardAboutPanel, while it is open.
    QMessageBox* aboutBox() const { return m_about; }

private:
    QPointer<QMessageBox> m_about;
};
