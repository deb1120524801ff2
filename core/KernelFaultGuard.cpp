// The library's catch macro turns a fault into an exception only where this
// is defined; the library itself was built with it.
#define OCC_CONVERT_SIGNALS 1

#include "core/KernelFaultGuard.h"

#include <OSD.hxx>
#include <OSD_Signal.hxx>
#include <Standard_ErrorHandler.hxx>

#include <csignal>
#include <cstddef>
#include <memory>
#include <mutex>
#include <pthread.h>

namespace velto {

namespace {

// Every signal the library's installer sets a handler for: all of them are
// put back as they were, and only the faults get a handler of ours.
constexpr int kLibrarySignals[] = { SIGFPE, SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGBUS, SIGSYS, SIGSEGV };
constexpr int kFaultSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL };

struct FaultRoute {
    int signal = 0;
    struct sigaction kernel { }; // the library's handler, which jumps to its catch point
    struct sigaction previous { }; // whatever handled the signal before
};

FaultRoute routes[std::size(kFaultSignals)];

// Only read and written by its own thread, so a signal handler may read it.
thread_local int guardDepth = 0;

const FaultRoute* routeOf(int signal)
{
    for (const FaultRoute& route : routes) {
        if (route.signal == signal)
            return &route;
    }
    return nullptr;
}

void callAction(const struct sigaction& action, int signal, siginfo_t* info, void* context)
{
    if (action.sa_flags & SA_SIGINFO) {
        if (action.sa_sigaction)
            action.sa_sigaction(signal, info, context);
        return;
    }
    action.sa_handler(signal);
}

void forwardFault(const FaultRoute& route, int signal, siginfo_t* info, void* context)
{
    const struct sigaction& previous = route.previous;
    if ((previous.sa_flags & SA_SIGINFO) || (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)) {
        callAction(previous, signal, info, context);
        return;
    }
    // The default action: the signal, blocked while this handler runs, is
    // delivered again as soon as it returns and ends the process as it
    // would have without this handler (a fault that is ignored would only
    // repeat forever).
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void dispatchFault(int signal, siginfo_t* info, void* context)
{
    const FaultRoute* route = routeOf(signal);
    if (!route)
        return;
    if (guardDepth > 0 && Standard_ErrorHandler::IsInTryBlock()) {
        // The library leaves the handler with a jump, after which the signal
        // would stay blocked on this thread and a second fault would kill
        // the process outright.
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, signal);
        pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
        callAction(route->kernel, signal, info, context);
        return;
    }
    forwardFault(*route, signal, info, context);
}

void installOnce()
{
    struct sigaction before[std::size(kLibrarySignals)] {};
    for (std::size_t i = 0; i < std::size(kLibrarySignals); ++i)
        sigaction(kLibrarySignals[i], nullptr, &before[i]);
    // Floating-point traps stay off: the kernel's own code relies on
    // infinities and NaNs passing silently.
    OSD::SetSignal(OSD_SignalMode_Set, Standard_False);
    for (std::size_t i = 0; i < std::size(kLibrarySignals); ++i) {
        struct sigaction kernel { };
        sigaction(kLibrarySignals[i], nullptr, &kernel);
        sigaction(kLibrarySignals[i], &before[i], nullptr);
        for (std::size_t f = 0; f < std::size(kFaultSignals); ++f) {
            if (kFaultSignals[f] == kLibrarySignals[i]) {
                routes[f].signal = kLibrarySignals[i];
                routes[f].kernel = kernel;
                routes[f].previous = before[i];
            }
        }
    }
    for (const FaultRoute& route : routes) {
        struct sigaction mine { };
        mine.sa_sigaction = dispatchFault;
        // On the alternate stack where one is set up (the sanitizers set
        // one up for their stack-overflow reports).
        mine.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&mine.sa_mask);
        sigaction(route.signal, &mine, nullptr);
    }
}

// A recursion that a file sends the kernel on without end overflows the
// stack: a fault like any other, but its handler cannot run on the stack it
// exhausted. Each thread that calls into the kernel gets an alternate signal
// stack for its handlers, unless one is set up already (the sanitizers set
// up their own); it is given up when the thread ends.
class AlternateStack {
public:
    AlternateStack()
    {
        stack_t current {};
        if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
            return;
        m_memory = std::make_unique<char[]>(kSize);
        stack_t stack {};
        stack.ss_sp = m_memory.get();
        stack.ss_size = kSize;
        if (sigaltstack(&stack, nullptr) != 0)
            m_memory.reset();
    }

    ~AlternateStack()
    {
        if (!m_memory)
            return;
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }

    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;

private:
    // The library's handler makes its exception and jumps; far more than
    // it needs.
    static constexpr std::size_t kSize = 256 * 1024;
    std::unique_ptr<char[]> m_memory;
};

class GuardDepth {
public:
    GuardDepth() { ++guardDepth; }
    ~GuardDepth() { --guardDepth; }
    GuardDepth(const GuardDepth&) = delete;
    GuardDepth& operator=(const GuardDepth&) = delete;
};

} // namespace

void installKernelFaultHandlers()
{
    static std::once_flag once;
    std::call_once(once, installOnce);
}

bool runKernelFaultGuarded(const std::function<void()>& work, QString& error)
{
    installKernelFaultHandlers();
    thread_local const AlternateStack alternateStack;
    // Made before the catch point, so the jump back to it leaves it alone.
    const GuardDepth depth;
    try {
        OCC_CATCH_SIGNALS
        work();
        return true;
    } catch (const OSD_Signal& fault) {
        const char* message = fault.GetMessageString();
        error = message && *message ? QString::fromUtf8(message) : QString::fromLatin1(fault.DynamicType()->Name());
    }
    return false;
}

} // namespace velto
