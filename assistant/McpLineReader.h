#pragma once

#include <QByteArray>
#include <QList>

#include <memory>
#include <mutex>
#include <optional>

class McpServer;

namespace velto {

// The only state the reader thread shares with the server. The server clears
// `target` in its destructor under the mutex, and the reader posts only while
// it holds the mutex and `target` is set, so nothing is ever posted to a
// server that is gone (calls posted before are dropped with the server).
struct McpReaderLink {
    std::mutex mutex;
    McpServer* target = nullptr;
};

// The longest input line the server reads, far beyond any request a client
// sends (a tool call carries a few arguments); a longer line is counted and
// skipped, never held in memory whole.
constexpr qsizetype kMaxMcpLineBytes = 64 * 1024 * 1024;

struct McpInputLine {
    QByteArray bytes;
    // The length of a line over the limit, whose bytes were dropped; 0 for
    // a line that was read.
    qint64 overlongBytes = 0;

    bool operator==(const McpInputLine&) const = default;
};

// Cuts a byte stream into lines at line feeds, dropping the line feed and one
// carriage return before it.
class McpLineSplitter {
public:
    explicit McpLineSplitter(qsizetype maxLineBytes = kMaxMcpLineBytes);
    QList<McpInputLine> append(const QByteArray& bytes);
    // What is left at the end of input: a last line without a line feed.
    std::optional<McpInputLine> finish();

private:
    void take(const char* data, qsizetype size);
    McpInputLine endLine();

    qsizetype maxLineBytes;
    QByteArray partial;
    // Bytes of the current line so far once it has passed the limit.
    qint64 overlong = 0;
};

// Starts a detached thread that reads `fd` until it ends and posts each line
// (decoded as UTF-8) to the server's McpServer::enqueueLine, or the length of
// a line over the limit to McpServer::enqueueOverlongLine, then a single
// end-of-input call. Throws std::system_error when the thread cannot start.
void startMcpReader(int fd, std::shared_ptr<McpReaderLink> link);

} // namespace velto
