/*
 * Packs device numbers into 32 bits, sending major and minor pairs through makedev so both
 * overloads agree.
 */
#include "Platform/DeviceNumber.h"

#include <cerrno>
#include <cstdlib>
#include <sys/sysmacros.h>

namespace Platform {

std::uint32_t encodeDevice(dev_t device) {
    return static_cast<std::uint32_t>(device & 0xffffffffu);
}

std::uint32_t encodeDevice(unsigned int major, unsigned int minor) {
    return encodeDevice(makedev(major, minor));
}

// In base 10, "8:17" encodes to 0x811. Text after the minor is ignored, and on failure *device is
// left untouched.
bool parseMajorMinor(const char* text, int base, std::uint32_t* device) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    // Cleared first because strtoul sets errno on overflow but does not reset it on success.
    errno = 0;
    const unsigned long major = std::strtoul(text, &end, base);
    if (errno != 0 || end == text || *end != ':') {
        return false;
    }
    const char* minorText = end + 1;
    const unsigned long minor = std::strtoul(minorText, &end, base);
    if (errno != 0 || end == minorText || major > 0xffffffffu || minor > 0xffffffffu) {
        return false;
    }
    *device = encodeDevice(static_cast<unsigned int>(major), static_cast<unsigned int>(minor));
    return true;
}

} // namespace Platform
