// The backup tool's output: its "status" and "destinationinfo" answers.
#include "DockhavenKit/Backup/TimeMachine.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The tool's output is read as UTF-8 with invalid bytes replaced.
    const QString output = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const auto status = TimeMachine::parseStatus(output);
    if (status.progress && !(*status.progress >= 0 && *status.progress <= 1)) {
        std::abort();
    }
    TimeMachine::parseMountPoints(output);
    return 0;
}
