/*
 * Feeds command lines to the headless program's standard input and cuts its standard output into
 * replies at "%%" lines. runHeadless sends everything at once and splits the output after the
 * process ends, while HeadlessSession sends one line and blocks until its reply is complete. A
 * session keeps bytes it has read but not yet returned in m_pending, so replies stay in step with
 * the lines sent.
 */
#include "tests/support/HeadlessConsole.h"

#include "tests/support/BuildPaths.h"

#include <QProcess>

namespace velto::test {

HeadlessRun runHeadless(const QString& stepPath, const QStringList& lines)
{
    QProcess process;
    QStringList arguments;
    if (!stepPath.isEmpty())
        arguments << stepPath;
    process.start(QString::fromUtf8(velto::build::headlessProgram()), arguments);
    HeadlessRun run;
    // A program that does not start leaves the exit code at -1 and the replies empty, with the
    // reason in standardError.
    if (!process.waitForStarted(30000)) {
        run.standardError = process.errorString();
        return run;
    }
    QByteArray input;
    for (const QString& line : lines)
        input += line.toUtf8() + '\n';
    process.write(input);
    // Signals end of input once the queued lines are written; a program that reads until then
    // would otherwise keep the wait below going until its timeout.
    process.closeWriteChannel();
    process.waitForFinished(300000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardError = QString::fromUtf8(process.readAllStandardError());
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString separator = QStringLiteral("\n%%\n");
    // "a\n%%\nb\n%%\n" gives the replies "a" and "b"; a tail without a separator is dropped.
    while (!out.isEmpty()) {
        const qsizetype at = out.indexOf(separator);
        if (at < 0)
            break;
        run.replies << out.left(at);
        out = out.mid(at + separator.size());
    }
    return run;
}

HeadlessSession::HeadlessSession(const QString& stepPath)
{
    QStringList arguments;
    if (!stepPath.isEmpty())
        arguments << stepPath;
    m_process.start(QString::fromUtf8(velto::build::headlessProgram()), arguments);
    m_process.waitForStarted(30000);
}

HeadlessSession::~HeadlessSession()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(30000))
        m_process.kill();
}

int HeadlessSession::finish()
{
    m_process.closeWriteChannel();
    // The state is checked first because waitForFinished also returns false for a process that has
    // already ended.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(300000))
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString HeadlessSession::standardError()
{
    return QString::fromUtf8(m_process.readAllStandardError());
}

bool HeadlessSession::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QString HeadlessSession::send(const QString& line)
{
    m_process.write(line.toUtf8() + '\n');
    // Each reply ends with a line holding only "%%"; an empty reply is that
    // line alone.
    const QByteArray separator("\n%%\n");
    // The buffer is searched before reading, since one read can bring several replies or part of
    // one. Decoding waits for the whole reply, so a UTF-8 character split between two reads stays
    // intact.
    for (;;) {
        const qsizetype at = m_pending.indexOf(separator);
        if (at >= 0) {
            const QString reply = QString::fromUtf8(m_pending.left(at));
            m_pending.remove(0, at + separator.size());
            return reply;
        }
        if (!m_process.waitForReadyRead(300000))
            return QStringLiteral("<no reply> ") + QString::fromUtf8(m_process.readAllStandardError());
        m_pending += m_process.readAllStandardOutput();
    }
}

} // namespace velto::test
