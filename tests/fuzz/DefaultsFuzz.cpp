// The settings file, read through the program's Defaults object, then written once (which moves
// a file that did not parse aside first).
#include "Platform/Defaults/Defaults.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzSupport::TemporaryFolder folder;
    const QString path = folder.write(QStringLiteral("defaults.conf"), FuzzSupport::bytes(data, size));
    {
        Platform::Defaults defaults(path);
        for (const char* key : {"onboarded", "hotkeyEnabled", "showDiskImages", "showNetworkShares",
                                "mainPage", "settingsTab", "General/onboarded", "launchAtLogin"}) {
            const QString name = QLatin1String(key);
            defaults.contains(name);
            defaults.value(name);
            defaults.boolValue(name);
            defaults.stringValue(name);
        }
        defaults.setValue(QStringLiteral("onboarded"), true);
        if (defaults.boolValue(QStringLiteral("onboarded")) != true) {
            std::abort();
        }
    }
    // Writing stays inside the settings' own folder.
    for (const QString& name :
         QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!name.startsWith(QStringLiteral("defaults.conf"))) {
            std::abort();
        }
    }
    return 0;
}
