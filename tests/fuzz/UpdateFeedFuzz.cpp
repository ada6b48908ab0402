// The update feed: an RSS document from the network, at most Feed::maxBytes long.
#include "Platform/SoftwareUpdate/Feed.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > std::size_t(SoftwareUpdate::Feed::maxBytes)) {
        return -1; // the transport refuses a longer document
    }
    const auto parsed = SoftwareUpdate::Feed::parse(FuzzSupport::bytes(data, size));
    if (const auto* items = std::get_if<QList<SoftwareUpdate::UpdateItem>>(&parsed)) {
        SoftwareUpdate::Feed::newestApplicable(*items, QStringLiteral("1.0"), QStringLiteral("12"));
        SoftwareUpdate::Feed::newestApplicable(*items, QString(), QString());
    }
    return 0;
}
