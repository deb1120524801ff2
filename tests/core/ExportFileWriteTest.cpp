#include "core/ExportFileWrite.h"
#include "core/OpenDocumentFiles.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velto {
namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A folder of its own: the test environment keeps its settings beside.
QString freshDir(const char* name)
{
    const QString dir = test::tempPath(QString::fromLatin1(name));
    EXPECT_TRUE(QDir().mkpath(dir));
    return dir;
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Every kind of thing that can stand at an export's name, and names that are
// no file of the format: only a regular file or a link is replaced (a link
// itself, never what it points to), nothing else is written, and no
// temporary file is left beside the target.
TEST(ExportFileWrite, WritesOnlyANewOrRegularFileOfItsFormat)
{
    const QString dir = freshDir("targets");
    writeFile(dir + "/victim.step", "ISO-10303-21;");
    writeFile(dir + "/notes.txt", "notes");
    writeFile(dir + "/old.pdf", "old pdf");
    ASSERT_TRUE(QFile::link(dir + "/notes.txt", dir + "/link.pdf"));
    ASSERT_TRUE(QFile::link(dir + "/victim.step", dir + "/two  blanks.json"));
    ASSERT_TRUE(QFile::link(dir + "/nowhere/missing.txt", dir + "/dangling.dxf"));
    ASSERT_TRUE(QFile::link("/dev/null", dir + "/device.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/pipe.pdf").constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(dir + "/folder.dxf"));
    {
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(server, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(dir + "/socket.json");
        ASSERT_LT(static_cast<std::size_t>(name.size()), sizeof(address.sun_path));
        std::copy(name.begin(), name.end(), address.sun_path);
        ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(server);
    }

    struct Case {
        QString name;
        QString suffix;
        ExportWrite result;
        QString message; // the refusal, for Refused
    };
    const Case cases[] = {
        { "new.pdf", "pdf", ExportWrite::Written, "" },
        { "old.pdf", "pdf", ExportWrite::Written, "" },
        { "UPPER.CSV", "csv", ExportWrite::Written, "" },
        { "link.pdf", "pdf", ExportWrite::Written, "" },
        { "two  blanks.json", "json", ExportWrite::Written, "" },
        { "dangling.dxf", "dxf", ExportWrite::Written, "" },
        { "device.csv", "csv", ExportWrite::Written, "" },
        { "victim.step", "pdf", ExportWrite::Refused,
            "Refused to write " + dir + "/victim.step: a PDF file must end in .pdf" },
        { "victim.step", "json", ExportWrite::Refused,
            "Refused to write " + dir + "/victim.step: a JSON file must end in .json" },
        { "sheet", "dxf", ExportWrite::Refused, "Refused to write " + dir + "/sheet: a DXF file must end in .dxf" },
        { "sheet.dxf.", "dxf", ExportWrite::Refused,
            "Refused to write " + dir + "/sheet.dxf.: a DXF file must end in .dxf" },
        { "pipe.pdf", "pdf", ExportWrite::Refused, "Refused to write " + dir + "/pipe.pdf: it is not a regular file" },
        { "socket.json", "json", ExportWrite::Refused,
            "Refused to write " + dir + "/socket.json: it is not a regular file" },
        { "folder.dxf", "dxf", ExportWrite::Folder, "" },
        { "no/such/folder.csv", "csv", ExportWrite::NoFolder, "" },
        { QString("nul") + QChar(0) + ".pdf", "pdf", ExportWrite::Refused,
            "Refused to write " + dir + "/nul\\0.pdf: the path contains a NUL character" },
    };
    for (const Case& c : cases) {
        const QString path = dir + "/" + c.name;
        SCOPED_TRACE(path.toStdString());
        QString message;
        const ExportWrite result = writeExportFile(path, c.suffix, "new " + c.suffix.toUtf8(), message);
        EXPECT_EQ(result, c.result) << message.toStdString();
        if (result == ExportWrite::Refused)
            EXPECT_EQ(message, c.message);
        EXPECT_EQ(refusedExportTarget(path, c.suffix), c.result == ExportWrite::Refused ? c.message : QString());
        if (c.result != ExportWrite::Written)
            continue;
        const QFileInfo written(path);
        EXPECT_FALSE(written.isSymLink());
        EXPECT_TRUE(written.isFile());
        EXPECT_EQ(readFile(path), "new " + c.suffix.toUtf8());
    }

    // What the links pointed to, and what was refused, is as it was.
    EXPECT_EQ(readFile(dir + "/victim.step"), "ISO-10303-21;");
    EXPECT_EQ(readFile(dir + "/notes.txt"), "notes");
    EXPECT_FALSE(QFileInfo::exists(dir + "/nowhere"));
    struct stat status { };
    ASSERT_EQ(::lstat(QFile::encodeName(dir + "/pipe.pdf").constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    ASSERT_EQ(::stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(entries(dir),
        QStringList({ "UPPER.CSV", "dangling.dxf", "device.csv", "folder.dxf", "link.pdf", "new.pdf", "notes.txt",
            "old.pdf", "pipe.pdf", "socket.json", "two  blanks.json", "victim.step" }));
}

// A new file gets the permissions the user's mask allows, a replaced file
// keeps its own, and a read-only file stays as it is.
TEST(ExportFileWrite, KeepsPermissionsAndReadOnlyFiles)
{
    const QString dir = freshDir("permissions");
    const mode_t mask = ::umask(022);
    QString message;
    EXPECT_EQ(writeExportFile(dir + "/new.csv", "csv", "a", message), ExportWrite::Written);
    writeFile(dir + "/private.csv", "old");
    ASSERT_TRUE(QFile::setPermissions(dir + "/private.csv", QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(writeExportFile(dir + "/private.csv", "csv", "b", message), ExportWrite::Written);
    writeFile(dir + "/locked.csv", "old");
    ASSERT_TRUE(QFile::setPermissions(dir + "/locked.csv", QFile::ReadOwner));
    EXPECT_EQ(writeExportFile(dir + "/locked.csv", "csv", "c", message), ExportWrite::ReadOnly);
    ::umask(mask);

    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(dir + "/new.csv").constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(QFile::encodeName(dir + "/private.csv").constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(readFile(dir + "/private.csv"), "b");
    EXPECT_EQ(readFile(dir + "/locked.csv"), "old");
    QFile::setPermissions(dir + "/locked.csv", QFile::ReadOwner | QFile::WriteOwner);
}

// A disk that fills up mid-write leaves the old file and no temporary.
TEST(ExportFileWrite, AShortWriteLeavesTheOldFile)
{
    const QString dir = freshDir("short");
    writeFile(dir + "/old.json", "old");
    QString message;
    {
        test::FileSizeLimit limit(1024);
        EXPECT_EQ(writeExportFile(dir + "/old.json", "json", QByteArray(4096, 'x'), message), ExportWrite::WriteFailed);
    }
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(readFile(dir + "/old.json"), "old");
    EXPECT_EQ(entries(dir), QStringList({ "old.json" }));
}

// The reader takes a model by its content, so a STEP file may bear any
// export's name. The open model and its project are never written over,
// however the path to them is written; a file of the same name and bytes
// elsewhere is, and so are they once the work that holds them is closed.
TEST(ExportFileWrite, NeverReplacesTheOpenModelOrItsProject)
{
    const QString dir = freshDir("open work");
    ASSERT_TRUE(QDir().mkpath(dir + "/sub"));
    const QByteArray step = "ISO-10303-21;\nHEADER;";
    const QByteArray project = "{\"formatVersion\": 1}";
    const QString fromModel = "the file the open model was read from";
    const QString ofProject = "the open model's project file";
    for (const QString suffix : { "dxf", "pdf", "json", "csv" }) {
        SCOPED_TRACE(suffix.toStdString());
        const QString model = dir + "/part." + suffix;
        const QString work = dir + "/work." + suffix;
        writeFile(model, step);
        writeFile(work, project);
        ASSERT_TRUE(QFile::link(model, dir + "/link." + suffix));
        ASSERT_EQ(
            ::link(QFile::encodeName(model).constData(), QFile::encodeName(dir + "/hard." + suffix).constData()), 0);
        const QString relative = QDir::current().relativeFilePath(model);
        ASSERT_TRUE(QDir::isRelativePath(relative));
        const DocumentFilesHold hold([&] { return DocumentFiles { model, work, {} }; });

        struct Case {
            QString path;
            QString message;
        };
        const Case cases[] = {
            { model, "Refused to write " + model + ": it is " + fromModel },
            { relative, "Refused to write " + relative + ": it is " + fromModel },
            { dir + "/sub/../part." + suffix,
                "Refused to write " + dir + "/sub/../part." + suffix + ": it is " + fromModel },
            { dir + "/link." + suffix,
                "Refused to write " + dir + "/link." + suffix + ": it is " + fromModel + ", " + model },
            { dir + "/hard." + suffix,
                "Refused to write " + dir + "/hard." + suffix + ": it is " + fromModel + ", " + model },
            { work, "Refused to write " + work + ": it is " + ofProject },
            { dir + "/sub/../work." + suffix,
                "Refused to write " + dir + "/sub/../work." + suffix + ": it is " + ofProject },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path.toStdString());
            QString message;
            EXPECT_EQ(writeExportFile(c.path, suffix, "export", message), ExportWrite::Refused);
            EXPECT_EQ(message, c.message);
            EXPECT_EQ(refusedExportTarget(c.path, suffix), c.message);
        }
        EXPECT_EQ(readFile(model), step);
        EXPECT_EQ(readFile(work), project);
        EXPECT_TRUE(QFileInfo(dir + "/link." + suffix).isSymLink());

        writeFile(dir + "/sub/part." + suffix, step);
        QString message;
        EXPECT_EQ(writeExportFile(dir + "/sub/part." + suffix, suffix, "export", message), ExportWrite::Written);
        EXPECT_EQ(readFile(dir + "/sub/part." + suffix), "export");
    }
    QString message;
    EXPECT_EQ(writeExportFile(dir + "/part.csv", "csv", "export", message), ExportWrite::Written)
        << message.toStdString();
    EXPECT_EQ(readFile(dir + "/part.csv"), "export");
}

} // namespace
} // namespace velto

namespace velto {
namespace {

// An assembly's part files are the user's work as its own file is: while
// the model read from them is open, none is written over, however the path
// names it, and the refusal names the part file where the path names it
// another way. A part file gone or replaced since the open still counts by
// its name: a file written there is what the assembly would read next.
// Saves of the project are held to the model's files alone.
TEST(ExportFileWrite, NeverReplacesAPartFileOfTheOpenModel)
{
    const QString dir = QFileInfo(freshDir("open parts")).canonicalFilePath();
    ASSERT_FALSE(dir.isEmpty());
    ASSERT_TRUE(QDir().mkpath(dir + "/sub"));
    const QByteArray step = "ISO-10303-21;\nHEADER;";
    const QString assembly = dir + "/frame.stp";
    const QString project = dir + "/frame.vlt";
    const QString nut = dir + "/nut.dxf";
    const QString bolt = dir + "/bolt.pdf";
    const QString plate = dir + "/plate.json";
    const QString lbr = dir + "/lbr.csv";
    for (const QString& file : { assembly, nut, bolt, plate, lbr })
        writeFile(file, step);
    ASSERT_TRUE(QFile::link(lbr, dir + "/link.csv"));
    ASSERT_TRUE(QFile::link(dir, dir + "/alias"));
    ASSERT_EQ(::link(QFile::encodeName(nut).constData(), QFile::encodeName(dir + "/hard.dxf").constData()), 0);
    const QString relative = QDir::current().relativeFilePath(bolt);
    ASSERT_TRUE(QDir::isRelativePath(relative));
    const QString part = ": it is a part file the open model was read from";

    struct Case {
        QString path;
        QString suffix;
        QString message;
    };
    const auto refuse = [](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QString(c.path).replace(QChar(0), "\\0").toStdString());
            QString message;
            EXPECT_EQ(writeExportFile(c.path, c.suffix, "export", message), ExportWrite::Refused);
            EXPECT_EQ(message, c.message);
        }
    };
    {
        const DocumentFilesHold hold([&] { return DocumentFiles { assembly, project, { nut, bolt, plate, lbr } }; });
        refuse({
            { nut, "dxf", "Refused to write " + nut + part },
            { relative, "pdf", "Refused to write " + relative + part },
            { dir + "/sub/../plate.json", "json", "Refused to write " + dir + "/sub/../plate.json" + part },
            { dir + "/link.csv", "csv", "Refused to write " + dir + "/link.csv" + part + ", " + lbr },
            { dir + "/hard.dxf", "dxf", "Refused to write " + dir + "/hard.dxf" + part + ", " + nut },
            { dir + "/alias/bolt.pdf", "pdf", "Refused to write " + dir + "/alias/bolt.pdf" + part + ", " + bolt },
            // The system would cut the name at the NUL, and write the part.
            { nut + QChar(0) + ".dxf", "dxf",
                "Refused to write " + nut + "\\0.dxf: the path contains a NUL character" },
            { QString(), "dxf", "Refused to write : a DXF file must end in .dxf" },
        });
        for (const QString& file : { nut, bolt, plate, lbr })
            EXPECT_EQ(readFile(file), step) << file.toStdString();
        EXPECT_TRUE(QFileInfo(dir + "/link.csv").isSymLink());
        EXPECT_EQ(refusedOverOpenDocument(QString()), QString());
        EXPECT_EQ(refusedOverOpenDocument(nut + QChar(0)), QString());

        // Gone since the open, or another file in its place.
        ASSERT_TRUE(QFile::remove(plate));
        ASSERT_TRUE(QFile::link(plate, dir + "/gone.json"));
        ASSERT_TRUE(QFile::remove(bolt));
        writeFile(bolt, "a newer part");
        refuse({
            { plate, "json", "Refused to write " + plate + part },
            { dir + "/alias/plate.json", "json",
                "Refused to write " + dir + "/alias/plate.json" + part + ", " + plate },
            { dir + "/gone.json", "json", "Refused to write " + dir + "/gone.json" + part + ", " + plate },
            { bolt, "pdf", "Refused to write " + bolt + part },
        });
        EXPECT_FALSE(QFileInfo::exists(plate));
        EXPECT_EQ(readFile(bolt), "a newer part");

        // A project is saved over its own file, never over the model's.
        EXPECT_EQ(refusedOverOpenModel(project), QString());
        EXPECT_EQ(
            refusedOverOpenDocument(project), "Refused to write " + project + ": it is the open model's project file");
        EXPECT_EQ(refusedOverOpenModel(dir + "/link.csv"), "Refused to write " + dir + "/link.csv" + part + ", " + lbr);
        EXPECT_EQ(refusedOverOpenModel(assembly),
            "Refused to write " + assembly + ": it is the file the open model was read from");
    }
    QString message;
    EXPECT_EQ(writeExportFile(nut, "dxf", "export", message), ExportWrite::Written) << message.toStdString();
    EXPECT_EQ(readFile(nut), "export");
}

} // namespace
} // namespace velto
