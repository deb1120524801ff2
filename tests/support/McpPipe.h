#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace velto::test {

// The whole environment of a test's program: HOME, the settings folder and
// the runtime folder in the test's own folder (never the user's), no leak
// checks, no display.
QProcessEnvironment bareProgramEnvironment();

// One `velto --mcp` process driven one request at a time, as a client does:
// each call writes a request line and waits for its answer line.
class McpPipe {
public:
    // `environment` is the whole environment of the program (add HOME and
    // the settings folder of the test to it).
    McpPipe(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    ~McpPipe();

    bool isRunning() const;
    // The answer's "result" (or "error") object; an empty object when no
    // answer came in time.
    QJsonObject request(const QString& method, const QJsonObject& params = {});
    QJsonObject callTool(const QString& name, const QJsonObject& arguments);
    // Writes `line` as it is, with a line feed, and returns the lines the
    // program writes before its answer to a ping sent right behind it: the
    // answer to `line`, or none when it gets none.
    QList<QByteArray> exchange(const QByteArray& line);
    // The text of a tool result (its first content element).
    static QString resultText(const QJsonObject& result);
    // Closes the program's input and waits for it to end: its exit code, or
    // -1 when it crashed or did not end in time.
    int finish();
    QString standardError();

private:
    QProcess m_process;
    // The next whole line the program writes; empty when none came in time.
    QByteArray nextLine();

    QByteArray m_pending;
    int m_nextId = 1;
};

} // namespace velto::test
