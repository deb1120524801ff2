/*
 * Exchanges JSON-RPC 2.0 messages with a child process, one message per line in each direction.
 * request waits for the answer with its own id, while exchange sends raw text and uses a ping as
 * an end marker. Both take ids from one counter and share the buffer of unread output, so calls
 * must follow one another and not overlap.
 */
#include "tests/support/McpPipe.h"

#include "tests/support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velto::test {

QProcessEnvironment bareProgramEnvironment()
{
    // A default-constructed environment is empty, so PATH and the other variables of the test
    // process are not passed on.
    QProcessEnvironment environment;
    environment.insert("HOME", tempDir());
    environment.insert("XDG_CONFIG_HOME", tempPath("config"));
    environment.insert("XDG_RUNTIME_DIR", tempDir());
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

McpPipe::McpPipe(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.start(program, QStringList { QStringLiteral("--mcp") } + arguments);
    m_process.waitForStarted(30000);
}

McpPipe::~McpPipe()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    // The program gets a minute to end by itself after its input closes; only then is it killed.
    if (!m_process.waitForFinished(60000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool McpPipe::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QJsonObject McpPipe::request(const QString& method, const QJsonObject& params)
{
    const int id = m_nextId++;
    const QJsonObject message { { QStringLiteral("jsonrpc"), QStringLiteral("2.0") }, { QStringLiteral("id"), id },
        { QStringLiteral("method"), method }, { QStringLiteral("params"), params } };
    m_process.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    for (;;) {
        const qsizetype end = m_pending.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            const QJsonObject answer = QJsonDocument::fromJson(line).object();
            // Skips and discards notifications, late answers to earlier requests and string ids. A
            // missing or non-numeric id reads as -1, which never matches because the counter
            // starts at 1.
            if (answer.value(QStringLiteral("id")).toInt(-1) != id)
                continue;
            // The caller gets the bare object and must tell an error from a result by its keys. An
            // answer with neither gives an empty object, as a timeout does.
            return answer.contains(QStringLiteral("result")) ? answer.value(QStringLiteral("result")).toObject()
                                                             : answer.value(QStringLiteral("error")).toObject();
        }
        // Opening a real assembly under the sanitizers takes a while.
        if (!m_process.waitForReadyRead(300000))
            return {};
        m_pending += m_process.readAllStandardOutput();
    }
}

QByteArray McpPipe::nextLine()
{
    for (;;) {
        const qsizetype end = m_pending.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            // The line feed is removed, so a blank line from the program looks the same as no
            // answer.
            return line;
        }
        if (!m_process.waitForReadyRead(300000))
            return {};
        m_pending += m_process.readAllStandardOutput();
    }
}

QList<QByteArray> McpPipe::exchange(const QByteArray& line)
{
    // A string id such as "sync-5" cannot equal a numeric id from request.
    const QString sync = QStringLiteral("sync-%1").arg(m_nextId++);
    const QJsonObject ping { { QStringLiteral("jsonrpc"), QStringLiteral("2.0") }, { QStringLiteral("id"), sync },
        { QStringLiteral("method"), QStringLiteral("ping") } };
    // This relies on the program answering in the order it reads: the ping's answer then marks the
    // end of what the first line produced.
    m_process.write(line + '\n' + QJsonDocument(ping).toJson(QJsonDocument::Compact) + '\n');
    QList<QByteArray> answers;
    for (;;) {
        const QByteArray answer = nextLine();
        // An empty line also ends the loop, which returns the answers gathered so far.
        if (answer.isEmpty() || QJsonDocument::fromJson(answer).object().value(QStringLiteral("id")) == sync)
            return answers;
        answers << answer;
    }
}

QJsonObject McpPipe::callTool(const QString& name, const QJsonObject& arguments)
{
    return request(QStringLiteral("tools/call"),
        QJsonObject { { QStringLiteral("name"), name }, { QStringLiteral("arguments"), arguments } });
}

QString McpPipe::resultText(const QJsonObject& result)
{
    // A missing step in this chain yields an undefined value and finally an empty string, so error
    // objects are accepted too.
    return result.value(QStringLiteral("content")).toArray().at(0).toObject().value(QStringLiteral("text")).toString();
}

int McpPipe::finish()
{
    m_process.closeWriteChannel();
    // On a timeout the process is left running, and the destructor ends it.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(120000))
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString McpPipe::standardError()
{
    // Reading consumes the output: a second call returns only what has arrived since.
    return QString::fromUtf8(m_process.readAllStandardError());
}

} // namespace velto::test
