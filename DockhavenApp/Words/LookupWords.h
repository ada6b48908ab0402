#pragma once

#include "DockhavenKit/Holders/HoldKind.h"
#include "DockhavenKit/Holders/LookupTarget.h"
#include "DockhavenKit/Lookup/HolderGroup.h"
#include "DockhavenKit/Lookup/LookupResult.h"
#include "Platform/Desktop/FileManager.h"

#include <QList>
#include <QString>

// The words of a file lookup: the one-line answer, the names of what was looked up, and what
// each group of holders does with it. Names and paths are put in as they are.
namespace LookupWords {

// "Nothing of yours is using it." or "In use by" the first three groups' labels; with four
// groups or more "… and others.".
QString inUseSentence(const LookupResult& result);

// The one target's name, else "2 items" (also "0 items").
QString targetLabel(const LookupResult& result);

// The note on the processes checked and those the system keeps to itself; the second
// sentence is left out when it keeps none.
QString checkedNote(const LookupResult& result);

// A held path named relative to the first target that covers it, else to the first target;
// without targets its last component.
QString lookupPathName(const QString& path, const QList<LookupTarget>& targets);

// What the group does with the looked-up items.
QString explanation(const HolderGroup& group, const QList<LookupTarget>& targets);

// What the user can do about the group; for a group left alone as one of the system's own
// services, the same sentence whatever its kind.
QString advice(const HolderGroup& group, bool heldBySystem);

// The short word of one hold.
QString word(HoldKind kind, bool writing);

// Where the file manager shows Dockhaven's action, for the Files page (`onFilesPage`: its drop
// zone is "here") or for Help.
QString fileManagerHint(Platform::FileManager fileManager, bool onFilesPage);

} // namespace LookupWords
