/*
 * Carries out the desktop side of the status item menu: bringing the app forward, showing its
 * About box and quitting. One About box is built on request and reused while it lives. Closing it
 * deletes it and clears the guarded pointer, so a later request builds a new one.
 */
#include "MenuBaseline/StatusMenu/StatusMenuPlatform.h"

#include "MenuBaseline/Commands/AppWindows.h"
#include "MenuBaseline/Texts/MacMenuBaseline.h"

#include <QApplication>
#include <QMessageBox>

DesktopStatusMenuPlatform::~DesktopStatusMenuPlatform() {
    // The box has no parent to delete it; deleting a null pointer does nothing.
    delete m_about.data();
}

void DesktopStatusMenuPlatform::activateApplication() {
    MacMenuBaseline::activateApplication();
}

void DesktopStatusMenuPlatform::showStandardAboutPanel(const QString& appName) {
    if (m_about == nullptr) {
        auto* box = new QMessageBox();
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setIcon(QMessageBox::NoIcon);
        box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
        box->setTextFormat(Qt::PlainText);
        box->setStandardButtons(QMessageBox::Ok);
        box->setModal(false);
        m_about = box;
    }
    const QString title =
        MacMenuBaseline::text(QStringLiteral("About %@"), MacMenuBaseline::uiLanguage(), {appName});
    // Set on every call, so a reused box takes the name given now.
    m_about->setWindowTitle(title);
    m_about->setText(appName);
    m_about->setInformativeText(QCoreApplication::applicationVersion());
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void DesktopStatusMenuPlatform::terminate() {
    QCoreApplication::quit();
}
