#pragma once

namespace velto {

// Replaces every printer of Open CASCADE's default messenger that writes to
// standard output with one that writes the same messages to standard error,
// so that standard output can carry a protocol; the printers colour their
// lines only when standard error is a terminal.
//
// The messenger is process-wide and not locked: call this once at start-up,
// before any thread reads a file. Later calls do nothing.
void routeOcctMessagesToStandardError();

} // namespace velto
