#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace velto {

// One tool call as the server reports it; `handled` is false when no tool of
// that name exists.
struct McpToolAnswer {
    bool handled = false;
    QString text;
    QJsonObject structured;
    bool isError = false;
};

// What the server serves and where it talks. The application fills it from
// the tool catalogue, the executor and the main window; tests fill it with a
// small tool set and pipes.
struct McpServerHost {
    // Told not to open message boxes nobody could close (the property
    // "suppressErrorDialogs"); may be null.
    QObject* window = nullptr;
    // The "tools" array of "tools/list": name, description and inputSchema
    // of each tool, in catalogue order.
    std::function<QJsonArray()> toolList;
    std::function<McpToolAnswer(const QString& name, const QJsonObject& arguments)> callTool;
    // Writes a project save that a tool call made due, before its answer;
    // returns why the save failed, empty when it was written or none was due.
    std::function<QString()> flushPendingSave;
    // After the flush: why the project was written to another file than
    // the one the client knows, once; may be null.
    std::function<QString()> takeSaveNotice;
    // True while the window runs work that a request must not cut into (a
    // sequence of commands that processes events between its steps): lines
    // wait until McpServer::resumeHeldRequests. May be null.
    std::function<bool()> holdRequests;
    // Runs once all input has been read and answered; by default it ends the
    // event loop with status 0.
    std::function<void()> endOfInput;
    int inputFd = 0;
    int outputFd = 1;
};

struct McpReaderLink;

} // namespace velto

// The Model Context Protocol tool server: JSON-RPC 2.0, one message per line,
// read from a file descriptor on a reader thread of its own and answered one
// at a time, in arrival order, on the thread that owns the server.
class McpServer : public QObject {
    Q_OBJECT

public:
    // Starts the reader at once. Throws std::system_error when the thread
    // cannot be started.
    McpServer(velto::McpServerHost host, QObject* parent = nullptr);
    ~McpServer() override;

    McpServer(const McpServer&) = delete;
    McpServer& operator=(const McpServer&) = delete;

    // One line: a JSON-RPC message, or a batch of them where the protocol
    // version agreed on has batches.
    void handleLine(const QString& line);
    // A valid request or notification; handleLine checks it first.
    void handleRequest(const QJsonObject& request);
    void sendResult(const QJsonValue& id, const QJsonObject& result);
    void sendError(const QJsonValue& id, int code, const QString& message);
    void writeMessage(const QJsonObject& message);

    // Expires once the server is gone and its reader thread has returned
    // (after the end of input, or on finding the server gone): whoever must
    // know that nothing more can arrive waits on it.
    std::weak_ptr<const velto::McpReaderLink> readerLink() const { return link; }

public Q_SLOTS:
    void enqueueLine(const QString& line);
    // A line over the reader's limit, of `length` bytes, that was skipped
    // unread: it is answered with a parse error in its turn.
    void enqueueOverlongLine(qint64 length);
    // The reader's last call: input has ended.
    void handleEndOfInput();
    // The hold has ended: the lines that waited are answered in order.
    void resumeHeldRequests();

public:
    // Lines read but not yet answered.
    qsizetype waitingLineCount() const { return pendingLines.size(); }

private:
    struct PendingLine {
        QString text;
        qint64 overlongBytes = 0;
    };
    void enqueue(PendingLine line);
    void drain();
    bool held() const { return host.holdRequests && host.holdRequests(); }
    void handleBatch(const QByteArray& bytes, const QJsonArray& batch);
    // One message as it stood in its line or batch: answered with an
    // invalid-request error when it is no valid request, served otherwise.
    void handleMessage(const QByteArray& bytes, const QJsonValue& message, bool inBatch = false);
    QJsonObject initializeResult(const QJsonObject& params);
    bool isListedTool(const QString& name) const;
    // The bytes the next answer may take: what one message may carry, less
    // the answers of the batch gathered so far.
    qint64 messageRoom() const;
    void callTool(const QJsonValue& id, const QJsonObject& params);
    // The message as one line: compact JSON and a line feed, the request's
    // numeric id in the form it came in.
    QByteArray encode(const QJsonObject& message) const;
    void writeLine(const QByteArray& line);

    velto::McpServerHost host;
    std::shared_ptr<velto::McpReaderLink> link;
    QList<PendingLine> pendingLines;
    // The id of the request being answered as it stood in its line, when it
    // is a number: a double would change an id of more than 15 digits.
    QByteArray requestRawId;
    bool draining = false;
    bool endOfInputPending = false;
    // The protocol version of the last initialize answer, whose rules the
    // server keeps; before any, the latest.
    QString agreedVersion = QStringLiteral("2025-06-18");
    // While a batch is answered, its answers gather here instead of going out.
    QList<QByteArray>* batchAnswers = nullptr;
};
