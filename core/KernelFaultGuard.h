#pragma once

#include <QString>

#include <functional>

namespace velto {

// Open CASCADE's translators follow the references of a damaged file without
// checking them: a point that is a direction, a misspelt entity type, and the
// next step dereferences a null object. The library was built to turn such a
// fault into its own exception at the nearest of its catch points (it has
// one around each entity's transfer, which then counts as failed), but only
// when its signal handlers are installed.
//
// The handlers are installed once, for the synchronous faults only (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL), and act only on a thread that is inside
// runKernelFaultGuarded: a fault anywhere else goes on to the handler that was
// there before (the default action, or a sanitizer's report), and the
// library's handling of SIGINT, SIGHUP and SIGQUIT is not taken over.
// Safe to call from any thread, any number of times.
void installKernelFaultHandlers();

// Runs `work` (which calls into the kernel) so that a fault inside it ends as
// an exception at the library's nearest catch point, or, when the library has
// none on the way, here: false with the fault's text in `error`. A stack
// overflow is such a fault too: the handlers run on an alternate stack that
// the calling thread gets on its first call. Other
// exceptions pass through to the caller. Objects of the frames a fault
// abandons are leaked, not destroyed; `work` must hold no lock of its own
// while it calls the kernel. Nested calls are allowed.
bool runKernelFaultGuarded(const std::function<void()>& work, QString& error);

} // namespace velto
