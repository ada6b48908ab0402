#pragma once

#include "DockhavenKit/Volumes/Drive.h"

class AppModel;
class QWidget;

// The drive card of one drive, compact in the menu panel and full size on the Drives page.
QWidget* makePanelCard(AppModel& model, const Drive& drive, bool compact, QWidget* parent);
