#pragma once

namespace velto {

// Replaces every printer of Open CASCADE's default messenger that writes to
// standard output with one that writes the same messages to standard error,
// so that standard output can carry a protocol. Safe to call repeatedly: it
// changes the messenger only while a standard-output printer is left.
//
// The messenger is process-wide and not locked; the first call should come
// before other threads send messages (later calls only read it).
void routeOcctMessagesToStandardError();

} // namespace velto
