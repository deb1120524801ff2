// The model session without a display: the one load sequence every road
// takes, a project restored onto it, the view a new measurement belongs to,
// and records no road can draw.
#include "session/ModelSession.h"

#include "console/CommandInterpreter.h"
#include "planning/frames/PartFrames.h"
#include "project/ProjectData.h"
#include "project/ProjectFile.h"
#include "project/Reassociation.h"
#include "project/SourceIdentity.h"

#include "tests/support/NamedStepFixtures.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Standard_ConstructionError.hxx>

#include <gtest/gtest.h>

namespace {

using velto::DimensionRecord;

// A 100 x 50 x 20 plate and a 20 x 20 x 30 block standing on it at x 40,
// written as two named parts.
QString writePlateAndBlock(const QString& name)
{
    gp_Trsf up;
    up.SetTranslation(gp_Vec(40, 10, 20));
    const QString path = velto::test::tempPath(name);
    EXPECT_TRUE(velto::test::writeNamedPartsStep(path,
        { { "Plate", BRepPrimAPI_MakeBox(100, 50, 20).Shape() },
            { "Block", BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(20, 20, 30).Shape(), up, true).Shape() } }));
    return path;
}

// "<part>/E<n>" of the straight edge between the two points.
QString edgeBetween(const velto::PartIndex& part, const gp_Pnt& a, const gp_Pnt& b)
{
    for (const velto::EdgeRecord& edge : part.edges) {
        if ((edge.firstPoint.Distance(a) < 1e-6 && edge.lastPoint.Distance(b) < 1e-6)
            || (edge.firstPoint.Distance(b) < 1e-6 && edge.lastPoint.Distance(a) < 1e-6))
            return QStringLiteral("%1/E%2").arg(part.id).arg(edge.index);
    }
    ADD_FAILURE() << "no edge";
    return {};
}

TEST(ModelSession, LoadingIndexesFramesAndViewsTheModelAndClearingForgetsIt)
{
    velto::ModelSession session;
    QString error;
    int parts = -1;
    ASSERT_TRUE(session.openStepFile(writePlateAndBlock("two.step"), error, &parts)) << error.toStdString();
    EXPECT_EQ(parts, 2);
    ASSERT_EQ(session.model().parts.size(), 2u);
    EXPECT_EQ(session.leaves().size(), 2u);
    EXPECT_FALSE(session.document().IsNull());
    EXPECT_EQ(session.assemblyNodes().size(), 2u);

    // The assembly frame (active) and one frame per part, then the assembly
    // datums on the lowest faces.
    const velto::DatumManager& datums = session.datums();
    ASSERT_EQ(datums.coordinateSystems().size(), 3u);
    EXPECT_EQ(datums.activeCoordinateSystemId(), "cs-assembly");
    for (const velto::PartIndex& part : session.model().parts)
        EXPECT_TRUE(velto::findPartCoordinateSystem(datums, part.id)) << part.name.toStdString();
    EXPECT_FALSE(datums.assemblyDatumId(3).isEmpty());
    // The six principal views about the union box 100 x 50 x 50.
    const velto::DrawingViewSet& views = session.drawingViewSet();
    ASSERT_EQ(views.views.size(), 6u);
    EXPECT_TRUE(views.boundsMax.IsEqual(gp_Pnt(100, 50, 50), 1e-6));
    EXPECT_NEAR(session.viewDirection().XYZ().Dot(gp_XYZ(1, -1, 1) / std::sqrt(3.0)), 1.0, 1e-12);

    // A new model replaces everything; a refused one changes nothing.
    velto::StepImportResult refused;
    refused.error = QStringLiteral("Cannot open x.step");
    int count = -1;
    EXPECT_FALSE(session.loadModel(refused, error, count));
    EXPECT_EQ(error, "Cannot open x.step");
    EXPECT_EQ(session.model().parts.size(), 2u);

    session.clear();
    EXPECT_FALSE(session.hasModel());
    EXPECT_TRUE(session.datums().coordinateSystems().empty());
    EXPECT_TRUE(session.drawingViewSet().views.empty());
    EXPECT_TRUE(session.leaves().empty());
    EXPECT_EQ(session.runCommand("list"), "No model loaded");
}

// A kernel failure while the model is shown (the import's completion on the
// GUI thread) is a failed load with its message, and no half-loaded model.
TEST(ModelSession, AKernelFailureWhileLoadingLeavesNoHalfModel)
{
    velto::ModelSession session;
    velto::test::RecordingDisplay display;
    display.onLoaded = [] { throw Standard_ConstructionError("gp_Dir() - input vector has zero norm"); };
    session.setDisplay(&display);
    QString error;
    int parts = -1;
    EXPECT_FALSE(session.openStepFile(writePlateAndBlock("throws.step"), error, &parts));
    EXPECT_EQ(error, "The model could not be loaded: gp_Dir() - input vector has zero norm");
    EXPECT_EQ(parts, 0);
    EXPECT_FALSE(session.hasModel());
    EXPECT_TRUE(session.leaves().empty());
    session.setDisplay(nullptr);
}

// A measurement belongs to the drawing view it was made in, else to the view
// facing its plane, so that the drawing sheet shows it; the view is part of
// the measurement's one undo step.
TEST(ModelSession, ANewMeasurementGetsItsViewAndTheSheetShowsIt)
{
    velto::ModelSession session;
    QString error;
    ASSERT_TRUE(session.openStepFile(writePlateAndBlock("views.step"), error)) << error.toStdString();
    const velto::PartIndex& plate = session.model().parts.front();
    // The plate's long bottom front edge: its largest face is the bottom.
    const QString length = edgeBetween(plate, gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));
    ASSERT_TRUE(session.runCommand("measure edge " + length).startsWith("Length: 100 [dimension "));
    ASSERT_EQ(session.dimensionRecords().size(), 1u);
    EXPECT_EQ(session.dimensionRecords()[0].placement.viewId, "top");
    EXPECT_TRUE(session.dimensionRecords()[0].placement.hasPlane);

    // Looking along a face makes its view current: the next measurement is
    // drawn there whatever its plane.
    EXPECT_EQ(session.runCommand("view face " + plate.id + "/F1"), "Viewing " + plate.id + "/F1 head-on");
    const QString current = session.currentViewName();
    ASSERT_FALSE(current.isEmpty());
    ASSERT_TRUE(session.runCommand("measure edge " + length).startsWith("Length: 100"));
    EXPECT_EQ(session.dimensionRecords()[1].placement.viewId, current);

    // The second runs along the line of sight of the view facing F1: seen
    // end on, its value stands on that view's outline, and is named.
    const QString report = session.runCommand("drawing report");
    EXPECT_TRUE(report.endsWith("; projected dimensions 2; omitted dimensions 0; values crossed by lines 1: 100 ("
        + session.dimensionRecords()[1].id.left(8) + ")"))
        << report.toStdString();

    EXPECT_EQ(session.runCommand("undo"), "Dimension edit undone");
    EXPECT_EQ(session.dimensionRecords().size(), 1u);
    EXPECT_EQ(session.runCommand("undo"), "Dimension edit undone");
    EXPECT_TRUE(session.dimensionRecords().empty());
    EXPECT_EQ(session.runCommand("undo"), "Nothing to undo") << "the profile style is no step to undo";
}

// Made from the front, the plate's bottom front edge (its largest face the
// bottom, seen edge-on from there) keeps the plane it was measured in, facing
// the front, and belongs to the front view; from the top it is laid into the
// bottom face as before.
TEST(ModelSession, AMeasurementWhoseFaceIsSeenEdgeOnKeepsAPlaneFacingTheViewer)
{
    velto::ModelSession session;
    QString error;
    ASSERT_TRUE(session.openStepFile(writePlateAndBlock("edge on.step"), error)) << error.toStdString();
    const QString length = edgeBetween(session.model().parts.front(), gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));
    const struct {
        const char* view;
        const char* expectedView;
        gp_Dir normal;
    } cases[] = {
        { "front", "front", gp_Dir(0, 1, 0) },
        { "top", "top", gp_Dir(0, 0, 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        ASSERT_TRUE(session.setStandardView(QString::fromLatin1(c.view)));
        ASSERT_TRUE(session.runCommand("measure edge " + length).startsWith("Length: 100 [dimension "));
        const DimensionRecord& record = session.dimensionRecords().back();
        EXPECT_EQ(record.placement.viewId, QString::fromLatin1(c.expectedView));
        ASSERT_TRUE(record.placement.hasPlane);
        EXPECT_TRUE(record.placement.plane.Axis().Direction().IsParallel(c.normal, 1e-9));
    }
}

// A measurement that cannot be shown is reported as failed and taken back
// without a trace: no record, and no undo step that would bring it back.
TEST(ModelSession, AMeasurementThatCannotBeShownLeavesNoUndoStep)
{
    velto::ModelSession session;
    QString error;
    ASSERT_TRUE(session.openStepFile(writePlateAndBlock("unshown.step"), error)) << error.toStdString();
    const QString length = edgeBetween(session.model().parts.front(), gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));
    ASSERT_TRUE(session.runCommand("measure edge " + length).startsWith("Length: 100"));
    velto::test::RecordingDisplay display;
    display.presentError = QStringLiteral("presentation failed");
    session.setDisplay(&display);
    const velto::MeasurementResult failed = session.measure("measure edge " + length);
    session.setDisplay(nullptr);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, QStringLiteral("presentation failed"));
    EXPECT_EQ(session.dimensionRecords().size(), 1u);
    EXPECT_EQ(session.runCommand("undo"), "Dimension edit undone");
    EXPECT_TRUE(session.dimensionRecords().empty()) << "the first measurement's step is the only one";
    EXPECT_EQ(session.runCommand("undo"), "Nothing to undo");
}

// A batch of measurements is one change to the listeners (the window
// rebuilds its annotation list on each notice): one notice when it
// succeeds, one when a failing line takes the batch back.
TEST(ModelSession, AMeasureBatchNotifiesOnce)
{
    velto::ModelSession session;
    QString error;
    ASSERT_TRUE(session.openStepFile(writePlateAndBlock("batch.step"), error)) << error.toStdString();
    const QString length = edgeBetween(session.model().parts.front(), gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));
    int changes = 0;
    session.setDimensionsChangedCallback([&] { ++changes; });
    const QStringList lines(5, "measure edge " + length);
    QStringList replies;
    ASSERT_TRUE(session.runMeasureBatch(lines, replies, error)) << error.toStdString();
    EXPECT_EQ(replies.size(), 5);
    EXPECT_EQ(session.dimensionRecords().size(), 5u);
    EXPECT_EQ(changes, 1);

    changes = 0;
    EXPECT_FALSE(session.runMeasureBatch({ "measure edge " + length, "measure edge E999" }, replies, error));
    EXPECT_EQ(session.dimensionRecords().size(), 5u);
    EXPECT_EQ(changes, 1);

    // Outside a batch every change is heard again.
    changes = 0;
    ASSERT_TRUE(session.runCommand("measure edge " + length).startsWith("Length: 100"));
    EXPECT_EQ(changes, 1);
}

// A project comes back onto the loaded model: its dimensions (with this
// workstation's precision), its own frame beside the automatic ones.
TEST(ModelSession, AProjectIsRestoredOntoTheLoadedModel)
{
    const QString step = writePlateAndBlock("restore.step");
    const QString project = velto::test::tempPath("restore.vlt");
    velto::StepSourceIdentity source;
    QString error;
    ASSERT_TRUE(velto::captureStepSourceIdentity(step, source, error)) << error.toStdString();
    {
        velto::ModelSession first;
        ASSERT_TRUE(first.openStepFile(step, error)) << error.toStdString();
        const velto::PartIndex& plate = first.model().parts.front();
        ASSERT_TRUE(first.runCommand("measure edge " + edgeBetween(plate, gp_Pnt(0, 0, 0), gp_Pnt(0, 50, 0)))
                        .startsWith("Length: 50"));
        velto::CoordinateSystemRecord mine;
        mine.id = QStringLiteral("cs-user");
        mine.name = QStringLiteral("Mine");
        mine.origin = gp_Pnt(10, 10, 0);
        ASSERT_TRUE(first.datums().addCoordinateSystem(mine));
        velto::ProjectData content;
        content.globalStyle = first.dimensionStyle();
        content.dimensions = first.dimensionRecords().toVector();
        content.coordinateSystems = first.datums().coordinateSystems();
        content.activeCoordinateSystemId = first.datums().activeCoordinateSystemId();
        content.datums = first.datums().datums();
        ASSERT_TRUE(velto::writeProjectFile(project, source, content, first.model(), error)) << error.toStdString();
    }

    QSettings().setValue("dimensions/decimalPrecision", 3);
    velto::ProjectData read;
    ASSERT_TRUE(velto::readProjectFile(project, read, error)) << error.toStdString();
    velto::ModelSession session;
    int changes = 0;
    session.setDimensionsChangedCallback([&] { ++changes; });
    ASSERT_TRUE(session.openStepFile(step, error)) << error.toStdString();
    velto::ReassociationResult restored;
    ASSERT_TRUE(session.restoreProject(read, source, restored, error)) << error.toStdString();
    EXPECT_EQ(restored.exactCount, 1);
    ASSERT_EQ(session.dimensionRecords().size(), 1u);
    EXPECT_NEAR(session.dimensionRecords()[0].modelValue, 50.0, 1e-9);
    EXPECT_EQ(session.dimensionRecords()[0].style.precision, 3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(session.runCommand("undo"), "Nothing to undo") << "what was saved is no edit";
    // The project's own frame and the automatic ones: assembly and two parts.
    EXPECT_EQ(session.datums().coordinateSystems().size(), 4u);
    EXPECT_TRUE(session.datums().findCoordinateSystem("cs-user"));
    QSettings().remove("dimensions/decimalPrecision");
}

// A progressive member without its plane, or a group whose ticks all sit at
// the origin, cannot be drawn by the 3D view; the session refuses them
// itself, so that a road without a display refuses them in the same words.
TEST(ModelSession, ProgressiveGroupsNoRoadCanDrawAreRefusedWithoutADisplay)
{
    velto::ModelSession session;
    velto::ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("p"), velto::test::makeBox(100, 50, 20));
    session.loadParts(std::move(model));

    const auto member = [](const QString& id, int order, const gp_Pnt& to) {
        DimensionRecord record;
        record.id = id;
        record.type = velto::DimensionKind::Coordinate;
        record.groupId = QStringLiteral("g");
        record.groupType = velto::DimensionGroupType::Progressive;
        record.groupOrder = order;
        record.measurementPoints = { gp_Pnt(0, 0, 0), to };
        record.modelValue = to.X();
        record.placement.plane = gp_Pln(gp::Origin(), gp::DZ());
        record.placement.hasPlane = true;
        record.placement.direction = gp::DX();
        record.placement.hasDirection = true;
        return record;
    };
    const struct {
        const char* name;
        std::vector<DimensionRecord> records;
        const char* error;
    } cases[] = {
        { "a drawable group", { member("a", 0, gp_Pnt(30, 0, 0)), member("b", 1, gp_Pnt(100, 0, 0)) }, "" },
        { "no plane",
            { member("a", 0, gp_Pnt(30, 0, 0)),
                [&] {
                    DimensionRecord r = member("b", 1, gp_Pnt(100, 0, 0));
                    r.placement.hasPlane = false;
                    return r;
                }() },
            "Progressive dimension record is incomplete" },
        { "no span", { member("a", 0, gp_Pnt(0, 0, 0)), member("b", 1, gp_Pnt(0, 0, 0)) },
            "Progressive dimension group layout is invalid" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DimensionRecord> records = c.records;
        QString error;
        EXPECT_EQ(session.setDimensionRecords(std::move(records), session.dimensionStyle(), &error),
            QLatin1String(c.error).isEmpty());
        EXPECT_EQ(error, QLatin1String(c.error));
    }
}

} // namespace
