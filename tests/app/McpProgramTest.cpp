// The `velto --mcp` program on raw pipes, started as AI clients start it: in
// the background, without a display, with a bare environment. The cases here
// are lines that no client library sends, calls that would write where they
// must not, and files and disks that refuse what the program needs of them.
#include "core/PartIndex.h"
#include "project/ProjectFile.h"
#include "project/SourceIdentity.h"
#include "tests/support/DamagedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

struct McpRun {
    int exitCode = -1;
    bool finished = false;
    QList<QJsonObject> messages;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs the program on the given input until it ends by itself; every line on
// its standard output must be one JSON object.
McpRun runMcp(const QByteArray& input, const QStringList& extraArguments = {},
    const QList<std::pair<QString, QString>>& extraEnvironment = {}, const std::function<void()>& childSetup = {})
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : extraEnvironment)
        environment.insert(name, value);
    environment.insert("HOME", velto::test::tempDir());
    environment.insert("XDG_CONFIG_HOME", velto::test::tempPath("config"));
    environment.insert("XDG_RUNTIME_DIR", velto::test::tempDir());
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess process;
    process.setProcessEnvironment(environment);
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    process.start(VELTO_PROGRAM, QStringList { "--mcp" } + extraArguments);
    McpRun run;
    if (!process.waitForStarted(30000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    run.finished = process.waitForFinished(300000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    for (const QByteArray& line : run.standardOutput.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_TRUE(error.error == QJsonParseError::NoError && document.isObject())
            << "not a protocol line: " << line.toStdString();
        run.messages.append(document.object());
    }
    return run;
}

QByteArray toolCall(int id, const QString& name, const QJsonObject& arguments)
{
    const QJsonObject params { { "name", name }, { "arguments", arguments } };
    return QJsonDocument(
               QJsonObject { { "jsonrpc", "2.0" }, { "id", id }, { "method", "tools/call" }, { "params", params } })
               .toJson(QJsonDocument::Compact)
        + "\n";
}

QJsonValue errorCode(const QJsonObject& message)
{
    return message.value("error").toObject().value("code");
}

// The texts of a tool answer's content, one per element.
QStringList contentTexts(const QJsonObject& message)
{
    QStringList texts;
    for (const QJsonValue& item : message.value("result").toObject().value("content").toArray())
        texts << item.toObject().value("text").toString();
    return texts;
}

QString resultText(const QJsonObject& message)
{
    return message.value("result").toObject().value("content").toArray().at(0).toObject().value("text").toString();
}

bool resultIsError(const QJsonObject& message)
{
    return message.value("result").toObject().value("isError").toBool();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(McpProgram, AnswersRawLinesWithoutADisplayAndEndsWithItsInput)
{
    const McpRun run
        = runMcp("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{"
                 "\"protocolVersion\":\"2025-03-26\"}}\r\n"
                 "[1]\n"
                 "{\n"
                 "\n"
                 "  \r\n"
                 "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"resources/list\"}\n"
                 "{\"jsonrpc\":\"2.0\",\"method\":\"resources/list\"}\n"
                 "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
                 "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"no_such_tool\"}}\n"
                 "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"ping\"}");
    ASSERT_TRUE(run.finished) << run.standardError.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 6) << run.standardOutput.toStdString();

    EXPECT_EQ(run.messages[0].value("id"), 1);
    EXPECT_EQ(run.messages[0].value("result").toObject().value("protocolVersion"), "2025-03-26");
    EXPECT_EQ(run.messages[0].value("result").toObject().value("serverInfo").toObject().value("version"), "0.1.0");
    for (int i : { 1, 2 }) {
        EXPECT_TRUE(run.messages[i].value("id").isNull()) << i;
        EXPECT_EQ(errorCode(run.messages[i]), -32700) << i;
    }
    EXPECT_EQ(run.messages[3].value("id"), 7);
    EXPECT_EQ(errorCode(run.messages[3]), -32601);
    EXPECT_EQ(run.messages[4].value("id"), 2);
    EXPECT_EQ(errorCode(run.messages[4]), -32602);
    EXPECT_EQ(run.messages[4].value("error").toObject().value("message"), "Unknown tool: no_such_tool");
    EXPECT_EQ(run.messages[5], QJsonObject({ { "jsonrpc", "2.0" }, { "id", 3 }, { "result", QJsonObject() } }));
    // Nothing but whole protocol lines, no carriage returns.
    EXPECT_FALSE(run.standardOutput.contains('\r'));
    EXPECT_TRUE(run.standardOutput.endsWith('\n'));
}

TEST(McpProgram, EndsAtOnceOnEmptyInput)
{
    const McpRun run = runMcp("");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardOutput.isEmpty());
}

TEST(McpProgram, APingSentDuringALongOpenIsAnsweredAfterIt)
{
    // Reading the part takes seconds; the ping arrives a moment after the
    // open request, while the import is still running.
    const QString step = velto::test::tempPath("anc101.stp");
    ASSERT_TRUE(QFile::copy(velto::test::realStepDir() + "/ANC101.stp", step));
    const McpRun run = runMcp(
        toolCall(1, "open_step", { { "path", step } }) + "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 2) << run.standardOutput.toStdString();
    EXPECT_EQ(run.messages[0].value("id"), 1);
    EXPECT_EQ(run.messages[0].value("result").toObject().value("isError"), false) << run.standardOutput.toStdString();
    EXPECT_EQ(run.messages[1], QJsonObject({ { "jsonrpc", "2.0" }, { "id", 2 }, { "result", QJsonObject() } }));
}

TEST(McpProgram, FailingToolsAreErrorsInAJapaneseInterfaceToo)
{
    const McpRun run = runMcp(toolCall(1, "query", { { "id", "E1" } }) + toolCall(2, "measure_edge", { { "id", "E1" } })
            + toolCall(3, "open_step", { { "path", "/nonexistent/part.step" } }),
        {}, { { "VELTO_UI_LANGUAGE", "ja" } });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 3) << run.standardOutput.toStdString();
    for (const QJsonObject& message : run.messages) {
        const QJsonObject result = message.value("result").toObject();
        EXPECT_EQ(result.value("isError"), true) << QJsonDocument(message).toJson().toStdString();
        EXPECT_FALSE(result.value("content").toArray().at(0).toObject().value("text").toString().isEmpty());
    }
}

// The disk refuses the project while a client works: the answer of the tool
// whose change could not be saved says so, and the project written before
// stays as it was, also through the save at the end.
TEST(McpProgram, ASaveTheDiskRefusesIsToldInTheAnswerAndTheOldProjectStays)
{
    const QString step = velto::test::tempPath("angle.step");
    const QString project = velto::test::tempPath("angle.vlt");
    ASSERT_TRUE(QFile::copy(velto::test::realStepDir() + "/Angle_Bar_L40x40x4_EN10056_S235JR.step", step));
    const McpRun first
        = runMcp(toolCall(1, "open_step", { { "path", step } }) + toolCall(2, "measure_edge", { { "id", "E1" } }));
    ASSERT_TRUE(first.finished);
    ASSERT_EQ(first.messages.size(), 2) << first.standardOutput.toStdString();
    EXPECT_EQ(contentTexts(first.messages[1]).size(), 1) << first.standardOutput.toStdString();
    const QByteArray before = readAll(project);
    ASSERT_GT(before.size(), 1024);

    // Every file of the program may grow to 1 KB only, as on a nearly full
    // disk; the signal that would end the program at the limit is ignored.
    const McpRun second = runMcp(
        toolCall(1, "open_step", { { "path", step } }) + toolCall(2, "measure_edge", { { "id", "E2" } }), {}, {}, [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit { 1024, 1024 };
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0) << second.standardError.toStdString();
    ASSERT_EQ(second.messages.size(), 2) << second.standardOutput.toStdString();
    const QStringList texts = contentTexts(second.messages[1]);
    ASSERT_EQ(texts.size(), 2) << second.standardOutput.toStdString();
    EXPECT_EQ(second.messages[1].value("result").toObject().value("isError"), false);
    EXPECT_EQ(texts[1], "Failed to save .vlt project: File too large");
    EXPECT_EQ(readAll(project), before);
}

// A project may name any path as its STEP file. A FIFO would block the import
// in its open and /dev/zero would never end; the window waits for the import
// thread when it closes, so the program would never exit.
TEST(McpProgram, AProjectNamingAFifoOrADeviceFailsToOpenAndTheProgramEnds)
{
    const QString fifo = velto::test::tempPath("pipe.step");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray input;
    int id = 0;
    for (const QString& source : { fifo, QStringLiteral("/dev/zero") }) {
        const QString project = velto::test::tempPath(QStringLiteral("named-%1.vlt").arg(++id));
        QString error;
        ASSERT_TRUE(velto::writeProjectFile(project, velto::StepSourceIdentity { source, QString(64, '0') },
            velto::ProjectData {}, velto::ModelIndex {}, error))
            << error.toStdString();
        input += toolCall(id, "open_step", { { "path", project } });
    }
    const McpRun run = runMcp(input);
    ASSERT_TRUE(run.finished) << "the program did not end";
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 2) << run.standardOutput.toStdString();
    for (const QJsonObject& message : run.messages) {
        EXPECT_EQ(message.value("result").toObject().value("isError"), true);
        EXPECT_TRUE(contentTexts(message).value(0).startsWith("Import failed for "))
            << QJsonDocument(message).toJson().toStdString();
    }
}

// A damaged file never ends the server: refused with the reader's reason,
// or loaded with what was left out said in the reply.
TEST(McpProgram, ADamagedStepFileIsRefusedOrLoadsWithAWarning)
{
    using velto::test::BoxDamage;
    const velto::test::DamagedBox box = velto::test::damagedBox(BoxDamage::None);
    const QString refused = velto::test::writeDamagedBox(BoxDamage::VertexPointIsDirection, "refused.step");
    const QString partial = velto::test::writeDamagedBox(BoxDamage::FaceTypeMisspelt, "partial.step");
    const McpRun run = runMcp(toolCall(1, "open_step", { { "path", refused } })
        + toolCall(2, "open_step", { { "path", partial } }) + toolCall(3, "list_parts", {}));
    ASSERT_TRUE(run.finished) << "the program did not end";
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 3) << run.standardOutput.toStdString();
    EXPECT_EQ(run.messages[0].value("result").toObject().value("isError"), true);
    EXPECT_EQ(contentTexts(run.messages[0]).value(0),
        "Import failed for " + refused + "\nThe STEP file is damaged: 1 entity could not be read (" + box.solidId
            + "), and no displayable shape is left.");
    EXPECT_EQ(run.messages[1].value("result").toObject().value("isError"), false);
    const QString loaded = contentTexts(run.messages[1]).value(0);
    EXPECT_TRUE(loaded.startsWith("Loaded partial.step\n")) << loaded.toStdString();
    EXPECT_TRUE(loaded.contains(QString::fromUtf8("\" \u2014 5 faces, 12 edges, 8 vertices"))) << loaded.toStdString();
    EXPECT_TRUE(loaded.endsWith("\nWarning: The STEP file is damaged: 1 entity could not be read, so faces or edges "
                                "of the model may be missing."))
        << loaded.toStdString();
    EXPECT_EQ(run.messages[2].value("result").toObject().value("isError"), false);
}

namespace {

TEST(McpProgram, HostileCallsAreRefusedWithTheirReasonsAndTheSessionGoesOn)
{
    const QString dir = velto::test::tempPath("work");
    QDir().mkpath(dir);
    const QString step = dir + "/block.step";
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100.0, 50.0, 20.0), step));
    writeFile(dir + "/victim.txt", "keep me");
    writeFile(dir + "/notes.txt", "notes");
    ASSERT_TRUE(QFile::link(dir + "/notes.txt", dir + "/sheet.json"));
    const QString withNul = dir + "/a" + QChar(0) + "b.json";

    const McpRun run = runMcp(toolCall(1, "open_step", { { "path", step } })
        + toolCall(2, "measure_edge", { { "id", "E1" } })
        // The argument under another name, and one of the wrong type.
        + toolCall(3, "run_command", { { "command", "measure volume" } })
        + toolCall(4, "query", { { "id", 7 } })
        // Writes that the model file's text could steer anywhere.
        + toolCall(5, "export_dimensions", { { "format", "json" }, { "path", QString(dir + "/victim.txt") } })
        + toolCall(6, "export_dimensions", { { "format", "json" }, { "path", QString(dir + "/sheet.json") } })
        + toolCall(7, "run_command", { { "line", QString("drawing export pdf " + dir + "/drawing.sh") } })
        + toolCall(8, "export_dimensions", { { "format", "json" }, { "path", withNul } })
        // Results: JSON goes out compact, and one past the message limit
        // (the interpreter's reply quotes the 5 MB word) becomes an error.
        + toolCall(9, "describe_model", { { "format", "json" } })
        + toolCall(10, "run_command", { { "line", QString(5 * 1024 * 1024, 'x') } })
        + "{\"jsonrpc\":\"2.0\",\"id\":123456789012345678901234567890,\"method\":\"ping\"}\n"
        + toolCall(11, "list_parts", {}));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 12) << run.standardOutput.left(3000).toStdString();
    for (int i : { 0, 1, 8, 11 })
        EXPECT_FALSE(resultIsError(run.messages[i])) << i << ": " << resultText(run.messages[i]).toStdString();

    const std::pair<int, QString> refusals[] = {
        { 2, "run_command needs the argument 'line' (a string)" },
        { 3, "query: the argument 'id' must be a string, not a number" },
        { 4, "Refused to write " + dir + "/victim.txt: a JSON file must end in .json" },
        { 5,
            "Refused to write " + dir + "/sheet.json: it would replace " + dir
                + "/notes.txt, which is not a JSON file" },
        { 6, "Refused to write " + dir + "/drawing.sh: a PDF file must end in .pdf" },
        { 7, "Refused to write " + dir + "/a\\0b.json: the path contains a NUL character" },
    };
    for (const auto& [i, text] : refusals) {
        EXPECT_TRUE(resultIsError(run.messages[i])) << i;
        EXPECT_EQ(resultText(run.messages[i]), text) << i;
    }
    EXPECT_EQ(readAll(dir + "/victim.txt"), "keep me");
    EXPECT_EQ(readAll(dir + "/notes.txt"), "notes");
    EXPECT_FALSE(QFileInfo::exists(dir + "/drawing.sh"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/a"));

    const QString description = resultText(run.messages[8]);
    EXPECT_FALSE(description.contains('\n')) << description.left(200).toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(description.toUtf8()).object().contains("parts"));

    EXPECT_TRUE(resultIsError(run.messages[9]));
    EXPECT_TRUE(resultText(run.messages[9]).startsWith("The result of run_command is 5.0 MB, more than the 4.0 MB"))
        << resultText(run.messages[9]).left(300).toStdString();
    for (const QByteArray& line : run.standardOutput.split('\n'))
        EXPECT_LT(line.size(), 4 * 1024 * 1024);

    const QList<QByteArray> lines = run.standardOutput.split('\n');
    EXPECT_EQ(lines[10], "{\"id\":123456789012345678901234567890,\"jsonrpc\":\"2.0\",\"result\":{}}");
    EXPECT_TRUE(resultText(run.messages[11]).startsWith("0:1:1:1 ")) << resultText(run.messages[11]).toStdString();
}

TEST(McpProgram, ADamagedProjectIsReportedAndChangesGoToANewFileBesideIt)
{
    const QString dir = velto::test::tempPath("work");
    QDir().mkpath(dir);
    const QString step = dir + "/block.step";
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100.0, 50.0, 20.0), step));
    const QByteArray damaged = "{\"format\": \"Velto\", \"schemaVersion\": ";
    writeFile(dir + "/block.vlt", damaged);
    const McpRun run
        = runMcp(toolCall(1, "open_step", { { "path", step } }) + toolCall(2, "measure_edge", { { "id", "E1" } }));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 2) << run.standardOutput.toStdString();
    EXPECT_FALSE(resultIsError(run.messages[0]));
    const QString opened = resultText(run.messages[0]);
    EXPECT_TRUE(opened.startsWith("Loaded block.step\n0:1:1:1 ")) << opened.toStdString();
    const QString warning = opened.mid(opened.lastIndexOf('\n') + 1);
    EXPECT_TRUE(warning.startsWith("Warning: The project file " + dir + "/block.vlt could not be read ("))
        << warning.toStdString();
    EXPECT_TRUE(warning.endsWith("). It is left as it is, and changes will not be saved over it. Changes are saved to "
        + dir + "/block-recovered.vlt instead."))
        << warning.toStdString();
    EXPECT_FALSE(resultIsError(run.messages[1])) << resultText(run.messages[1]).toStdString();

    EXPECT_EQ(readAll(dir + "/block.vlt"), damaged);
    const QJsonObject recovered = QJsonDocument::fromJson(readAll(dir + "/block-recovered.vlt")).object();
    EXPECT_EQ(recovered.value("dimensions").toArray().size(), 1);
}

TEST(McpProgram, ALineOverTheLimitIsAParseErrorAndTheNextLineIsAnswered)
{
    const QByteArray line
        = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"pad\":\"" + QByteArray(64 * 1024 * 1024, 'p') + "\"}\n";
    const McpRun run = runMcp(line + "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 2) << run.standardOutput.toStdString();
    EXPECT_TRUE(run.messages[0].value("id").isNull());
    EXPECT_EQ(errorCode(run.messages[0]), -32700);
    EXPECT_EQ(run.messages[0].value("error").toObject().value("message").toString(),
        QString("Parse error: the line is %1 bytes long, more than the 67108864 bytes a message may have")
            .arg(line.size() - 1));
    EXPECT_EQ(run.messages[1], QJsonObject({ { "jsonrpc", "2.0" }, { "id", 2 }, { "result", QJsonObject() } }));
}

} // namespace
