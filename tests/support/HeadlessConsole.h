#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace velto::test {

struct HeadlessRun {
    int exitCode = -1;
    QStringList replies; // one per input line
    QString standardError;
};

// Runs the velto-headless program on a model (empty: none) with the given
// command lines and splits its output into replies.
HeadlessRun runHeadless(const QString& stepPath, const QStringList& lines);

// One velto-headless process kept running, for tests whose later lines
// depend on earlier replies (such as the id of a new dimension).
class HeadlessSession {
public:
    explicit HeadlessSession(const QString& stepPath);
    ~HeadlessSession();

    bool isRunning() const;
    // Runs one line and waits for its reply; "<no reply>" with what the
    // program wrote to standard error when it gave none in time.
    QString send(const QString& line);
    // Closes the program's input and waits for it to end: its exit code, or
    // -1 when it crashed or did not end in time.
    int finish();
    QString standardError();

private:
    QProcess m_process;
    QByteArray m_pending;
};

} // namespace velto::test
