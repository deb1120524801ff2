#include "tests/support/HeadlessConsole.h"

#include <QProcess>

namespace velto::test {

HeadlessRun runHeadless(const QString& stepPath, const QStringList& lines)
{
    QProcess process;
    QStringList arguments;
    if (!stepPath.isEmpty())
        arguments << stepPath;
    process.start(QStringLiteral(VELTO_HEADLESS_PATH), arguments);
    HeadlessRun run;
    if (!process.waitForStarted(30000)) {
        run.standardError = process.errorString();
        return run;
    }
    QByteArray input;
    for (const QString& line : lines)
        input += line.toUtf8() + '\n';
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(300000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardError = QString::fromUtf8(process.readAllStandardError());
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString separator = QStringLiteral("\n%%\n");
    while (!out.isEmpty()) {
        const qsizetype at = out.indexOf(separator);
        if (at < 0)
            break;
        run.replies << out.left(at);
        out = out.mid(at + separator.size());
    }
    return run;
}

} // namespace velto::test
