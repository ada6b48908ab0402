// /proc/PID/stat: a command name between parentheses that may itself hold any byte.
#include "Platform/Processes/Procfs.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto fields = Platform::Procfs::parseStat(text);
    if (fields && fields->comm.size() > qsizetype(size)) {
        std::abort();
    }
    return 0;
}
