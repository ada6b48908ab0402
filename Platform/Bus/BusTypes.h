#pragma once

namespace Platform::BusTypes {

// Qt 6.4 registers its D-Bus value types lazily, when a connection first needs them, on whichever
// thread gets there first; a message its bus thread reads meanwhile can meet a type that is only
// half registered, and Qt then prints "Trying to construct an instance of an invalid type" on
// standard error, into what a command-line user reads. Called on the main thread before the
// first connection, this registers them all while no bus thread runs. Calling it again costs
// nothing.
void registerEarly();

} // namespace Platform::BusTypes
