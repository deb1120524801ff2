/*
 * Turns the bytes of a file descriptor into lines and hands them to the server on its own thread.
 * A detached thread blocks in read, feeds each chunk to a splitter that keeps an unfinished line
 * between chunks, and posts completed lines as queued calls. After the last chunk the splitter is
 * emptied before the end of input is posted. If the server is found gone, the thread returns
 * without that final call.
 */
#include "assistant/McpLineReader.h"

#include "assistant/McpServer.h"

#include <QMetaObject>
#include <QString>

#include <cerrno>
#include <thread>
#include <utility>

#include <unistd.h>

namespace velto {

namespace {

QByteArray withoutCarriageReturn(QByteArray line)
{
    if (!line.isEmpty() && line.back() == '\r')
        line.chop(1);
    return line;
}

// False once the server is gone: there is nobody left to read for.
bool postLine(McpReaderLink& link, const McpInputLine& line)
{
    // Held until the call is queued, so the server's destructor cannot clear the target and finish
    // in between.
    const std::lock_guard<std::mutex> lock(link.mutex);
    if (!link.target)
        return false;
    McpServer* server = link.target;
    if (line.overlongBytes > 0) {
        QMetaObject::invokeMethod(
            server, [server, length = line.overlongBytes] { server->enqueueOverlongLine(length); },
            Qt::QueuedConnection);
        return true;
    }
    QMetaObject::invokeMethod(
        server, [server, text = QString::fromUtf8(line.bytes)] { server->enqueueLine(text); }, Qt::QueuedConnection);
    return true;
}

void postEndOfInput(McpReaderLink& link)
{
    const std::lock_guard<std::mutex> lock(link.mutex);
    if (!link.target)
        return;
    McpServer* server = link.target;
    // Queued behind every line posted before it, so each of them is handled
    // first.
    QMetaObject::invokeMethod(
        server, [server] { server->handleEndOfInput(); }, Qt::QueuedConnection);
}

void readLines(int fd, std::shared_ptr<McpReaderLink> link)
{
    McpLineSplitter splitter;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // End of input (0) and a read error both end the loop; a partial line already read is
        // still delivered.
        if (count <= 0)
            break;
        for (const McpInputLine& line : splitter.append(QByteArray(buffer, static_cast<qsizetype>(count))))
            if (!postLine(*link, line))
                return;
    }
    if (const std::optional<McpInputLine> last = splitter.finish())
        if (!postLine(*link, *last))
            return;
    postEndOfInput(*link);
}

} // namespace

McpLineSplitter::McpLineSplitter(qsizetype maxLineBytes)
    : maxLineBytes(maxLineBytes)
{
}

void McpLineSplitter::take(const char* data, qsizetype size)
{
    // With a limit of 10, pieces of 8 and 5 bytes set the count to 13 and free the buffer; 4 more
    // make it 17.
    if (overlong > 0) {
        overlong += size;
        return;
    }
    partial.append(data, size);
    if (partial.size() > maxLineBytes) {
        overlong = partial.size();
        partial = QByteArray();
    }
}

McpInputLine McpLineSplitter::endLine()
{
    // Resets the count so the next line starts afresh. The length includes any carriage return.
    if (overlong > 0)
        return McpInputLine { QByteArray(), std::exchange(overlong, 0) };
    return McpInputLine { withoutCarriageReturn(std::exchange(partial, QByteArray())), 0 };
}

QList<McpInputLine> McpLineSplitter::append(const QByteArray& bytes)
{
    QList<McpInputLine> lines;
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', start)) {
        take(bytes.constData() + start, end - start);
        lines.append(endLine());
        start = end + 1;
    }
    // For "ab\ncd" the loop yields "ab", and "cd" waits here for the next chunk.
    take(bytes.constData() + start, bytes.size() - start);
    return lines;
}

std::optional<McpInputLine> McpLineSplitter::finish()
{
    // Input ending in a line feed gives no extra empty line.
    if (partial.isEmpty() && overlong == 0)
        return std::nullopt;
    return endLine();
}

void startMcpReader(int fd, std::shared_ptr<McpReaderLink> link)
{
    std::thread(readLines, fd, std::move(link)).detach();
}

} // namespace velto
