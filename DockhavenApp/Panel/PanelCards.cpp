/*
 * Builds the drive card and hands it out as a plain QWidget.
 */
#include "DockhavenApp/Panel/PanelCards.h"

#include "DockhavenApp/Views/DriveCard.h"

QWidget* makePanelCard(const CardServices& services, const Drive& drive, bool compact, QWidget* parent) {
    return new DriveCard(services, drive, compact, parent);
}
