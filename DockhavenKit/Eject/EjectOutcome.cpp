/*
 * Formats an eject outcome as one line of text, with a placeholder for each missing optional
 * value.
 */
#include "DockhavenKit/Eject/EjectOutcome.h"

namespace {

QString hex(std::int32_t status) {
    // The cast drops the sign and keeps 32 bits: -119930878 prints as 0xf8da0002.
    return QStringLiteral("0x") + QString::number(static_cast<std::uint32_t>(status), 16);
}

// Inherits the call operator of each lambda so that std::visit picks one by type; an alternative
// without a lambda fails to compile.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Spelled out for compilers without class template argument deduction for aggregates (clang
// before 17, which builds the fuzz targets).
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

QString EjectOutcome::describe() const {
    return std::visit(
        Overloaded{
            [](const Busy& busy) {
                // One arg call fills the three places together, so a volume named "A%2" is not
                // substituted again.
                return QStringLiteral("busy(%1, %2, %3)")
                    .arg(busy.volume, busy.pid ? QStringLiteral("pid %1").arg(*busy.pid) : QStringLiteral("no pid"),
                         hex(busy.status));
            },
            [](const Failed& failed) {
                return QStringLiteral("failed(%1, %2, %3)")
                    .arg(failed.volume.value_or(QStringLiteral("no volume")), hex(failed.status),
                         failed.message.value_or(QStringLiteral("no message")));
            },
            [](const Ejected&) { return QStringLiteral("ejected"); },
            [](const UnmountedOnly&) { return QStringLiteral("unmountedOnly"); },
        },
        value);
}
