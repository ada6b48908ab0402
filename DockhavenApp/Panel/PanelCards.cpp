#include "DockhavenApp/Panel/PanelCards.h"

#include <QLabel>

QWidget* makePanelCard(AppModel& model, const Drive& drive, bool compact, QWidget* parent) {
    (void)model;
    (void)compact;
    auto* card = new QLabel(drive.displayName(), parent);
    card->setTextFormat(Qt::PlainText);
    card->setAccessibleName(drive.displayName());
    return card;
}
