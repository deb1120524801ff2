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

// Cuts a byte stream into lines at line feeds, dropping the line feed and one
// carriage return before it.
class McpLineSplitter {
public:
    QList<QByteArray> append(const QByteArray& bytes);
    // What is left at the end of input: a last line without a line feed.
    std::optional<QByteArray> finish();

private:
    QByteArray partial;
};

// Starts a detached thread that reads `fd` until it ends and posts each line
// (decoded as UTF-8) to the server's McpServer::enqueueLine, then a single
// end-of-input call. Throws std::system_error when the thread cannot start.
void startMcpReader(int fd, std::shared_ptr<McpReaderLink> link);

} // namespace velto
