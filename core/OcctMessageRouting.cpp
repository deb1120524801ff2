#include "core/OcctMessageRouting.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>

#include <iostream>
#include <vector>

namespace velto {

void routeOcctMessagesToStandardError()
{
    const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
    if (messenger.IsNull())
        return;

    std::vector<Handle(Message_PrinterOStream)> toStandardOutput;
    for (Message_SequenceOfPrinters::Iterator it(messenger->Printers()); it.More(); it.Next()) {
        const Handle(Message_PrinterOStream) printer = Handle(Message_PrinterOStream)::DownCast(it.Value());
        if (!printer.IsNull() && &printer->GetStream() == &std::cout)
            toStandardOutput.push_back(printer);
    }

    for (const Handle(Message_PrinterOStream) & printer : toStandardOutput) {
        messenger->RemovePrinter(printer);
        // The names "cout" and "cerr" select the standard streams, not files.
        Handle(Message_PrinterOStream) replacement
            = new Message_PrinterOStream("cerr", Standard_False, printer->GetTraceLevel());
        replacement->SetToColorize(printer->ToColorize());
        messenger->AddPrinter(replacement);
    }
}

} // namespace velto
