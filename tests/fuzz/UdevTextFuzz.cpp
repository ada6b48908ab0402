// udev's *_ENC property values (drive labels, models, vendors), \xNN-escaped bytes.
#include "Platform/Volumes/UdevText.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Platform::UdevText::decode(FuzzSupport::bytes(data, size));
    return 0;
}
