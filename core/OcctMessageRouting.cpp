#include "core/OcctMessageRouting.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>

#include <iostream>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace velto {

namespace {

void route()
{
    const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
    if (messenger.IsNull())
        return;

    // Colour codes are for a person at a terminal; in a log file or a pipe
    // they are noise.
    const bool colour = ::isatty(STDERR_FILENO) == 1;
    std::vector<Handle(Message_PrinterOStream)> toStandardOutput;
    for (Message_SequenceOfPrinters::Iterator it(messenger->Printers()); it.More(); it.Next()) {
        const Handle(Message_PrinterOStream) printer = Handle(Message_PrinterOStream)::DownCast(it.Value());
        if (printer.IsNull())
            continue;
        if (&printer->GetStream() == &std::cout)
            toStandardOutput.push_back(printer);
        else if (&printer->GetStream() == &std::cerr)
            printer->SetToColorize(colour);
    }

    for (const Handle(Message_PrinterOStream) & printer : toStandardOutput) {
        messenger->RemovePrinter(printer);
        // The names "cout" and "cerr" select the standard streams, not files.
        Handle(Message_PrinterOStream) replacement
            = new Message_PrinterOStream("cerr", Standard_False, printer->GetTraceLevel());
        replacement->SetToColorize(colour);
        messenger->AddPrinter(replacement);
    }
}

} // namespace

void routeOcctMessagesToStandardError()
{
    static std::once_flag once;
    std::call_once(once, route);
}

} // namespace velto
