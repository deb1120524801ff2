#pragma once

#include <QString>

#include <Standard_Failure.hxx>

#include <exception>

namespace velto {

// Runs `work` so that a geometry-kernel exception (or a standard one) ends
// as a message instead of leaving the caller: event handlers, timers and
// slots must never let one reach Qt's event loop, which cannot carry it.
// True when the work ran through; otherwise false with the exception's
// message (its type name when it has none) in `error`.
template <typename Work> bool runGuarded(Work&& work, QString& error)
{
    try {
        work();
        return true;
    } catch (const Standard_Failure& failure) {
        const char* message = failure.GetMessageString();
        error = message && *message ? QString::fromUtf8(message) : QString::fromLatin1(failure.DynamicType()->Name());
    } catch (const std::exception& failure) {
        error = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        error = QStringLiteral("unknown exception");
    }
    return false;
}

} // namespace velto
