#pragma once

#include <QString>

#include <optional>

// Everything the classification looks at, gathered for one volume.
struct VolumeFacts {
    QString path;
    bool isRoot = false;
    bool isInternal = false;
    bool isEjectable = false;
    bool isRemovable = false;
    // Unlike the four flags above, a volume is local unless reported otherwise.
    bool isLocal = true;
    std::optional<QString> deviceModel;
    std::optional<QString> deviceProtocol;
    std::optional<QString> mediaKind;

    friend bool operator==(const VolumeFacts&, const VolumeFacts&) = default;
};
