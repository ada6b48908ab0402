// Links of the program's own scheme, from other programs and the user's links.
#include "DockhavenKit/Links/URLCommand.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString link = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const auto command = URLCommand::parse(link);
    if (!command) {
        return 0;
    }
    // What the header promises of a command.
    if (const auto* eject = std::get_if<URLCommand::Eject>(&*command);
        eject && eject->drive.trimmed().isEmpty()) {
        std::abort();
    }
    if (const auto* check = std::get_if<URLCommand::Check>(&*command);
        check && check->drive.trimmed().isEmpty()) {
        std::abort();
    }
    if (const auto* lookup = std::get_if<URLCommand::WhatsUsing>(&*command)) {
        if (lookup->paths.isEmpty()) {
            std::abort();
        }
        for (const QString& path : lookup->paths) {
            if (!path.startsWith(u'/')) {
                std::abort();
            }
        }
    }
    return 0;
}
