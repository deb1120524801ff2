#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace velto::test {

// A scripted chat-completions gateway on 127.0.0.1 in a python3 process of
// its own (loopback_chat_server.py): it serves `answers` in order, the last
// one repeating, and logs every request it receives.
class LoopbackChatServer {
public:
    // Starts the server; a failure to start fails the current test.
    explicit LoopbackChatServer(const QJsonArray& answers);
    ~LoopbackChatServer();
    LoopbackChatServer(const LoopbackChatServer&) = delete;
    LoopbackChatServer& operator=(const LoopbackChatServer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>/api/v1"
    QString baseUrl() const;
    // Every request so far: {"method", "path", "headers" (lower-case names),
    // "body" (text), "time" (seconds since the epoch)}.
    QJsonArray requests() const;

private:
    QProcess m_process;
    QString m_logPath;
    int m_port = 0;
};

// A 200 answer whose only choice has `message`, with optional usage.
QJsonObject chatAnswer(const QJsonObject& message, const QJsonObject& usage = {});
// An assistant message that calls one tool.
QJsonObject toolCallMessage(const QString& id, const QString& name, const QString& arguments, const QString& text = {});

} // namespace velto::test
