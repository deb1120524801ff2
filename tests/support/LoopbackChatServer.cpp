/*
 * Runs a Python chat server whose answers come from a JSON file and whose requests are read back
 * from a log file. The constructor writes the answers, starts the process and takes the port from
 * its first output line, which baseUrl then uses. requests reads the log afresh on each call, so
 * it can be called repeatedly while the server runs. chatAnswer and toolCallMessage build entries
 * for the answer list.
 */
#include "tests/support/LoopbackChatServer.h"

#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

namespace velto::test {

LoopbackChatServer::LoopbackChatServer(const QJsonArray& answers)
{
    // A new id for each instance keeps the files of several servers in one folder apart.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QString scriptPath = tempPath(QStringLiteral("chat-script-%1.json").arg(tag));
    m_logPath = tempPath(QStringLiteral("chat-log-%1.jsonl").arg(tag));
    QFile script(scriptPath);
    // ADD_FAILURE records the failure without leaving the constructor, so the return is needed;
    // the port then stays 0.
    if (!script.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << scriptPath.toStdString();
        return;
    }
    script.write(QJsonDocument(answers).toJson());
    // Closing flushes the answers to disk before the server is started with this file.
    script.close();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
        { sourceDir() + QStringLiteral("/tests/support/loopback_chat_server.py"), scriptPath, m_logPath });
    if (!m_process.waitForStarted(kEventTimeoutMs) || !m_process.waitForReadyRead(kEventTimeoutMs)) {
        ADD_FAILURE() << "the loopback chat server did not start";
        return;
    }
    // Text that is not a number converts to 0, so the check below catches it too.
    m_port = m_process.readLine().trimmed().toInt();
    if (m_port <= 0)
        ADD_FAILURE() << "the loopback chat server gave no port";
}

LoopbackChatServer::~LoopbackChatServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // Waits for the killed process to be gone before the QProcess member is destroyed.
        m_process.waitForFinished(5000);
    }
}

QString LoopbackChatServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_port);
}

QJsonArray LoopbackChatServer::requests() const
{
    QJsonArray result;
    QFile log(m_logPath);
    // A log that cannot be opened gives an empty array, just like a log without requests.
    if (!log.open(QIODevice::ReadOnly))
        return result;
    while (!log.atEnd()) {
        const QByteArray line = log.readLine().trimmed();
        if (!line.isEmpty())
            result.append(QJsonDocument::fromJson(line).object());
    }
    return result;
}

QJsonObject chatAnswer(const QJsonObject& message, const QJsonObject& usage)
{
    // The finish reason follows from the message: a "tool_calls" key gives "tool_calls", anything
    // else "stop".
    QJsonObject body { { "choices",
        QJsonArray { QJsonObject {
            { "message", message }, { "finish_reason", message.contains("tool_calls") ? "tool_calls" : "stop" } } } } };
    if (!usage.isEmpty())
        body.insert("usage", usage);
    return QJsonObject { { "status", 200 }, { "body", body } };
}

QJsonObject toolCallMessage(const QString& id, const QString& name, const QString& arguments, const QString& text)
{
    // The arguments travel as a string of JSON text, as the chat-completions format has it, not as
    // a nested object.
    const QJsonObject call { { "id", id }, { "type", "function" },
        { "function", QJsonObject { { "name", name }, { "arguments", arguments } } } };
    QJsonObject message { { "role", "assistant" }, { "tool_calls", QJsonArray { call } } };
    message.insert("content", text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text));
    return message;
}

} // namespace velto::test
