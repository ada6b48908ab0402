/*
 * Turns the copier's counts into one share for display, such as 0.75 for 150 of 200 bytes.
 */
#include "DockhavenKit/Rules/CopyProgress.h"

#include <algorithm>

double CopyProgress::fraction() const {
    if (bytesTotal != 0) {
        return std::min(1.0, static_cast<double>(bytesDone) / static_cast<double>(bytesTotal));
    }
    // Reached when the new files hold no bytes at all; 1 of 4 empty files gives 0.25.
    if (filesTotal >= 1) {
        return static_cast<double>(filesDone) / static_cast<double>(filesTotal);
    }
    return 0.0;
}
