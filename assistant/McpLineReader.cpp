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
bool postLine(McpReaderLink& link, const QByteArray& line)
{
    const std::lock_guard<std::mutex> lock(link.mutex);
    if (!link.target)
        return false;
    McpServer* server = link.target;
    QMetaObject::invokeMethod(
        server, [server, text = QString::fromUtf8(line)] { server->enqueueLine(text); }, Qt::QueuedConnection);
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
        if (count <= 0)
            break;
        for (const QByteArray& line : splitter.append(QByteArray(buffer, static_cast<qsizetype>(count))))
            if (!postLine(*link, line))
                return;
    }
    if (const std::optional<QByteArray> last = splitter.finish())
        if (!postLine(*link, *last))
            return;
    postEndOfInput(*link);
}

} // namespace

QList<QByteArray> McpLineSplitter::append(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', start)) {
        partial.append(bytes.constData() + start, end - start);
        lines.append(withoutCarriageReturn(std::exchange(partial, QByteArray())));
        start = end + 1;
    }
    partial.append(bytes.constData() + start, bytes.size() - start);
    return lines;
}

std::optional<QByteArray> McpLineSplitter::finish()
{
    if (partial.isEmpty())
        return std::nullopt;
    return withoutCarriageReturn(std::exchange(partial, QByteArray()));
}

void startMcpReader(int fd, std::shared_ptr<McpReaderLink> link)
{
    std::thread(readLines, fd, std::move(link)).detach();
}

} // namespace velto
