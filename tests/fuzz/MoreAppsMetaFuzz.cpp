// more-apps.meta.json: what the other-apps loader remembers of its last network contact.
#include "MoreAppsKit/Loader/MoreAppsLoader.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto meta = MoreAppsLoader::Meta::decode(FuzzSupport::bytes(data, size));
    if (meta && !MoreAppsLoader::Meta::decode(meta->encode())) {
        std::abort();
    }
    return 0;
}
