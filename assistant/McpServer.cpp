#include "assistant/McpServer.h"

#include "assistant/ToolArgumentCheck.h"

#include "assistant/JsonRawMember.h"
#include "assistant/McpLineReader.h"
#include "assistant/ToolResultText.h"
#include "core/DisplayText.h"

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
// The one version whose rules have JSON-RPC batches.
const QString batchProtocolVersion = QStringLiteral("2025-03-26");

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
// the answer huge, and without control characters.
QString shortened(const QString& text)
{
    return velto::shownValue(text);
}

// Why a message is no valid JSON-RPC 2.0 request (or notification); empty
// when it is one.
QString requestProblem(const QJsonObject& request, bool inBatch)
{
    const QJsonValue version = request.value(QLatin1String("jsonrpc"));
    if (version.isUndefined())
        return QStringLiteral("the member \"jsonrpc\": \"2.0\" is missing");
    if (version != QJsonValue(QStringLiteral("2.0")))
        return QStringLiteral("\"jsonrpc\" must be \"2.0\", not %1")
            .arg(version.isString() ? QStringLiteral("\"%1\"").arg(shortened(version.toString()))
                                    : velto::jsonTypeName(version));
    const QJsonValue method = request.value(QLatin1String("method"));
    if (method.isUndefined())
        return QStringLiteral("the member \"method\" is missing");
    if (!method.isString())
        return QStringLiteral("\"method\" must be a string, not %1").arg(velto::jsonTypeName(method));
    if (inBatch && method.toString() == QLatin1String("initialize"))
        return QStringLiteral("initialize may not be part of a batch");
    return {};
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
    if (error.error == QJsonParseError::NoError && document.isArray()) {
        handleBatch(bytes, document.array());
        return;
    }
    if (error.error == QJsonParseError::NoError) {
        handleMessage(bytes, document.object());
        return;
    }
    // The parser takes only objects and arrays at the top; a lone string,
    // number or literal is valid JSON all the same, and so no parse error.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + bytes + "]");
    if (wrapped.isArray() && wrapped.array().size() == 1) {
        handleMessage(bytes, wrapped.array().at(0));
        return;
    }
    sendError(QJsonValue::Null, -32700, QStringLiteral("Parse error: %1").arg(error.errorString()));
}

void McpServer::handleBatch(const QByteArray& bytes, const QJsonArray& batch)
{
    // Only the protocol version agreed on has batches; under the others an
    // array is no request at all.
    if (agreedVersion != batchProtocolVersion) {
        sendError(QJsonValue::Null, -32600,
            QStringLiteral("Invalid Request: protocol version %1 has no batches; send one message per line")
                .arg(agreedVersion));
        return;
    }
    if (batch.isEmpty()) {
        sendError(QJsonValue::Null, -32600, QStringLiteral("Invalid Request: the batch is empty"));
        return;
    }
    // The answers are gathered and go out together as one array, in the
    // order of the requests; a batch of notifications gets no line at all.
    QList<QByteArray> answers;
    batchAnswers = &answers;
    for (const QByteArray& element : velto::rawArrayElements(bytes)) {
        const QJsonValue value = QJsonDocument::fromJson("[" + element + "]").array().at(0);
        handleMessage(element, value, true);
    }
    batchAnswers = nullptr;
    if (!answers.isEmpty())
        writeLine("[" + answers.join(',') + "]\n");
}

void McpServer::handleMessage(const QByteArray& bytes, const QJsonValue& message, bool inBatch)
{
    if (!message.isObject()) {
        sendError(QJsonValue::Null, -32600,
            QStringLiteral("Invalid Request: a message must be a JSON object, not %1")
                .arg(velto::jsonTypeName(message)));
        return;
    }
    const QJsonObject request = message.toObject();
    const QJsonValue id = request.value(QLatin1String("id"));
    if (!id.isUndefined() && !id.isNull() && !id.isString() && !id.isDouble()) {
        sendError(QJsonValue::Null, -32600,
            QStringLiteral("Invalid Request: the id must be a string, a number or null, not %1")
                .arg(velto::jsonTypeName(id)));
        return;
    }
    if (id.isDouble()) {
        // The text is used only when it is the number the parser read (with
        // "id" given twice, both must agree on which one counts).
        const QByteArray raw = velto::rawNumberMember(bytes, QStringLiteral("id"));
        if (!raw.isEmpty() && QJsonDocument::fromJson("[" + raw + "]").array().at(0).toDouble() == id.toDouble())
            requestRawId = raw;
    }
    const QString problem = requestProblem(request, inBatch);
    // An invalid request is answered, with its id where it has a usable one,
    // and never served.
    if (!problem.isEmpty())
        sendError(id.isUndefined() ? QJsonValue(QJsonValue::Null) : id, -32600,
            QStringLiteral("Invalid Request: %1").arg(problem));
    else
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

QJsonObject McpServer::initializeResult(const QJsonObject& params)
{
    const QString asked = params.value(QLatin1String("protocolVersion")).toString();
    QString version = latestProtocolVersion;
    for (const QString& known : protocolVersions)
        if (asked == known)
            version = known;
    // From now on the server keeps that version's rules.
    agreedVersion = version;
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
    const QJsonValue given = params.value(QLatin1String("arguments"));
    const QJsonObject arguments = given.toObject();
    velto::McpToolAnswer answer;
    if (!given.isUndefined() && !given.isObject()) {
        // Read as an object, anything else would run the tool with its
        // defaults, which is not what the client asked for.
        if (!isListedTool(name)) {
            sendError(id, -32602, QStringLiteral("Unknown tool: %1").arg(shortened(name)));
            return;
        }
        answer.handled = true;
        answer.isError = true;
        answer.text = QStringLiteral("%1: the arguments must be a JSON object, not %2; nothing was run")
                          .arg(shortened(name), velto::jsonTypeName(given));
    } else if (host.callTool) {
        answer = host.callTool(name, arguments);
    }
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
    if (line.size() > messageRoom())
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
    if (line.size() > messageRoom())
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

bool McpServer::isListedTool(const QString& name) const
{
    if (!host.toolList)
        return false;
    for (const QJsonValue& tool : host.toolList()) {
        if (tool.toObject().value(QLatin1String("name")).toString() == name)
            return true;
    }
    return false;
}

qint64 McpServer::messageRoom() const
{
    // The answers of a batch share one line, and so the limit of one message.
    qint64 used = 0;
    if (batchAnswers) {
        for (const QByteArray& answer : *batchAnswers)
            used += answer.size() + 1;
    }
    return velto::kMaxToolMessageBytes - used;
}

void McpServer::writeLine(const QByteArray& line)
{
    if (batchAnswers) {
        batchAnswers->append(line.chopped(1));
        return;
    }
    // A client that has gone away cannot be told anything; the answer is
    // dropped and the server goes on until its input ends.
    writeAll(host.outputFd, line);
}
