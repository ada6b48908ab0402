// The program's command line; the input is its arguments, each ended by a NUL byte.
#include "DockhavenApp/Shell/CommandLine.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QStringList arguments;
    for (const QByteArray& argument : FuzzSupport::bytes(data, size).split('\0')) {
        arguments << QString::fromLocal8Bit(argument);
    }
    const auto command = CommandLine::parse(arguments, QStringLiteral("/home/user/work"));
    if (const auto* lookup = std::get_if<CommandLine::WhatsUsing>(&command)) {
        for (const QString& path : lookup->paths) {
            if (!path.startsWith(u'/')) {
                std::abort();
            }
        }
    }
    return 0;
}
