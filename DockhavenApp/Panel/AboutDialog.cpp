/*
 * Builds the About window from the application's own name, version and icon, and keeps at most one
 * such window through showAboutPanel. The constructor reads the QApplication values and the
 * translated texts once, so they must be set before the first call. showAboutPanel makes the
 * dialog without a parent and lets it delete itself on closing; the next call then builds a new
 * one with the values of that moment.
 */
#include "DockhavenApp/Panel/AboutDialog.h"

#include "DockhavenApp/Words/Localized.h"
#include "Platform/Desktop/Symbols.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("about"));
    const QString name = QCoreApplication::applicationName();
    setWindowTitle(Localized::format("About %@", {name}));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(24, 20, 24, 16);

    auto* icon = new QLabel(this);
    // The icon is null when the application was given none; the eject symbol in the highlight
    // colour stands in for it.
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull()) {
        icon->setPixmap(appIcon.pixmap(64, 64));
    } else {
        Platform::Symbols::show(icon, QStringLiteral("eject.circle.fill"), 64, palette().color(QPalette::Highlight));
    }
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);

    auto* title = new QLabel(name, this);
    title->setObjectName(QStringLiteral("aboutName"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignHCenter);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // Relative to the desktop's font, so a 10 point font gives a 13 point title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    layout->addWidget(title);

    const QString version = QCoreApplication::applicationVersion();
    auto* versionLabel = new QLabel(Localized::format("Version %@", {version}), this);
    versionLabel->setObjectName(QStringLiteral("aboutVersion"));
    versionLabel->setTextFormat(Qt::PlainText);
    versionLabel->setAlignment(Qt::AlignHCenter);
    // Without a version the label would read as a bare "Version", so it is hidden.
    versionLabel->setVisible(!version.isEmpty());
    layout->addWidget(versionLabel);

    auto* creditsLabel = new QLabel(credits(), this);
    creditsLabel->setObjectName(QStringLiteral("aboutCredits"));
    creditsLabel->setTextFormat(Qt::PlainText);
    creditsLabel->setWordWrap(true);
    creditsLabel->setAlignment(Qt::AlignHCenter);
    QFont small = creditsLabel->font();
    small.setPointSize(11);
    creditsLabel->setFont(small);
    QPalette secondary = creditsLabel->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    creditsLabel->setPalette(secondary);
    // A word-wrapped label can shrink to a very narrow column; this width keeps the credits to a
    // few lines.
    creditsLabel->setMinimumWidth(280);
    layout->addWidget(creditsLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box emits rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString AboutDialog::credits() {
    return Localized::text("Names what keeps a drive from ejecting. It sees your own apps and programs; the "
                           "system’s own services are explained and retried. Made by Brindlewicks.");
}

void showAboutPanel() {
    // QPointer turns null once the dialog is deleted, so a closed window is never reached through
    // it.
    static QPointer<AboutDialog> open;
    if (open == nullptr) {
        open = new AboutDialog;
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    // show does nothing for a window already visible; raise and activateWindow bring that one
    // forward.
    open->show();
    open->raise();
    open->activateWindow();
}
