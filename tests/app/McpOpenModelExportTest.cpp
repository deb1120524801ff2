// A STEP model stored under an export's name (the reader takes it by its
// content), or an assembly whose part files are, opened by the programs a
// user or a tool client starts: no export writes over the model's file or a
// part file, whether its path is written as it was opened, relative to the
// working folder, through ".." or through a link. Each is refused with the
// reason, and the file keeps its bytes.
#include "tests/support/HeadlessConsole.h"
#include "tests/support/McpPipe.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using velto::test::McpPipe;

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Kind {
    QString suffix;
    // The console line that exports to a path of this kind.
    QString line;
};

const Kind kKinds[] = {
    { "dxf", "drawing export dxf " },
    { "pdf", "drawing export pdf " },
    { "json", "dimension export json " },
    { "csv", "dimension export csv " },
};

struct Target {
    QString path;
    QString refusal;
};

// The model "part.<suffix>" in `dir` and the ways of writing its path, each
// with the refusal it gets.
std::vector<Target> targetsOf(const QString& dir, const QString& suffix)
{
    const QString model = dir + "/part." + suffix;
    const QString fromModel = ": it is the file the open model was read from";
    const QString relative = QDir::current().relativeFilePath(model);
    const QString dotted = dir + "/sub/../part." + suffix;
    const QString link = dir + "/link." + suffix;
    return {
        { model, "Refused to write " + model + fromModel },
        { relative, "Refused to write " + relative + fromModel },
        { dotted, "Refused to write " + dotted + fromModel },
        { link, "Refused to write " + link + fromModel + ", " + model },
    };
}

// A fresh folder holding the holed block as "part.<suffix>" for every kind,
// a link to each and a folder "sub".
QString modelsUnderExportNames(const QString& name)
{
    const QString dir = velto::test::tempPath(name);
    QDir(dir).removeRecursively();
    EXPECT_TRUE(QDir().mkpath(dir + "/sub"));
    const TopoDS_Shape block = velto::test::makeBoxWithHoles();
    for (const Kind& kind : kKinds) {
        EXPECT_TRUE(velto::test::writeStep(block, dir + "/part." + kind.suffix));
        EXPECT_TRUE(QFile::link(dir + "/part." + kind.suffix, dir + "/link." + kind.suffix));
    }
    return dir;
}

TEST(OpenModelExports, TheToolServerRefusesToWriteOverTheOpenModel)
{
    const QString dir = modelsUnderExportNames("open-model-mcp");
    ASSERT_FALSE(QDir::isAbsolutePath(QDir::current().relativeFilePath(dir)));
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    for (const Kind& kind : kKinds) {
        const QString model = dir + "/part." + kind.suffix;
        SCOPED_TRACE(model.toStdString());
        const QByteArray before = bytesOf(model);
        ASSERT_TRUE(before.startsWith("ISO-10303-21;"));
        const QJsonObject opened = server.callTool("open_step", { { "path", model } });
        ASSERT_EQ(opened.value("isError"), false) << McpPipe::resultText(opened).toStdString();
        for (const Target& target : targetsOf(dir, kind.suffix)) {
            SCOPED_TRACE(target.path.toStdString());
            // The drawing through the console tool, the dimension list by
            // its own tool.
            const QJsonObject result = kind.line.startsWith("drawing")
                ? server.callTool("run_command", { { "line", QString(kind.line + target.path) } })
                : server.callTool("export_dimensions", { { "format", kind.suffix }, { "path", target.path } });
            EXPECT_EQ(result.value("isError"), true);
            EXPECT_EQ(McpPipe::resultText(result), target.refusal);
            EXPECT_EQ(bytesOf(model), before);
        }
        EXPECT_TRUE(QFileInfo(dir + "/link." + kind.suffix).isSymLink());
    }
    // Still the model: it opens again.
    const QJsonObject again = server.callTool("open_step", { { "path", QString(dir + "/part.dxf") } });
    EXPECT_EQ(again.value("isError"), false) << McpPipe::resultText(again).toStdString();
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

TEST(OpenModelExports, TheConsoleRefusesToWriteOverTheOpenModel)
{
    const QString dir = modelsUnderExportNames("open-model-headless");
    for (const Kind& kind : kKinds) {
        const QString model = dir + "/part." + kind.suffix;
        SCOPED_TRACE(model.toStdString());
        const QByteArray before = bytesOf(model);
        const std::vector<Target> targets = targetsOf(dir, kind.suffix);
        QStringList lines;
        for (const Target& target : targets)
            lines << kind.line + target.path;
        const velto::test::HeadlessRun run = velto::test::runHeadless(model, lines);
        ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        ASSERT_EQ(run.replies.size(), qsizetype(targets.size())) << run.standardError.toStdString();
        for (std::size_t i = 0; i < targets.size(); ++i)
            EXPECT_EQ(run.replies[qsizetype(i)], targets[i].refusal);
        EXPECT_EQ(bytesOf(model), before);
        EXPECT_TRUE(QFileInfo(dir + "/link." + kind.suffix).isSymLink());
    }
}

// An assembly whose part files bear the names of exports (the reader takes
// them by their content, and opens it without a word): "nut.dxf",
// "bolt.pdf", "plate.json", "lbr.csv" and, nested in the last, "rod.png".
struct PartFileKind {
    QString suffix;
    QString partFile;
    QString line; // the console line that exports to a path of this kind, if any
};

const PartFileKind kPartFileKinds[] = {
    { "dxf", "nut.dxf", "drawing export dxf " },
    { "pdf", "bolt.pdf", "drawing export pdf " },
    { "json", "plate.json", "dimension export json " },
    { "csv", "lbr.csv", "dimension export csv " },
    { "png", "rod.png", QString() },
};

// The assembly in a fresh folder `name` (by its canonical path, as the reader
// holds part files), a link "link.<suffix>" to each part file and a folder
// "sub".
QString assemblyWithPartFilesAsExports(const QString& name)
{
    QString dir = velto::test::tempPath(name);
    QDir(dir).removeRecursively();
    EXPECT_TRUE(QDir().mkpath(dir + "/sub"));
    dir = QFileInfo(dir).canonicalFilePath();
    QString error;
    EXPECT_FALSE(velto::test::writeAssemblyWithPartFilesNamedAsExports(dir, error).isEmpty()) << error.toStdString();
    for (const PartFileKind& kind : kPartFileKinds)
        EXPECT_TRUE(QFile::link(dir + "/" + kind.partFile, dir + "/link." + kind.suffix));
    return dir;
}

// The part file of `kind` in `dir` and the ways of writing its path, each
// with the refusal it gets.
std::vector<Target> partFileTargetsOf(const QString& dir, const PartFileKind& kind)
{
    const QString part = dir + "/" + kind.partFile;
    const QString ofPart = ": it is a part file the open model was read from";
    const QString relative = QDir::current().relativeFilePath(part);
    const QString dotted = dir + "/sub/../" + kind.partFile;
    const QString link = dir + "/link." + kind.suffix;
    return {
        { part, "Refused to write " + part + ofPart },
        { relative, "Refused to write " + relative + ofPart },
        { dotted, "Refused to write " + dotted + ofPart },
        { link, "Refused to write " + link + ofPart + ", " + part },
    };
}

std::vector<QByteArray> partFileBytes(const QString& dir)
{
    std::vector<QByteArray> bytes;
    for (const PartFileKind& kind : kPartFileKinds) {
        bytes.push_back(bytesOf(dir + "/" + kind.partFile));
        EXPECT_TRUE(bytes.back().startsWith("ISO-10303-21;")) << kind.partFile.toStdString();
    }
    return bytes;
}

TEST(OpenModelExports, TheToolServerRefusesToWriteOverAPartFileOfTheOpenAssembly)
{
    const QString dir = assemblyWithPartFilesAsExports("open-assembly-mcp");
    const std::vector<QByteArray> before = partFileBytes(dir);
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", QString(dir + "/frame.stp") } });
    ASSERT_EQ(opened.value("isError"), false) << McpPipe::resultText(opened).toStdString();
    const QString loaded = McpPipe::resultText(opened);
    // Quiet, and every part there whole: the nut and the plate are boxes,
    // the bolt and the rod cylinders.
    EXPECT_FALSE(loaded.contains("\nWarning: ") || loaded.contains("\nNote: ")) << loaded.toStdString();
    const QString box = QString::fromUtf8(" \u2014 6 faces, 12 edges, 8 vertices");
    const QString cylinder = QString::fromUtf8(" \u2014 3 faces, 3 edges, 2 vertices");
    const QStringList parts { "\"nut\"" + box, "\"bolt\"" + cylinder, "\"plate\"" + box, "\"rod\"" + cylinder };
    for (const QString& part : parts)
        EXPECT_EQ(loaded.count(part), 1) << part.toStdString() << " in " << loaded.toStdString();
    for (const PartFileKind& kind : kPartFileKinds) {
        for (const Target& target : partFileTargetsOf(dir, kind)) {
            SCOPED_TRACE(target.path.toStdString());
            const QJsonObject result = kind.suffix == "png" ? server.callTool("screenshot", { { "path", target.path } })
                : kind.line.startsWith("drawing")
                ? server.callTool("run_command", { { "line", QString(kind.line + target.path) } })
                : server.callTool("export_dimensions", { { "format", kind.suffix }, { "path", target.path } });
            EXPECT_EQ(result.value("isError"), true);
            EXPECT_EQ(McpPipe::resultText(result), target.refusal);
        }
        EXPECT_TRUE(QFileInfo(dir + "/link." + kind.suffix).isSymLink());
    }
    EXPECT_EQ(partFileBytes(dir), before);
    // The assembly opens whole as before.
    const QJsonObject again = server.callTool("open_step", { { "path", QString(dir + "/frame.stp") } });
    EXPECT_EQ(again.value("isError"), false);
    // The project the server saved meanwhile is restored with it.
    const QString reopened = McpPipe::resultText(again);
    EXPECT_TRUE(reopened.startsWith(loaded + "\nRestored from the project ")) << reopened.toStdString();
    EXPECT_FALSE(reopened.contains("\nWarning: ")) << reopened.toStdString();
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

TEST(OpenModelExports, TheConsoleRefusesToWriteOverAPartFileOfTheOpenAssembly)
{
    const QString dir = assemblyWithPartFilesAsExports("open-assembly-headless");
    const std::vector<QByteArray> before = partFileBytes(dir);
    std::vector<Target> targets;
    QStringList lines { "list" };
    for (const PartFileKind& kind : kPartFileKinds) {
        if (kind.line.isEmpty())
            continue;
        for (const Target& target : partFileTargetsOf(dir, kind)) {
            targets.push_back(target);
            lines << kind.line + target.path;
        }
    }
    lines << "list";
    const velto::test::HeadlessRun run = velto::test::runHeadless(dir + "/frame.stp", lines);
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_FALSE(run.standardError.contains("warning")) << run.standardError.toStdString();
    ASSERT_EQ(run.replies.size(), lines.size()) << run.standardError.toStdString();
    for (std::size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ(run.replies[qsizetype(i) + 1], targets[i].refusal);
    EXPECT_EQ(partFileBytes(dir), before);
    for (const PartFileKind& kind : kPartFileKinds)
        EXPECT_TRUE(QFileInfo(dir + "/link." + kind.suffix).isSymLink());
    // The assembly reads whole again.
    const velto::test::HeadlessRun again = velto::test::runHeadless(dir + "/frame.stp", { "list" });
    ASSERT_EQ(again.replies.size(), 1);
    EXPECT_EQ(again.replies[0], run.replies[0]);
    EXPECT_FALSE(again.standardError.contains("warning")) << again.standardError.toStdString();
}

} // namespace
