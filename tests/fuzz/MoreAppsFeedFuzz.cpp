// The other-apps feed from the network or the disk cache, through the strict validator.
#include "MoreAppsKit/Feed/MoreAppsValidator.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

// Decodes each input under both limits. A MoreAppsError is a normal refusal and leaves the other
// limit to be tried; an exception of another type escapes and ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    for (const int maxApps : {MoreAppsValidator::maxAppsV1, MoreAppsValidator::maxAppsV2}) {
        try {
            const MoreAppsFeed feed = MoreAppsValidator::decode(bytes, maxApps);
            if (feed.apps.size() > maxApps) {
                std::abort();
            }
            // The results are dropped: the calls are there to crash on an entry the validator
            // wrongly let through.
            for (const MoreAppsEntry& app : feed.apps) {
                app.displayName(QStringLiteral("es"));
                app.displayDetail(QStringLiteral("es"));
                app.link(QStringLiteral("dockhaven"));
            }
        } catch (const MoreAppsError&) {
        }
    }
    return 0;
}
