/*
 * Turns a dotted number text into a list of integers in one strict pass, then orders such lists
 * number by number from the left. Parsing yields either a whole version or none, never a partial
 * one.
 */
#include "Platform/SoftwareUpdate/Version.h"

#include <algorithm>
#include <limits>

namespace SoftwareUpdate {

namespace {
// More numbers than any release needs; a longer text is taken for garbage.
constexpr std::size_t maxComponents = 16;
}

std::optional<Version> Version::parse(const QString& text) {
    Version version;
    std::uint64_t current = 0;
    bool inNumber = false;
    for (const QChar c : text) {
        if (c == u'.') {
            // A dot must close a number, which refuses ".1" and "1..2". The added one reserves
            // room for the number after this dot, so 16 numbers pass and a 17th is refused.
            if (!inNumber || version.components_.size() + 1 >= maxComponents) {
                return std::nullopt;
            }
            version.components_.push_back(current);
            current = 0;
            inNumber = false;
        } else if (c >= u'0' && c <= u'9') {
            const std::uint64_t digit = c.unicode() - u'0';
            // Tested before multiplying, since unsigned arithmetic would wrap silently and make a
            // huge number look small.
            if (current > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                return std::nullopt;
            }
            current = current * 10 + digit;
            inNumber = true;
        } else {
            return std::nullopt;
        }
    }
    // Catches empty text and a trailing dot, as in "1.2.".
    if (!inNumber) {
        return std::nullopt;
    }
    version.components_.push_back(current);
    return version;
}

std::strong_ordering operator<=>(const Version& a, const Version& b) {
    const std::size_t count = std::max(a.components_.size(), b.components_.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Numbers are compared, not text, so "1.10" is newer than "1.2".
        const std::uint64_t x = i < a.components_.size() ? a.components_[i] : 0;
        const std::uint64_t y = i < b.components_.size() ? b.components_[i] : 0;
        if (x != y) {
            return x <=> y;
        }
    }
    return std::strong_ordering::equal;
}

} // namespace SoftwareUpdate
