#include "assistant/McpServer.h"

#include "assistant/McpLineReader.h"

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
    pendingLines.append(line);
    // A tool call that keeps the event loop running lets further lines in;
    // they wait here for the drain further up the stack, so requests never
    // overlap and answers keep the order of the requests.
    if (draining)
        return;
    draining = true;
    while (!pendingLines.isEmpty())
        handleLine(pendingLines.takeFirst());
    draining = false;
    if (endOfInputPending) {
        endOfInputPending = false;
        host.endOfInput();
    }
}

void McpServer::handleEndOfInput()
{
    // Input that ends during a long call ends the server after that call and
    // every line still waiting behind it have been answered.
    if (draining) {
        endOfInputPending = true;
        return;
    }
    host.endOfInput();
}

void McpServer::handleLine(const QString& line)
{
    if (line.trimmed().isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        sendError(QJsonValue::Null, -32700, QStringLiteral("Parse error: %1").arg(error.errorString()));
        return;
    }
    if (!document.isObject()) {
        // Batches are not supported.
        sendError(QJsonValue::Null, -32700, QStringLiteral("Parse error: a message must be a JSON object"));
        return;
    }
    handleRequest(document.object());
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
        sendError(id, -32601, QStringLiteral("Method not found: %1").arg(method));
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
        sendError(id, -32602, QStringLiteral("Unknown tool: %1").arg(name));
        return;
    }
    // The client may read the project file as soon as it has the answer.
    const QString saveError = host.flushPendingSave ? host.flushPendingSave() : QString();
    QJsonArray content { QJsonObject {
        { QStringLiteral("type"), QStringLiteral("text") },
        { QStringLiteral("text"), answer.text },
    } };
    // The tool did its work, so its own outcome stands; that the work is not
    // on disk is told beside it.
    if (!saveError.isEmpty())
        content.append(QJsonObject {
            { QStringLiteral("type"), QStringLiteral("text") },
            { QStringLiteral("text"), QStringLiteral("Failed to save .vlt project: %1").arg(saveError) },
        });
    QJsonObject result {
        { QStringLiteral("content"), content },
        { QStringLiteral("isError"), answer.isError },
    };
    if (!answer.structured.isEmpty())
        result.insert(QStringLiteral("structuredContent"), answer.structured);
    sendResult(id, result);
}

void McpServer::sendResult(const QJsonValue& id, const QJsonObject& result)
{
    writeMessage(QJsonObject {
        { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
        { QStringLiteral("id"), id },
        { QStringLiteral("result"), result },
    });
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
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append('\n');
    // A client that has gone away cannot be told anything; the answer is
    // dropped and the server goes on until its input ends.
    writeAll(host.outputFd, bytes);
}
