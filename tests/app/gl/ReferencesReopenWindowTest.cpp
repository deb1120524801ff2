// Datums and the active frame made in the window are on disk half a second
// after they are made, and a project reopened in the window on its model
// written with the faces of its solid in another order gets every one of
// them, and every dimension, back on the same geometry. The tie rod so
// reversed keeps every dimension in velto-headless, `velto --mcp` and the
// window alike.
#include "app/MainWindow.h"
#include "app/TitleBarWidget.h"

#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "planning/frames/PartFrames.h"
#include "project/SourceIdentity.h"
#include "viewer/OcctViewerWidget.h"

#include "sheet/view/DrawingViewWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/McpPipe.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

namespace {

using velto::test::McpPipe;
using velto::test::tempPath;
using velto::test::waitForImport;
using velto::test::windowWith;

QJsonObject projectJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject savedDatum(const QString& project, const QString& id)
{
    for (const QJsonValue& value : projectJson(project).value("datums").toArray()) {
        if (value.toObject().value("id").toString() == id)
            return value.toObject();
    }
    return {};
}

// A line typed into the window's command box.
QString typeCommand(MainWindow& window, const QString& text)
{
    QLineEdit* line = window.commandLineEdit();
    line->setText(text);
    QTest::keyClick(line, Qt::Key_Return);
    return window.lastCommandReply();
}

// The plane face whose centroid and area are given, or empty.
QString faceAt(const velto::ModelIndex& model, const gp_Pnt& centroid, double area)
{
    for (const velto::PartIndex& part : model.parts) {
        for (const velto::FaceRecord& face : part.faces) {
            if (face.surfaceKind == velto::SurfaceKind::Plane && face.centroid().Distance(centroid) < 1e-6
                && std::abs(face.area() - area) < 1e-6)
                return velto::scopedSubShapeId(part, QLatin1Char('F'), face.index);
        }
    }
    return {};
}

// A click on the title bar's button of that object name.
void clickTitleBar(MainWindow& window, const char* name)
{
    QToolButton* button = window.titleBarWidget()->findChild<QToolButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// A fresh folder of the test's own with `name` in it, its project removed.
QString freshFolder(const QString& name)
{
    const QString dir = tempPath(name);
    QDir(dir).removeRecursively();
    EXPECT_TRUE(QDir().mkpath(dir));
    return dir;
}

// A folder holding a block with holes and a plate, each named after itself
// and kept aside, and the model's place, `part.step`, that either is put in;
// the project of the model is `part.vlt`.
struct BlockOrPlate {
    explicit BlockOrPlate(const QString& name)
        : dir(freshFolder(name))
    {
        EXPECT_TRUE(QDir().mkpath(dir + "/kept"));
        EXPECT_TRUE(velto::test::writeNamedPartsStep(block, { { "Block", velto::test::makeBoxWithHoles() } }));
        EXPECT_TRUE(velto::test::writeNamedPartsStep(
            plate, { { "Plate", BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(200, 150, 8)).Shape() } }));
    }
    bool putInPlace(const QString& from) const
    {
        QFile::remove(step);
        return QFile::copy(from, step);
    }

    const QString dir;
    const QString block = dir + "/kept/block.step";
    const QString plate = dir + "/kept/plate.step";
    const QString step = dir + "/part.step";
    const QString project = dir + "/part.vlt";
};

} // namespace

TEST(ReferencesReopenWindow, ADatumAndTheActiveFrameAreSavedWhenMadeAndReopenOnTheSameGeometry)
{
    const QString dir = freshFolder("window_references");
    const QString step = dir + "/block.step";
    const QString project = dir + "/block.vlt";
    // The 100 x 60 x 20 block with two holes: its face x = 0 is 60 x 20.
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));
    QString face;
    QString frame;
    {
        auto window = windowWith(step);
        const velto::ModelIndex& model = window->viewerWidget()->model();
        face = faceAt(model, gp_Pnt(0, 30, 10), 1200.0);
        ASSERT_FALSE(face.isEmpty());
        frame = velto::findPartCoordinateSystem(window->viewerWidget()->datums(), model.parts.at(0).id)
                    .value_or(velto::CoordinateSystemRecord())
                    .id;
        ASSERT_FALSE(frame.isEmpty());
        typeCommand(*window, "datum create T1 " + face);
        typeCommand(*window, "cs active " + frame);
        // Nothing else is done: the automatic save writes both.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return savedDatum(project, "T1").value("referenceId").toString() == face
                    && projectJson(project).value("activeCoordinateSystemId").toString() == frame;
            },
            5000))
            << QJsonDocument(projectJson(project)).toJson().toStdString();
    }

    // The model written again with its faces the other way round.
    QString error;
    ASSERT_TRUE(velto::test::reverseClosedShells(step, error)) << error.toStdString();
    auto window = windowWith(step);
    const velto::ToolProjectRestore restore = window->toolProjectRestore();
    EXPECT_EQ(restore.projectPath, QFileInfo(project).absoluteFilePath());
    EXPECT_TRUE(restore.notes.isEmpty()) << restore.notes.join('\n').toStdString();
    const velto::DatumManager& datums = window->viewerWidget()->datums();
    const std::optional<velto::DatumRecord> datum = datums.findDatum("T1");
    ASSERT_TRUE(datum.has_value());
    EXPECT_FALSE(datum->dangling);
    const QString reversedFace = faceAt(window->viewerWidget()->model(), gp_Pnt(0, 30, 10), 1200.0);
    EXPECT_EQ(datum->referenceId, reversedFace);
    EXPECT_NE(reversedFace, face) << "the reversed faces must renumber the face";
    EXPECT_EQ(datums.activeCoordinateSystemId(), frame);
}

// The tie rod dimensioned through `velto --mcp`, its closed shell's face list
// then reversed: the same geometry, so every dimension comes back with its
// value, whichever program opens the project.
TEST(ReferencesReopenWindow, TheTieRodWithItsFacesReversedKeepsEveryDimensionInEveryProgram)
{
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    const QString dir = freshFolder("reversed_tie_rod");
    const QString step = dir + "/tie_rod.step";
    const QString project = dir + "/tie_rod.vlt";
    ASSERT_TRUE(QFile::copy(QDir(velto::test::realStepExtraDir()).filePath("tie_rod.step"), step));
    QFile::setPermissions(step, QFile::ReadOwner | QFile::WriteOwner);

    int made = 0;
    {
        McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
        ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
        for (const QString& line : { QStringLiteral("holes dimension"), QStringLiteral("profile dimension"),
                 QStringLiteral("blends dimension"), QStringLiteral("measure edge E1"),
                 QStringLiteral("measure edge E5"), QStringLiteral("measure area F1"),
                 QStringLiteral("measure area F7") }) {
            const QJsonObject result = server.callTool("run_command", { { "line", line } });
            EXPECT_EQ(result.value("isError"), false)
                << line.toStdString() << ": " << McpPipe::resultText(result).toStdString();
        }
        EXPECT_EQ(server.finish(), 0);
        made = static_cast<int>(projectJson(project).value("dimensions").toArray().size());
    }
    ASSERT_GE(made, 16);
    QString error;
    ASSERT_TRUE(velto::test::reverseClosedShells(step, error)) << error.toStdString();
    const QString counts = QStringLiteral("%1 dimensions and 0 surface roughness annotations (0 exact, %1 recovered, "
                                          "0 dangling)")
                               .arg(made);

    // Each program opens the project as it was made: one that re-attaches
    // may save what it found, which the next would then open as its own.
    const QString madeProject = dir + "/made.vlt";
    ASSERT_TRUE(QFile::copy(project, madeProject));
    const auto asMade = [&] {
        QFile::remove(project);
        return QFile::copy(madeProject, project);
    };
    const velto::test::HeadlessRun headless = velto::test::runHeadless(project, { "dimension list" });
    EXPECT_EQ(headless.exitCode, 0) << headless.standardError.toStdString();
    EXPECT_NE(headless.standardError.indexOf(counts), -1) << headless.standardError.toStdString();
    EXPECT_EQ(headless.standardError.indexOf("Note:"), -1) << headless.standardError.toStdString();

    ASSERT_TRUE(asMade());
    {
        McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
        const QJsonObject opened = server.callTool("open_step", { { "path", step } });
        EXPECT_NE(McpPipe::resultText(opened).indexOf(counts), -1) << McpPipe::resultText(opened).toStdString();
        EXPECT_EQ(server.finish(), 0);
    }
    ASSERT_TRUE(asMade());
    auto window = windowWith(step);
    const velto::ToolProjectRestore restore = window->toolProjectRestore();
    EXPECT_EQ(restore.dimensions, made);
    EXPECT_EQ(restore.exact, 0);
    EXPECT_EQ(restore.recovered, made);
    EXPECT_EQ(restore.dangling, 0);
    EXPECT_TRUE(restore.notes.isEmpty()) << restore.notes.join('\n').toStdString();
}

// A project made in the window by clicks and typed lines; another part's
// STEP file put in the model's place and opened, the window closed: the
// project is as it was, and the model it was made on opens it whole, with
// no note.
TEST(ReferencesReopenWindow, AProjectOpenedOnAnotherModelAndClosedIsLeftAsItWas)
{
    const BlockOrPlate files("window_other_model");
    const QString& block = files.block;
    const QString& plate = files.plate;
    const QString& step = files.step;
    const QString& project = files.project;
    const auto putInPlace = [&](const QString& from) { return files.putInPlace(from); };
    const auto bytes = [&] {
        QFile file(project);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The records and the digest; the picture is the view's of the moment.
    const auto records = [](QJsonObject root) {
        root.remove("thumbnail");
        return root;
    };
    QString error;
    const QString blockHash = velto::computeFileSha256(block, error);
    ASSERT_EQ(blockHash.size(), 64) << error.toStdString();

    ASSERT_TRUE(putInPlace(block));
    QByteArray made;
    {
        auto window = windowWith(step);
        OcctViewerWidget& viewer = *window->viewerWidget();
        window->onRibbonCommand(QStringLiteral("e-rough"), true);
        const std::optional<QPoint> onFace = velto::test::pixelOnFace(viewer, {});
        ASSERT_TRUE(onFace.has_value());
        velto::test::toolClickAt(viewer, *onFace);
        viewer.updatePendingRoughnessPlacement(*onFace + QPoint(40, -30));
        ASSERT_TRUE(velto::test::acceptRoughnessLabel(viewer));
        ASSERT_EQ(viewer.surfaceRoughnessRecords().size(), 1u);
        const QString face = faceAt(viewer.model(), gp_Pnt(0, 30, 10), 1200.0);
        ASSERT_FALSE(face.isEmpty());
        EXPECT_TRUE(typeCommand(*window, "datum create T1 " + face).startsWith("Created datum T1"));
        clickTitleBar(*window, "CloseButton");
        ASSERT_FALSE(window->isVisible());
        made = bytes();
    }
    ASSERT_EQ(projectJson(project).value("source").toObject().value("sha256").toString().toStdString(),
        blockHash.toStdString());
    ASSERT_EQ(projectJson(project).value("surfaceRoughness").toArray().size(), 1);
    ASSERT_FALSE(savedDatum(project, "T1").isEmpty());

    ASSERT_TRUE(putInPlace(plate));
    {
        auto window = windowWith(step);
        const velto::ToolProjectRestore restore = window->toolProjectRestore();
        ASSERT_FALSE(restore.notes.isEmpty());
        EXPECT_TRUE(restore.notes.front().startsWith("The model is not the one the project was made on"))
            << restore.notes.join('\n').toStdString();
        clickTitleBar(*window, "CloseButton");
        ASSERT_FALSE(window->isVisible());
    }
    EXPECT_EQ(bytes().toStdString(), made.toStdString())
        << "the plate's digest or frames were written into the block's project";

    ASSERT_TRUE(putInPlace(block));
    {
        auto window = windowWith(step);
        const velto::ToolProjectRestore restore = window->toolProjectRestore();
        EXPECT_TRUE(restore.notes.isEmpty()) << restore.notes.join('\n').toStdString();
        EXPECT_EQ(restore.exact, 1);
        EXPECT_EQ(restore.dangling, 0);
        const std::optional<velto::DatumRecord> datum = window->viewerWidget()->datums().findDatum("T1");
        ASSERT_TRUE(datum.has_value());
        EXPECT_FALSE(datum->dangling);
        clickTitleBar(*window, "CloseButton");
        ASSERT_FALSE(window->isVisible());
    }
    EXPECT_EQ(QJsonDocument(records(projectJson(project))).toJson().toStdString(),
        QJsonDocument(records(QJsonDocument::fromJson(made).object())).toJson().toStdString());

    // Saved by hand on the plate, the project is the plate's.
    ASSERT_TRUE(putInPlace(plate));
    {
        auto window = windowWith(step);
        clickTitleBar(*window, "saveButton");
        EXPECT_EQ(projectJson(project).value("source").toObject().value("sha256").toString().toStdString(),
            velto::computeFileSha256(plate, error).toStdString());
    }
}

// A title-block edit is something made on the model, as a datum is: on a
// project opened on another model, a field added to the title block is on
// disk once the window closes, and the project is that model's now. The
// edit goes through the window's own save, not a dimension's.
TEST(ReferencesReopenWindow, ATitleBlockEditOnAnotherModelIsSavedAndMakesTheProjectThatModels)
{
    const BlockOrPlate files("window_other_model_title_block");
    const QString& block = files.block;
    const QString& plate = files.plate;
    const QString& step = files.step;
    const QString& project = files.project;
    const auto putInPlace = [&](const QString& from) { return files.putInPlace(from); };
    QString error;
    const QString blockHash = velto::computeFileSha256(block, error);
    const QString plateHash = velto::computeFileSha256(plate, error);
    ASSERT_EQ(plateHash.size(), 64) << error.toStdString();
    const auto savedHash
        = [&] { return projectJson(project).value("source").toObject().value("sha256").toString().toStdString(); };

    ASSERT_TRUE(putInPlace(block));
    {
        auto window = windowWith(step);
        clickTitleBar(*window, "saveButton");
    }
    ASSERT_EQ(savedHash(), blockHash.toStdString());

    ASSERT_TRUE(putInPlace(plate));
    {
        auto window = windowWith(step);
        const velto::ToolProjectRestore restore = window->toolProjectRestore();
        ASSERT_FALSE(restore.notes.isEmpty());
        ASSERT_TRUE(restore.notes.front().startsWith("The model is not the one the project was made on"))
            << restore.notes.join('\n').toStdString();
        window->showDrawingPage();
        ASSERT_TRUE(window->drawingViewWidget()->hasDrawing());
        window->runDrawingRibbonCommand(QStringLiteral("tb-edit-tmpl"));
        ASSERT_EQ(window->drawingViewWidget()->mode(), velto::DrawingViewWidget::TemplateLayoutMode);
        ASSERT_EQ(savedHash(), blockHash.toStdString()) << "nothing is written before the edit";
        ASSERT_TRUE(
            velto::test::addTitleBlockField(*window, QStringLiteral("drawing_no"), QStringLiteral("Drawing No.")));
        ASSERT_EQ(window->drawingViewWidget()->titleBlock().titleTemplate.fields.size(), 1u);
        clickTitleBar(*window, "CloseButton");
        ASSERT_FALSE(window->isVisible());
    }
    EXPECT_EQ(savedHash(), plateHash.toStdString());
    const QJsonArray fields = projectJson(project)
                                  .value("titleBlock")
                                  .toObject()
                                  .value("templateSnapshot")
                                  .toObject()
                                  .value("fields")
                                  .toArray();
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields.first().toObject().value("id").toString(), "drawing_no");
}
