#include "DockhavenApp/Panel/PanelCards.h"

#include <QLabel>

QWidget* makePanelCard(const CardServices& services, const Drive& drive, bool compact, QWidget* parent) {
    (void)services;
    (void)compact;
    auto* card = new QLabel(drive.displayName(), parent);
    card->setTextFormat(Qt::PlainText);
    card->setAccessibleName(drive.displayName());
    return card;
}
