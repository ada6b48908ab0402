/*
 * Asks byPath first; byIdentity runs only when the path fails.
 */
#include "DockhavenKit/Holders/VnodeTest.h"

#include "DockhavenKit/Holders/VnodeRef.h"

bool VnodeTest::passes(const VnodeRef& ref) const {
    return byPath(ref.path) || byIdentity(ref.device, ref.inode);
}
