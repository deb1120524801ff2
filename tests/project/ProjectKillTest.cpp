// A process killed with SIGKILL at any moment of saving a project leaves a
// project that reads: the previous one or the new one, never a mixture.
#include "project/ProjectFile.h"

#include "tests/support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

TEST(ProjectKill, SigkillDuringSavesLeavesAReadableProject)
{
    const QString step = velto::test::tempPath(QStringLiteral("part.step"));
    const QString project = velto::test::tempPath(QStringLiteral("part.vlt"));
    {
        QFile file(step);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ISO-10303-21;\nEND-ISO-10303-21;\n");
    }
    // Large enough that a write takes a while, so kills land inside writes.
    const int lines = 3000;
    const int delaysMs[] = { 0, 7, 23, 61, 150 };
    for (const int delay : delaysMs) {
        QProcess writer;
        writer.start(QStringLiteral(VELTO_PROJECT_WRITE_LOOP), { project, step, QString::number(lines) });
        ASSERT_TRUE(writer.waitForStarted(velto::test::kEventTimeoutMs));
        QElapsedTimer waited;
        waited.start();
        while (!writer.canReadLine() && waited.elapsed() < 60000)
            writer.waitForReadyRead(1000);
        ASSERT_EQ(writer.readLine().trimmed(), QByteArray("written")) << writer.readAllStandardError().toStdString();
        QThread::msleep(static_cast<unsigned long>(delay));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(10000));
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);

        velto::ProjectData read;
        QString error;
        ASSERT_TRUE(velto::readProjectFile(project, read, error))
            << "after " << delay << " ms: " << error.toStdString();
        const auto count = static_cast<int>(read.drawingSketch.size());
        EXPECT_TRUE(count == lines || count == lines + 1) << count;
    }
}
