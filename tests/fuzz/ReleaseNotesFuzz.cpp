// Release notes: an update's HTML description, or the notes document fetched from its link,
// turned into plain text.
#include "UpdateBanner/UpdateBannerLogic.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) {
        return -1; // the transport refuses longer notes
    }
    const QString notes = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const QString text = UpdateBannerLogic::notesText(notes, std::nullopt);
    // Tags only ever shorten the text, and "• " is the longest thing one becomes; a reference
    // decodes to at most two UTF-16 units, never more than it was written with.
    if (text.size() > 2 * notes.size() + 2) {
        std::abort();
    }
    UpdateBannerLogic::notesText(notes, QStringLiteral("plain-text"));
    return 0;
}
