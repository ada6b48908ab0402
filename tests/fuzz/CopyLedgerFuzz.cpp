// A drive's copy ledger: the files a copy rule has already copied.
#include "DockhavenKit/Rules/CopyLedger.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto keys = CopyLedger::decode(FuzzSupport::bytes(data, size));
    if (!keys) {
        return 0;
    }
    const auto again = CopyLedger::decode(CopyLedger::encode(*keys));
    if (!again || *again != *keys) {
        std::abort();
    }
    return 0;
}
