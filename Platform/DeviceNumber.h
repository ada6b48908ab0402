#pragma once

#include <cstdint>
#include <sys/types.h>

namespace Platform {

// The one encoding of a device number used across the program: the low 32 bits of the
// kernel's dev_t. A major:minor pair read from a text source (a maps line, sysfs) goes
// through makedev first, so it compares equal to stat's st_dev of the same device.
std::uint32_t encodeDevice(dev_t device);
std::uint32_t encodeDevice(unsigned int major, unsigned int minor);

// Parses "MAJ:MIN" with hexadecimal (maps) or decimal (sysfs, mountinfo) parts.
bool parseMajorMinor(const char* text, int base, std::uint32_t* device);

} // namespace Platform
