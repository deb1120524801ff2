/*
 * Checks that Open CASCADE's messages reach standard error and not standard output, and that they
 * are coloured only on a terminal. Each test routes the default messenger, inspects its printers,
 * then captures what a sent message writes. That messenger is shared by the whole process, so its
 * printers outlast a test.
 */
#include "core/OcctMessageRouting.h"

#include "tests/support/OutputCapture.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>

#include <gtest/gtest.h>

#include <iostream>

#include <unistd.h>

namespace velto {
namespace {

// Streams are compared by address. A printer of another type gives a null handle and is passed
// over.
int printersOn(const std::ostream& stream)
{
    int count = 0;
    for (Message_SequenceOfPrinters::Iterator it(Message::DefaultMessenger()->Printers()); it.More(); it.Next()) {
        const Handle(Message_PrinterOStream) printer = Handle(Message_PrinterOStream)::DownCast(it.Value());
        if (!printer.IsNull() && &printer->GetStream() == &stream)
            ++count;
    }
    return count;
}

TEST(OcctMessageRouting, LibraryMessagesGoToStandardErrorOnly)
{
    // Counted over both streams because routing moves printers: one on std::cout and none on
    // std::cerr must become none and one.
    const int before = printersOn(std::cout) + printersOn(std::cerr);
    routeOcctMessagesToStandardError();
    routeOcctMessagesToStandardError(); // a second call changes nothing
    EXPECT_EQ(printersOn(std::cout), 0);
    EXPECT_EQ(printersOn(std::cerr), before);

    QByteArray onStandardOutput;
    // The captures are nested so that one message is checked on both descriptors.
    const QByteArray onStandardError = test::captureOutput(2, [&] {
        onStandardOutput = test::captureOutput(1, [] { Message::SendFail("routing check: part 50%1 failed"); });
    });
    EXPECT_TRUE(onStandardOutput.isEmpty()) << onStandardOutput.toStdString();
    EXPECT_TRUE(onStandardError.contains("routing check: part 50%1 failed")) << onStandardError.toStdString();
}

TEST(OcctMessageRouting, PlainTextWhenStandardErrorIsNoTerminal)
{
    routeOcctMessagesToStandardError();
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    int printers = 0;
    for (Message_SequenceOfPrinters::Iterator it(Message::DefaultMessenger()->Printers()); it.More(); it.Next()) {
        const Handle(Message_PrinterOStream) printer = Handle(Message_PrinterOStream)::DownCast(it.Value());
        if (printer.IsNull())
            continue;
        ++printers;
        EXPECT_EQ(printer->ToColorize() == Standard_True, terminal);
    }
    // Without this the loop could pass having checked no printer.
    EXPECT_GT(printers, 0);
    if (!terminal) {
        const QByteArray printed = test::captureOutput(2, [] { Message::SendFail("routing check: no colour"); });
        EXPECT_TRUE(printed.contains("routing check: no colour")) << printed.toStdString();
        // The escape character starts a terminal colour sequence.
        EXPECT_FALSE(printed.contains('\x1b')) << printed.toStdString();
    }
}

} // namespace
} // namespace velto
