// A STEP model stored under an export's name (the reader takes it by its
// content) and opened by the programs a user or a tool client starts: no
// export writes over it, whether its path is written as it was opened,
// relative to the working folder, through ".." or through a link. Each is
// refused with the reason, and the file keeps its bytes.
#include "tests/support/HeadlessConsole.h"
#include "tests/support/McpPipe.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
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

} // namespace
