// /proc/PID/status: the "Uid:" line.
#include "Platform/Processes/Procfs.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The result is dropped, so only a crash or sanitizer report fails this target.
    Platform::Procfs::parseEffectiveUid(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
