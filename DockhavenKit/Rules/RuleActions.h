#pragma once

#include "DockhavenKit/Rules/CopySummary.h"
#include "DockhavenKit/Rules/MountedVolume.h"

#include <QString>
#include <QStringList>

// The side effects of rule steps, supplied by the app. The runner calls them one at a time from
// its own worker thread; each call blocks until its work is done, and none throws.
class RuleActions {
public:
    virtual ~RuleActions() = default;

    virtual CopySummary copy(const MountedVolume& volume, const QString& folder, const QStringList& endings) = 0;
    virtual void openInFinder(const MountedVolume& volume) = 0;
    // Whether the app was opened.
    virtual bool openApp(const QString& appPath, const MountedVolume& volume) = 0;
    // Whether the Shortcut finished successfully.
    virtual bool runShortcut(const QString& name, const MountedVolume& volume) = 0;
    // Whether the drive was ejected.
    virtual bool eject(const MountedVolume& volume) = 0;
};
