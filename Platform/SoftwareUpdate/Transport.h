#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace SoftwareUpdate {

// What a transfer reports, in this order: at most one expected length, pieces of the body,
// then exactly one end (none on success, else the reason). Nothing is reported after the end
// or after the transfer was dropped.
struct TransferHandlers {
    std::function<void(std::int64_t expectedLength)> expectedLength;
    std::function<void(const QByteArray& piece)> data;
    std::function<void(const std::optional<QString>& failure)> finished;
};

// A running GET; dropping it cancels the transfer.
class Transfer {
public:
    virtual ~Transfer() = default;
};

// How the updater fetches its feed, release notes and archives: HTTPS GETs, each refused
// once more than `maxBytes` arrive. Handlers run on the main thread.
class Transport {
public:
    virtual ~Transport() = default;
    virtual std::unique_ptr<Transfer> get(const QUrl& url, std::int64_t maxBytes, TransferHandlers handlers) = 0;
};

} // namespace SoftwareUpdate
