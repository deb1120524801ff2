// Where the console's exports may write, end to end through velto-headless:
// every exporter (drawing PDF and DXF, dimension JSON, CSV and DXF) writes
// only a file of its own format, replaces a link instead of following it,
// and leaves FIFOs and the model's own files alone.
#include "tests/console/QStringPrinter.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool isFifo(const QString& path)
{
    struct stat status { };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

TEST(ExportTargetsHeadless, ExportsWriteOnlyFilesOfTheirFormat)
{
    const QString dir = velto::test::tempPath("targets");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString step = dir + "/victim.step";
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100.0, 60.0, 20.0), step));
    const QByteArray stepBytes = readFile(step);
    {
        QFile notes(dir + "/notes.txt");
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("notes");
    }

    velto::test::HeadlessSession session(step);
    ASSERT_TRUE(session.isRunning());
    ASSERT_TRUE(session.send("dimension overall").contains("\"success\": true"));

    const char* const exports[] = { "drawing export pdf", "drawing export dxf", "dimension export json",
        "dimension export csv", "dimension export dxf" };
    for (const char* command : exports) {
        const QString format = QString::fromLatin1(command).section(' ', 2);
        SCOPED_TRACE(command);
        // The model's own file under any export's name is refused.
        const QString onStep = session.send(QString("%1 %2").arg(command, step));
        EXPECT_FALSE(onStep.startsWith("Exported")) << onStep.toStdString();
        EXPECT_TRUE(onStep.contains("victim.step")) << onStep.toStdString();
        EXPECT_EQ(readFile(step), stepBytes);

        // A name without the format's suffix.
        const QString bare = dir + "/sheet";
        const QString onBare = session.send(QString("%1 %2").arg(command, bare));
        EXPECT_FALSE(onBare.startsWith("Exported")) << onBare.toStdString();
        EXPECT_FALSE(QFileInfo::exists(bare));

        // A FIFO answers at once with a refusal; nothing waits on it.
        const QString fifo = dir + "/pipe." + format;
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        EXPECT_EQ(session.send(QString("%1 %2").arg(command, fifo)),
            "Refused to write " + fifo + ": it is not a regular file");
        EXPECT_TRUE(isFifo(fifo));
        QFile::remove(fifo);

        // A link (two blanks in its name) is replaced by the export; the
        // file it pointed to stays.
        const QString link = dir + "/a  b." + format;
        ASSERT_TRUE(QFile::link(dir + "/notes.txt", link));
        EXPECT_TRUE(session.send(QString("%1 %2").arg(command, link)).startsWith("Exported"));
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_GT(QFileInfo(link).size(), 0);
        EXPECT_EQ(readFile(dir + "/notes.txt"), "notes");
        QFile::remove(link);
    }
    // Nothing but the model and the untouched notes is left.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "notes.txt", "victim.step" }));
    EXPECT_EQ(session.finish(), 0);
}

} // namespace
