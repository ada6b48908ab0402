// drive-rules.json as stored earlier, or as a crash, a full disk or a hand edit left it.
#include "DockhavenKit/Rules/RuleBook.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const RuleBook book = RuleBook::decode(bytes);
    RuleBook::decodesFully(bytes);
    // What was read is stored again as it was read.
    const QByteArray stored = book.encode();
    if (!RuleBook::decodesFully(stored) || RuleBook::decode(stored) != book) {
        std::abort();
    }
    return 0;
}
