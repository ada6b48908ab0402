// A .desktop file: groups, localised keys, string escapes, lists and the Exec quoting.
#include "Platform/Desktop/DesktopEntry.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

namespace {

// The entries the program writes name its own program and carry its texts: the input as that
// path and text, written as the program writes them, reads back as itself.
void writtenEntryReadsBack(const QString& text) {
    if (text.contains(QChar(0))) {
        return; // no path and no text of an entry holds a NUL
    }
    using Platform::DesktopEntry;
    const QString written = QStringLiteral("[Desktop Entry]\nName=") + DesktopEntry::escapeString(text) +
                            QStringLiteral("\nExec=") +
                            DesktopEntry::escapeString(DesktopEntry::quoteExecArgument(text)) + u'\n';
    const auto entry = DesktopEntry::parse(written.toUtf8());
    if (!entry || entry->string(QStringLiteral("Name")) != text) {
        std::abort();
    }
    const auto exec = entry->string(QStringLiteral("Exec"));
    const auto arguments = exec ? DesktopEntry::splitExec(*exec) : std::nullopt;
    if (!arguments || *arguments != QStringList{text}) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    writtenEntryReadsBack(QString::fromUtf8(bytes));
    const auto entry = Platform::DesktopEntry::parse(bytes);
    if (!entry) {
        return 0;
    }
    const QStringList locales{QStringLiteral("es_ES.UTF-8@euro"), QStringLiteral("sr@latin"),
                              QStringLiteral("C")};
    for (const char* key :
         {"Name", "GenericName", "Comment", "Icon", "Exec", "TryExec", "StartupWMClass", "Type"}) {
        const QString name = QLatin1String(key);
        entry->rawValue(name);
        entry->string(name);
        entry->localeString(name, locales);
    }
    entry->boolean(QStringLiteral("NoDisplay"));
    entry->boolean(QStringLiteral("Hidden"));
    entry->list(QStringLiteral("Categories"));
    entry->list(QStringLiteral("MimeType"));
    entry->list(QStringLiteral("Actions"));
    if (const auto exec = entry->string(QStringLiteral("Exec"))) {
        if (const auto arguments = Platform::DesktopEntry::splitExec(*exec)) {
            // Each argument quoted reads back as itself.
            for (const QString& argument : *arguments) {
                const auto again =
                    Platform::DesktopEntry::splitExec(Platform::DesktopEntry::quoteExecArgument(argument));
                if (!argument.isEmpty() && (!again || again->size() != 1 || again->first() != argument)) {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
