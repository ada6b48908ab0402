#pragma once

#include "DockhavenApp/Views/CardServices.h"
#include "DockhavenKit/Volumes/Drive.h"

class QWidget;

// The drive card of one drive, compact in the menu panel and full size on the Drives page.
QWidget* makePanelCard(const CardServices& services, const Drive& drive, bool compact, QWidget* parent);
