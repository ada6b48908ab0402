#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace SoftwareUpdate {

// A release version: dot-separated decimal numbers ("1", "1.2", "10.0.3"). Anything else ("",
// "1..2", "1.0b3", " 1.2", "v2") is not a version. Missing trailing numbers count as zero, so
// "1.2" and "1.2.0" are the same version.
class Version {
public:
    static std::optional<Version> parse(const QString& text);

    const std::vector<std::uint64_t>& components() const { return components_; }

    friend std::strong_ordering operator<=>(const Version& a, const Version& b);
    friend bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }

private:
    std::vector<std::uint64_t> components_;
};

} // namespace SoftwareUpdate
