// history.json as stored earlier, or as a crash or a hand edit left it.
#include "DockhavenKit/History/History.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto history = History::decode(FuzzSupport::bytes(data, size));
    if (!history) {
        return 0;
    }
    history->blockedCount();
    history->offenders(5);
    const auto again = History::decode(history->encode());
    if (!again || *again != *history) {
        std::abort();
    }
    return 0;
}
