#include "assistant/McpServer.h"

#include "assistant/JsonRawMember.h"
#include "assistant/McpLineReader.h"
#include "assistant/ToolResultText.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cerrno>

#include <unistd.h>

namespace {

const QString protocolVersions[] = {
    QStringLiteral("2024-11-05"),
    QStringLiteral("2025-03-26"),
    QStringLiteral("2025-06-18"),
};
const QString latestProtocolVersion = QStringLiteral("2025-06-18");

const char* const serverInstructions
    = "Velto displays one STEP model and measures it. Typical flow: open_step -> describe_model (format \"prose\" "
      "first, \"json\" for exact data) -> measure_* / query / highlight. Sub-shapes are addressed by stable ids (F3 = "
      "face, E7 = edge, V12 = vertex), listed in describe_model output. Every result carries its unit (the model "
      "length unit \u2014 mm for typical STEP \u2014 and degrees for angles); read the unit from the result rather "
      "than assuming mm. measure_* tools draw dimension annotations in the 3D view; screenshot saves the current "
      "view to an image file.";

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// A name echoed in an error message, cut so that a hostile one cannot make
// the answer huge.
QString shortened(const QString& text)
{
    constexpr qsizetype limit = 200;
    return text.size() <= limit ? text : text.left(limit) + QChar(0x2026);
}

QJsonObject toolResult(const QString& text, bool isError, const QJsonObject& structured)
{
    QJsonObject result {
        { QStringLiteral("content"),
            QJsonArray { QJsonObject {
                { QStringLiteral("type"), QStringLiteral("text") },
                { QStringLiteral("text"), text },
            } } },
        { QStringLiteral("isError"), isError },
    };
    if (!structured.isEmpty())
        result.insert(QStringLiteral("structuredContent"), structured);
    return result;
}

// The tool did its work, so its own outcome stands; that the work is not
// on disk, or went to another file, is told beside it.
QJsonObject withSaveFailure(QJsonObject result, const QString& saveError, const QString& saveNotice)
{
    if (saveError.isEmpty() && saveNotice.isEmpty())
        return result;
    QJsonArray content = result.value(QStringLiteral("content")).toArray();
    const auto add = [&content](const QString& text) {
        content.append(
            QJsonObject { { QStringLiteral("type"), QStringLiteral("text") }, { QStringLiteral("text"), text } });
    };
    if (!saveNotice.isEmpty())
        add(QStringLiteral("Warning: %1").arg(saveNotice));
    if (!saveError.isEmpty())
        add(QStringLiteral("Failed to save .vlt project: %1").arg(saveError));
    result.insert(QStringLiteral("content"), content);
    return result;
}

QJsonObject resultMessage(const QJsonValue& id, const QJsonObject& result)
{
    return QJsonObject {
        { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
        { QStringLiteral("id"), id },
        { QStringLiteral("result"), result },
    };
}

} // namespace

McpServer::McpServer(velto::McpServerHost serverHost, QObject* parent)
    : QObject(parent)
    , host(std::move(serverHost))
    , link(std::make_shared<velto::McpReaderLink>())
{
    if (!host.endOfInput)
        host.endOfInput = [] { QCoreApplication::exit(0); };
    if (host.window)
        host.window->setProperty("suppressErrorDialogs", true);
    link->target = this;
    velto::startMcpReader(host.inputFd, link);
}

McpServer::~McpServer()
{
    const std::lock_guard<std::mutex> lock(link->mutex);
    link->target = nullptr;
}

void McpServer::enqueueLine(const QString& line)
{
    enqueue(PendingLine { line, 0 });
}

void McpServer::enqueueOverlongLine(qint64 length)
{
    enqueue(PendingLine { QString(), length });
}

void McpServer::enqueue(PendingLine line)
{
    pendingLines.append(std::move(line));
    drain();
}

void McpServer::resumeHeldRequests()
{
    drain();
}

void McpServer::drain()
{
    // A tool call that keeps the event loop running lets further lines in;
    // they wait here for the drain further up the stack, so requests never
    // overlap and answers keep the order of the requests. A hold keeps them
    // waiting too, until it is lifted.
    if (draining)
        return;
    draining = true;
    while (!pendingLines.isEmpty() && !held()) {
        const PendingLine next = pendingLines.takeFirst();
        if (next.overlongBytes > 0)
            sendError(QJsonValue::Null, -32700,
                QStringLiteral("Parse error: the line is %1 bytes long, more than the %2 bytes a message may have")
                    .arg(next.overlongBytes)
                    .arg(velto::kMaxMcpLineBytes));
        else
            handleLine(next.text);
    }
    draining = false;
    if (endOfInputPending && pendingLines.isEmpty()) {
        endOfInputPending = false;
        host.endOfInput();
    }
}

void McpServer::handleEndOfInput()
{
    // Input that ends during a long call or a hold ends the server after
    // every line still waiting has been answered.
    if (draining || !pendingLines.isEmpty()) {
        endOfInputPending = true;
        return;
    }
    host.endOfInput();
}

void McpServer::handleLine(const QString& line)
{
    if (line.trimmed().isEmpty())
        return;
    const QByteArray bytes = line.toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        sendError(QJsonValue::Null, -32700, QStringLiteral("Parse error: %1").arg(error.errorString()));
        return;
    }
    if (!document.isObject()) {
        // Batches are not supported.
        sendError(QJsonValue::Null, -32700, QStringLiteral("Parse error: a message must be a JSON object"));
        return;
    }
    const QJsonObject request = document.object();
    const QJsonValue id = request.value(QLatin1String("id"));
    if (id.isDouble()) {
        // The text is used only when it is the number the parser read (with
        // "id" given twice, both must agree on which one counts).
        const QByteArray raw = velto::rawNumberMember(bytes, QStringLiteral("id"));
        if (!raw.isEmpty() && QJsonDocument::fromJson("[" + raw + "]").array().at(0).toDouble() == id.toDouble())
            requestRawId = raw;
    }
    handleRequest(request);
    requestRawId.clear();
}

void McpServer::handleRequest(const QJsonObject& request)
{
    const QJsonValue methodValue = request.value(QLatin1String("method"));
    const QString method = methodValue.isString() ? methodValue.toString() : QString();
    const QJsonValue id = request.value(QLatin1String("id"));
    const QJsonObject params = request.value(QLatin1String("params")).toObject();
    // A message without an id (or with a null one) asks for no answer; the
    // methods below that answer are left alone then, so that a request
    // nobody will hear of changes nothing.
    const bool expectsAnswer = !id.isUndefined() && !id.isNull();

    if (method.startsWith(QLatin1String("notifications/")))
        return;
    if (method == QLatin1String("initialize")) {
        if (expectsAnswer)
            sendResult(id, initializeResult(params));
    } else if (method == QLatin1String("ping")) {
        if (expectsAnswer)
            sendResult(id, QJsonObject());
    } else if (method == QLatin1String("tools/list")) {
        if (expectsAnswer)
            sendResult(id, QJsonObject { { QStringLiteral("tools"), host.toolList ? host.toolList() : QJsonArray() } });
    } else if (method == QLatin1String("tools/call")) {
        if (expectsAnswer)
            callTool(id, params);
    } else if (expectsAnswer) {
        sendError(id, -32601, QStringLiteral("Method not found: %1").arg(shortened(method)));
    }
}

QJsonObject McpServer::initializeResult(const QJsonObject& params) const
{
    const QString asked = params.value(QLatin1String("protocolVersion")).toString();
    QString version = latestProtocolVersion;
    for (const QString& known : protocolVersions)
        if (asked == known)
            version = known;
    return QJsonObject {
        { QStringLiteral("protocolVersion"), version },
        { QStringLiteral("capabilities"), QJsonObject { { QStringLiteral("tools"), QJsonObject() } } },
        { QStringLiteral("serverInfo"),
            QJsonObject {
                { QStringLiteral("name"), QStringLiteral("velto") },
                { QStringLiteral("title"), QStringLiteral("Velto STEP viewer") },
                { QStringLiteral("version"), QCoreApplication::applicationVersion() },
            } },
        { QStringLiteral("instructions"), QString::fromUtf8(serverInstructions) },
    };
}

void McpServer::callTool(const QJsonValue& id, const QJsonObject& params)
{
    const QString name = params.value(QLatin1String("name")).toString();
    const QJsonObject arguments = params.value(QLatin1String("arguments")).toObject();
    velto::McpToolAnswer answer;
    if (host.callTool)
        answer = host.callTool(name, arguments);
    if (!answer.handled) {
        sendError(id, -32602, QStringLiteral("Unknown tool: %1").arg(shortened(name)));
        return;
    }
    // The client may read the project file as soon as it has the answer.
    const QString saveError = host.flushPendingSave ? host.flushPendingSave() : QString();
    const QString saveNotice = host.takeSaveNotice ? host.takeSaveNotice() : QString();
    QByteArray line = encode(resultMessage(
        id, withSaveFailure(toolResult(answer.text, answer.isError, answer.structured), saveError, saveNotice)));
    // Clients read a message into a buffer of limited size and drop the
    // connection when it overflows; a result past the limit becomes an error
    // that says how to ask for less, and the session goes on.
    if (line.size() > velto::kMaxToolMessageBytes)
        line = encode(resultMessage(id,
            withSaveFailure(toolResult(velto::oversizedResultText(name, arguments, line.size()), true, {}), saveError,
                saveNotice)));
    writeLine(line);
}

void McpServer::sendResult(const QJsonValue& id, const QJsonObject& result)
{
    writeMessage(resultMessage(id, result));
}

void McpServer::sendError(const QJsonValue& id, int code, const QString& message)
{
    writeMessage(QJsonObject {
        { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
        { QStringLiteral("id"), id },
        { QStringLiteral("error"),
            QJsonObject {
                { QStringLiteral("code"), code },
                { QStringLiteral("message"), message },
            } },
    });
}

void McpServer::writeMessage(const QJsonObject& message)
{
    QByteArray line = encode(message);
    // Only an answer that echoes a huge id or name can get here; the client
    // hears that it was too large rather than losing its connection.
    if (line.size() > velto::kMaxToolMessageBytes)
        line = encode(QJsonObject {
            { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
            { QStringLiteral("id"), QJsonValue::Null },
            { QStringLiteral("error"),
                QJsonObject {
                    { QStringLiteral("code"), -32603 },
                    { QStringLiteral("message"),
                        QStringLiteral("Internal error: the answer would be %1 bytes, more than one message may carry")
                            .arg(line.size()) },
                } },
        });
    writeLine(line);
}

QByteArray McpServer::encode(const QJsonObject& message) const
{
    QByteArray bytes;
    if (!requestRawId.isEmpty() && message.value(QLatin1String("id")).isDouble()) {
        QJsonObject rest = message;
        rest.remove(QLatin1String("id"));
        const QByteArray tail = QJsonDocument(rest).toJson(QJsonDocument::Compact);
        bytes = "{\"id\":" + requestRawId + (rest.isEmpty() ? QByteArray() : QByteArray(",")) + tail.mid(1);
    } else {
        bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    }
    bytes.append('\n');
    return bytes;
}

void McpServer::writeLine(const QByteArray& line)
{
    // A client that has gone away cannot be told anything; the answer is
    // dropped and the server goes on until its input ends.
    writeAll(host.outputFd, line);
}
