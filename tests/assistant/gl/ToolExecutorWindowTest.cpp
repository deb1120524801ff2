// The tools run against the real main window with small STEP files read by
// the real reader, as the chat agent and the tool server run them.
#include "app/MainWindow.h"
#include "assistant/AssistantWidget.h"
#include "assistant/ChatAgent.h"
#include "assistant/ToolExecutor.h"
#include "core/PartIndex.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/support/LoopbackChatServer.h"
#include "tests/support/PlaceholderTranslator.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using velto::ToolResult;
using velto::test::tempPath;

// Writes the shape as a STEP file into the temporary folder and returns its path. A failed write
// is only recorded, because a function that returns a value cannot use ASSERT; the open_step that
// follows then fails as well.
QString stepFile(const QString& name, const TopoDS_Shape& shape)
{
    const QString path = tempPath(name);
    EXPECT_TRUE(velto::test::writeStep(shape, path));
    return path;
}

// A shown main window that reports open failures instead of boxing them.
struct Window {
    // Must stay declared before context: members are initialised in this order, and context takes
    // its pointer from window.
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
    velto::ToolContext context { window.get() };

    Window()
    {
        // Set before any file is opened, since a modal error box would wait for a click that never
        // comes and hang the test.
        window->setProperty("suppressErrorDialogs", true);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), velto::test::kEventTimeoutMs));
    }

    ToolResult call(const char* name, const QJsonObject& args = {})
    {
        return velto::executeTool(context, QString::fromLatin1(name), args);
    }

    OcctViewerWidget& viewer() { return *window->viewerWidget(); }

    // The id of the first edge of the one part that the predicate accepts.
    template <typename Predicate> QString edge(Predicate accept)
    {
        // Looks only at the first part, so a model must be open: front() on an empty list is
        // undefined. The id is built from the edge's own index, as the tools expect it.
        for (const velto::EdgeRecord& e : viewer().model().parts.front().edges) {
            if (accept(e))
                return QStringLiteral("E%1").arg(e.index);
        }
        // Reached when no edge fits. The empty id returned makes the tool call that follows fail
        // too.
        ADD_FAILURE() << "no such edge";
        return {};
    }
};

// One window for the whole program: building and showing it costs seconds
// under the sanitizers. Every case opens its own file.
class ToolExecutorWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shared = new Window; }
    // Destroys the window when the suite ends and not among the static objects after main, because
    // a widget must go before the application object does.
    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }
    // The window is shared, so dimensions of the case before would spoil the counts below. The
    // model is not cleared: it stays until the next open_step.
    void SetUp() override { w.viewer().clearDimensions(); }

    static Window* shared;
    // Bound anew for each case, when its fixture object is built. SetUpTestSuite has run by then,
    // so the pointer is set.
    Window& w = *shared;
};

Window* ToolExecutorWindow::shared = nullptr;

// Follows one model through the tools. The open reply is a headline and then the part list, the
// very text list_parts gives. A query answers with text alone, while a measurement also fills
// structured and leaves a dimension in the viewer.
TEST_F(ToolExecutorWindow, OpensDescribesQueriesAndMeasuresABox)
{
    const QString box = stepFile(QStringLiteral("tool-box.step"), velto::test::makeBox(10, 20, 30));
    const ToolResult opened = w.call("open_step", { { "path", box } });
    ASSERT_FALSE(opened.isError) << opened.text.toStdString();
    const QStringList lines = opened.text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << opened.text.toStdString();
    EXPECT_EQ(lines[0], "Loaded tool-box.step");
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("\u2014 6 faces, 12 edges, 8 vertices"))) << lines[1].toStdString();

    const ToolResult parts = w.call("list_parts");
    EXPECT_FALSE(parts.isError);
    EXPECT_EQ(parts.text, lines[1]);
    const ToolResult described = w.call("describe_model", { { "format", "JSON" } });
    EXPECT_FALSE(described.isError);
    EXPECT_TRUE(described.text.trimmed().startsWith(QLatin1Char('{'))) << described.text.left(80).toStdString();

    // A box has four edges of each length and the first of 30 is taken. The comparison allows a
    // small difference because the lengths have been through a STEP file.
    const QString longEdge = w.edge([](const velto::EdgeRecord& e) { return std::abs(e.length - 30.0) < 1e-6; });
    const ToolResult queried = w.call("query", { { "id", QStringLiteral(" %1 ").arg(longEdge) } });
    EXPECT_FALSE(queried.isError);
    EXPECT_TRUE(queried.text.contains(QLatin1String("length 30.00"))) << queried.text.toStdString();
    EXPECT_TRUE(queried.structured.isEmpty());

    const ToolResult measured = w.call("measure_edge", { { "id", longEdge } });
    ASSERT_FALSE(measured.isError) << measured.text.toStdString();
    const QJsonObject& data = measured.structured;
    EXPECT_EQ(data.value("type").toString(), "edge_length");
    EXPECT_DOUBLE_EQ(data.value("value").toDouble(), 30.0);
    EXPECT_EQ(data.value("unit").toString(), "mm");
    EXPECT_EQ(data.value("modelUnit").toString(), "mm");
    ASSERT_EQ(w.viewer().dimensionRecords().size(), 1u);
    const QString id = w.viewer().dimensionRecords().front().id;
    EXPECT_EQ(data.value("dimensionId").toString(), id);
    // The text and the structured data must name the same dimension, so that a caller can use
    // either to change or delete it.
    EXPECT_EQ(measured.text, QStringLiteral("Length: 30 [dimension %1]").arg(id));
    EXPECT_EQ(data.value("references").toArray().size(), 1);

    const ToolResult area = w.call("measure_face_area", { { "id", "F1" } });
    ASSERT_FALSE(area.isError) << area.text.toStdString();
    EXPECT_EQ(area.structured.value("unit").toString(), "mm^2");
    const double faceArea = area.structured.value("value").toDouble();
    // The test does not assume which face the reader numbers F1, so each area of the box is
    // accepted: 10 x 20 = 200, 10 x 30 = 300 and 20 x 30 = 600.
    EXPECT_TRUE(faceArea == 200.0 || faceArea == 300.0 || faceArea == 600.0) << faceArea;
}

TEST_F(ToolExecutorWindow, MeasuresTheRadiusOfAHole)
{
    const QString block = stepFile(QStringLiteral("tool-holes.step"), velto::test::makeBoxWithHoles());
    ASSERT_FALSE(w.call("open_step", { { "path", block } }).isError);
    const QString hole
        = w.edge([](const velto::EdgeRecord& e) { return e.isCircle && std::abs(e.circleRadius - 5.0) < 1e-6; });
    const ToolResult radius = w.call("measure_radius", { { "id", hole } });
    ASSERT_FALSE(radius.isError) << radius.text.toStdString();
    EXPECT_EQ(radius.structured.value("type").toString(), "radius");
    EXPECT_DOUBLE_EQ(radius.structured.value("value").toDouble(), 5.0);
    EXPECT_EQ(radius.structured.value("unit").toString(), "mm");

    const ToolResult diameter = w.call("measure_diameter", { { "id", hole } });
    ASSERT_FALSE(diameter.isError) << diameter.text.toStdString();
    EXPECT_DOUBLE_EQ(diameter.structured.value("value").toDouble(), 10.0);

    // Only a straight edge can fit here: the circle of a hole with radius 5 is about 31.4 long,
    // far from 100.
    const QString straight = w.edge([](const velto::EdgeRecord& e) { return std::abs(e.length - 100.0) < 1e-6; });
    const ToolResult notCircular = w.call("measure_radius", { { "id", straight } });
    EXPECT_TRUE(notCircular.isError);
    EXPECT_TRUE(notCircular.structured.isEmpty());
    // The radius and the diameter made one dimension each, and the refused call on the straight
    // edge added none.
    EXPECT_EQ(w.viewer().dimensionRecords().size(), 2u);
}

TEST_F(ToolExecutorWindow, FilesThatCannotBeOpenedAreErrors)
{
    const QString missing = tempPath(QStringLiteral("missing.step"));
    EXPECT_EQ(w.call("open_step", { { "path", missing } }).text, "File not found: " + missing);
    // The folder exists and has the right extension, but it is no file, so it gets the same answer
    // as a missing path. The check below shows that no import was started for it.
    const QString folder = tempPath(QStringLiteral("a-folder.step"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const ToolResult onFolder = w.call("open_step", { { "path", folder } });
    EXPECT_TRUE(onFolder.isError);
    EXPECT_EQ(onFolder.text, "File not found: " + folder);
    EXPECT_FALSE(w.window->isImportRunning());

    // A file that is no STEP file over a model that stays shown: what is
    // shown does not make it a success, and the reply gives the reader's
    // reason as the window does.
    const QString junk = tempPath(QStringLiteral("junk.step"));
    {
        // The inner block closes the file, which writes out its buffer before open_step reads it.
        // The same is done for the project file in the next test.
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not ISO-10303-21\n");
    }
    const QString box = stepFile(QStringLiteral("tool-stays.step"), velto::test::makeBox());
    ASSERT_FALSE(w.call("open_step", { { "path", box } }).isError);
    const ToolResult over = w.call("open_step", { { "path", junk } });
    EXPECT_TRUE(over.isError);
    EXPECT_EQ(over.text, "Import failed for " + junk + ": The file is not a valid or supported STEP file.");
    // The box opened before the junk file is still the shown model.
    EXPECT_EQ(w.viewer().model().parts.size(), 1u);
}

TEST_F(ToolExecutorWindow, AProjectThatCouldNotBeReadIsAWarningInTheOpenReply)
{
    const QString box = stepFile(QStringLiteral("tool-damaged.step"), velto::test::makeBox(10, 20, 30));
    // The window finds a project by the model's folder and base name, so this file must be called
    // tool-damaged like the STEP file and lie beside it.
    const QString project = tempPath(QStringLiteral("tool-damaged.vlt"));
    // The JSON breaks off inside an array, so it cannot be parsed although its start looks right.
    const QByteArray damaged = "{\"format\": \"Velto\", \"dimensions\": [";
    {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    const ToolResult opened = w.call("open_step", { { "path", box } });
    ASSERT_FALSE(opened.isError) << opened.text.toStdString();
    const QStringList lines = opened.text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << opened.text.toStdString();
    EXPECT_EQ(lines[0], "Loaded tool-damaged.step");
    // In the window the user can save under a new name; nothing is written
    // meanwhile.
    EXPECT_TRUE(lines[2].startsWith("Warning: The project file " + project + " could not be read ("))
        << lines[2].toStdString();
    // Only the start and the end of the warning are checked. The reason between the parentheses is
    // left open, so its wording may change without breaking this test.
    EXPECT_TRUE(lines[2].endsWith("). It is left as it is, and changes will not be saved over it. Changes are not "
                                  "saved until the project is saved under a new name (File > Save As)."))
        << lines[2].toStdString();
    // Adds a dimension so that there is a change to save. Without it, the unchanged bytes below
    // would prove little.
    ASSERT_FALSE(w.call("measure_edge", { { "id", "E1" } }).isError);
    w.window->saveProjectNow(nullptr);
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);

    // The next model, with no project yet, opens without a warning.
    const QString fresh = stepFile(QStringLiteral("tool-fresh.step"), velto::test::makeBox());
    const ToolResult next = w.call("open_step", { { "path", fresh } });
    ASSERT_FALSE(next.isError) << next.text.toStdString();
    EXPECT_FALSE(next.text.contains("Warning")) << next.text.toStdString();
}

// An unknown name leaves handled false, which tells it apart from a tool that ran and failed.
// Names are matched exactly: neither another case nor a trailing blank is forgiven.
TEST_F(ToolExecutorWindow, UnknownNamesAreUnhandledAndRunNothing)
{
    for (const char* name : { "List_Parts", "", "list_parts " }) {
        const ToolResult result = w.call(name);
        EXPECT_FALSE(result.handled) << name;
        EXPECT_TRUE(result.isError);
        EXPECT_TRUE(result.text.isEmpty());
    }
}

// With the translator installed, an error recognised by English words in the reply would be
// missed, so isError has to come from the status of the command. Calls that succeed are in the
// table too, since a tool that reported everything as failed would pass the others.
TEST_F(ToolExecutorWindow, ErrorsComeFromTheInterpreterStatusInAnyLanguage)
{
    const QString box = stepFile(QStringLiteral("tool-status.step"), velto::test::makeBox());
    ASSERT_FALSE(w.call("open_step", { { "path", box } }).isError);

    velto::test::PlaceholderTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    struct Case {
        const char* tool;
        QJsonObject args;
        bool failed;
    };
    // The numeric id becomes a bare query, which the interpreter rejects. E99 is one word and
    // builds a good line, but the box has only 12 edges, so that error arises when the command
    // runs.
    const Case cases[] = {
        { "query", { { "id", "E99" } }, true },
        { "query", { { "id", 7 } }, true },
        { "query", { { "id", "F1" } }, false },
        { "describe_model", { { "part", "0:7" } }, true },
        { "highlight", { { "id", "V1" } }, false },
        { "set_view", { { "view", "face:E1" } }, true },
        { "set_view", { { "view", "Front" } }, false },
        { "update_dimension", { { "command", "dimension set nothing precision 3" } }, true },
        { "delete_dimensions", { { "ids", QJsonArray { "nothing" } } }, true },
        { "measure_edge", { { "id", "E99" } }, true },
        // A reply that says the command failed is an error for every tool.
        { "run_command", { { "line", "frobnicate" } }, true },
        { "run_command", { { "line", "list" } }, false },
        { "dimension_blends", { { "part", "0:7" } }, true },
    };
    for (const Case& c : cases) {
        const ToolResult result = w.call(c.tool, c.args);
        EXPECT_EQ(result.isError, c.failed) << c.tool << " -> " << result.text.toStdString();
        EXPECT_FALSE(result.text.contains(QLatin1String("is not"))) << result.text.toStdString();
    }
    // Taken out before the local translator is destroyed, so the cases that follow compare against
    // the source texts again.
    QCoreApplication::removeTranslator(&translator);
}

// Either all commands of a batch take effect or none does. An empty list and a missing one are
// both errors, since a batch that does nothing would otherwise look like success.
TEST_F(ToolExecutorWindow, ABatchIsAllOrNothing)
{
    const QString box = stepFile(QStringLiteral("tool-batch.step"), velto::test::makeBox(10, 20, 30));
    ASSERT_FALSE(w.call("open_step", { { "path", box } }).isError);

    const ToolResult empty = w.call("create_dimensions", { { "commands", QJsonArray() } });
    EXPECT_TRUE(empty.isError);
    EXPECT_EQ(empty.text, "Dimension batch is empty");
    EXPECT_TRUE(w.call("create_dimensions").isError);

    // The box has edges E1 to E12. The first command is good and would leave a dimension; the
    // second names E13 and fails, so the first must be taken back. The reply names the culprit.
    const ToolResult broken
        = w.call("create_dimensions", { { "commands", QJsonArray { "measure edge E1", "measure edge E13" } } });
    EXPECT_TRUE(broken.isError);
    EXPECT_TRUE(broken.text.contains(QLatin1String("E13"))) << broken.text.toStdString();
    EXPECT_TRUE(w.viewer().dimensionRecords().empty()) << "the first line's dimension is undone";

    const ToolResult made
        = w.call("create_dimensions", { { "commands", QJsonArray { "measure edge E1", "measure edge E2" } } });
    ASSERT_FALSE(made.isError) << made.text.toStdString();
    // The reply has one line for each command.
    EXPECT_EQ(made.text.split(QLatin1Char('\n')).size(), 2);
    EXPECT_EQ(w.viewer().dimensionRecords().size(), 2u);

    EXPECT_EQ(w.call("clear_dimensions").text, "Dimensions cleared");
    EXPECT_TRUE(w.viewer().dimensionRecords().empty());
    EXPECT_EQ(w.call("fit_view").text, "View fitted to the model");
}

TEST_F(ToolExecutorWindow, APlanThatCannotBeResolvedIsAnErrorWithItsResult)
{
    const QString box = stepFile(QStringLiteral("tool-plan.step"), velto::test::makeBox());
    ASSERT_FALSE(w.call("open_step", { { "path", box } }).isError);
    const ToolResult result = w.call("dimension_feature", { { "feature", "no-such-feature" }, { "kind", "size" } });
    EXPECT_TRUE(result.isError);
    // Compared as a JSON value on purpose: a missing key gives an undefined value and fails here,
    // whereas toBool() would turn it into false and pass.
    EXPECT_EQ(result.structured.value("success"), QJsonValue(false)) << result.text.toStdString();
    EXPECT_TRUE(w.viewer().dimensionRecords().empty());
}

TEST_F(ToolExecutorWindow, AScreenshotWithoutAPathGoesToAPrivateFolderOfItsOwn)
{
    const QString box = stepFile(QStringLiteral("tool-shot.step"), velto::test::makeBox());
    ASSERT_FALSE(w.call("open_step", { { "path", box } }).isError);
    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        const ToolResult shot = w.call("screenshot");
        ASSERT_FALSE(shot.isError) << shot.text.toStdString();
        ASSERT_TRUE(shot.text.startsWith(QLatin1String("Viewport saved to "))) << shot.text.toStdString();
        // "Viewport saved to " is 18 characters long, and the path runs from there to the end of
        // the first line.
        const QString path = shot.text.mid(18).section(QLatin1Char('\n'), 0, 0);
        const QFileInfo file(path);
        EXPECT_TRUE(file.isFile() && file.size() > 0) << path.toStdString();
        EXPECT_EQ(file.fileName(), "velto_view.png");
        const QFileInfo folder(file.absolutePath());
        // No read or write bit may be set for the group or for others, so the picture stays
        // private even in a shared temporary folder.
        EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions())
            << folder.absoluteFilePath().toStdString();
        paths << path;
        QDir(file.absolutePath()).removeRecursively();
    }
    // Each shot gets its own folder. The file name is the same both times, so the folders are what
    // must differ.
    EXPECT_NE(paths[0], paths[1]);

    const QString chosen = tempPath(QStringLiteral("chosen.png"));
    const ToolResult named = w.call("screenshot", { { "path", QStringLiteral("  %1 ").arg(chosen) } });
    EXPECT_EQ(named.text.section(QLatin1Char('\n'), 0, 0), "Viewport saved to " + chosen);
    // The size of a missing file is 0, so this also shows that the file exists under the trimmed
    // name.
    EXPECT_TRUE(QFileInfo(chosen).size() > 0);
}

// The chat panel's whole road on a real model: the model asks for the part
// list, the window's own tool answers it, and the answer shows.
TEST_F(ToolExecutorWindow, TheAssistantPanelListsThePartsOfARealModel)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    // A copy: the window keeps its project beside the model it opens, and the
    // shared real files must stay as they are.
    const QString model = tempPath(QStringLiteral("azv_clamp.step"));
    // QFile::copy does not overwrite, so this fails if the name is already taken in the temporary
    // folder.
    ASSERT_TRUE(QFile::copy(velto::test::realStepDir() + QStringLiteral("/azv_clamp.step"), model));
    const ToolResult opened = w.call("open_step", { { "path", model } });
    ASSERT_FALSE(opened.isError) << opened.text.toStdString();
    // The answers are given in order, one per request. The first makes the agent call list_parts,
    // and the second is the closing text after the tool's result has gone back.
    velto::test::LoopbackChatServer server({
        velto::test::chatAnswer(velto::test::toolCallMessage("c1", "list_parts", "{}")),
        velto::test::chatAnswer(
            QJsonObject { { "role", "assistant" }, { "content", "One part: a bent sheet-metal clamp with 18 faces." } },
            QJsonObject { { "prompt_tokens", 2104 }, { "completion_tokens", 61 }, { "cost", 0.00725 } }),
    });
    velto::test::ScopedEnv key("OPENROUTER_API_KEY", QByteArray("sk-window"));
    // Points the agent at the loopback server before anything is sent, so the chat does not need
    // the network.
    QSettings().setValue("llm/baseUrl", server.baseUrl());
    // The panel gets the context of the shared window, so its tools work on the model opened
    // above.
    AssistantWidget panel(w.context);
    panel.setWindowTitle(QStringLiteral("Assistant"));
    panel.resize(440, 520);
    panel.show();
    auto* input = panel.findChild<QPlainTextEdit*>();
    input->setPlainText(QStringLiteral("What is open?"));
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    // Covers both requests and the tool call between them. It relies on the agent already running
    // when keyClick returns; if the start were delayed, the wait would end at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.agent()->isRunning(); }, 60000));

    const QStringList lines = panel.findChild<QTextBrowser*>()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], "You: What is open?");
    EXPECT_EQ(lines[1], QString(QChar(0x2699)) + " list_parts {}");
    // One part of 18 faces (the file's own description).
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("list_parts ") + QChar(0x2192) + QLatin1Char(' ')));
    // This line is the tool's own result, so the 18 faces come from the model. The last line
    // mentions them as well, but that text is fixed in the server's answer.
    EXPECT_TRUE(lines[2].contains(QLatin1String("18 faces"))) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "One part: a bent sheet-metal clamp with 18 faces.");
    ASSERT_EQ(server.requests().size(), 2);
    // The server records each request body as a string, so it has to be parsed once more to reach
    // the messages.
    const QJsonArray second = QJsonDocument::fromJson(server.requests()[1].toObject()["body"].toString().toUtf8())
                                  .object()["messages"]
                                  .toArray();
    // The result of the tool must be the last message of the second request, or the model would
    // answer without having seen the part list.
    EXPECT_EQ(second.last().toObject()["role"].toString(), "tool");
    EXPECT_TRUE(second.last().toObject()["content"].toString().contains(QLatin1String("18 faces")));

    // Saves a picture of the panel only when the variable names a folder. The new text is typed
    // but not sent, so it adds no request.
    const QString dir = qEnvironmentVariable("VELTO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        input->setPlainText(QStringLiteral("Dimension the holes & bends <please>"));
        // Lets the event loop run for a moment so that the panel has taken in the new text before
        // it is grabbed.
        QTest::qWait(50);
        EXPECT_TRUE(panel.grab().save(dir + QStringLiteral("/assistant-panel.png")));
    }
}

} // namespace
