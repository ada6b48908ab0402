#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

// What the ejector answers for one drive.
struct EjectOutcome {
    // An unmount or the disk eject was refused with a busy status. `volume` is the refused
    // volume's name, or the drive's display name when the disk eject was refused.
    struct Busy {
        QString volume;
        std::optional<std::int32_t> pid;
        std::int32_t status = 0;
        friend bool operator==(const Busy&, const Busy&) = default;
    };
    // An unmount could not be started or was refused with another status.
    struct Failed {
        std::optional<QString> volume;
        std::int32_t status = 0;
        std::optional<QString> message;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    // Every volume unmounted and the disk removed, or nothing to remove.
    struct Ejected {
        friend bool operator==(const Ejected&, const Ejected&) = default;
    };
    // Every volume unmounted; the disk eject was refused with a status that is not busy.
    struct UnmountedOnly {
        friend bool operator==(const UnmountedOnly&, const UnmountedOnly&) = default;
    };

    std::variant<Busy, Failed, Ejected, UnmountedOnly> value;

    static EjectOutcome busy(QString volume, std::optional<std::int32_t> pid, std::int32_t status) {
        return {Busy{std::move(volume), pid, status}};
    }
    static EjectOutcome failed(std::optional<QString> volume, std::int32_t status, std::optional<QString> message) {
        return {Failed{std::move(volume), status, std::move(message)}};
    }
    static EjectOutcome ejected() { return {Ejected{}}; }
    static EjectOutcome unmountedOnly() { return {UnmountedOnly{}}; }

    // For logs and test failures: "busy(Stick, pid 12, 0xf8da0002)" and the like.
    QString describe() const;

    friend bool operator==(const EjectOutcome&, const EjectOutcome&) = default;
};
