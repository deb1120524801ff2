// Annotations made with the mouse on a part two levels deep in an assembly
// (the root, a sub-assembly, the part), as on a bracket of a bracket
// assembly: the clicks go through the X server, the references they make are
// the part's own ids, the project saves, and reopened it gives everything
// back. Before, such a reference had no id: Edge Length drew its dimension
// but every save then failed ("Geometry reference is invalid"), and Surface
// Roughness refused the face ("requires one face reference").
#include "app/MainWindow.h"

#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "dialogs/SurfaceRoughnessDialog.h"
#include "project/ProjectFile.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QStatusBar>
#include <QTest>

#include <AIS_InteractiveContext.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <StdSelect_BRepOwner.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <optional>

using velto::test::tempPath;
using velto::test::windowWith;

namespace {

// The shape the view detects under the pixel, placed as the view places it.
TopoDS_Shape detectedAt(OcctViewerWidget& viewer, const QPoint& pixel)
{
    const Handle(AIS_InteractiveContext)& context = viewer.interactiveContext();
    context->MoveTo(pixel.x(), pixel.y(), viewer.view3d(), Standard_False);
    if (!context->HasDetected())
        return {};
    const Handle(StdSelect_BRepOwner) owner = Handle(StdSelect_BRepOwner)::DownCast(context->DetectedOwner());
    if (owner.IsNull() || !owner->HasShape())
        return {};
    return owner->HasLocation() ? owner->Shape().Moved(owner->Location()) : owner->Shape();
}

// A pixel near where `point` shows at which the view detects a shape that
// `is` accepts.
std::optional<QPoint> pixelDetecting(
    OcctViewerWidget& viewer, const gp_Pnt& point, const std::function<bool(const TopoDS_Shape&)>& is)
{
    return velto::test::firstPixelAround(viewer.projectToPixel(point), 12, 1, [&](const QPoint& p) {
        const TopoDS_Shape shape = detectedAt(viewer, p);
        return !shape.IsNull() && is(shape);
    });
}

bool edgeBetween(const TopoDS_Shape& shape, const gp_Pnt& a, const gp_Pnt& b)
{
    if (shape.ShapeType() != TopAbs_EDGE)
        return false;
    const BRepAdaptor_Curve curve(TopoDS::Edge(shape));
    const gp_Pnt first = curve.Value(curve.FirstParameter());
    const gp_Pnt last = curve.Value(curve.LastParameter());
    return (first.Distance(a) < 1e-6 && last.Distance(b) < 1e-6)
        || (first.Distance(b) < 1e-6 && last.Distance(a) < 1e-6);
}

bool faceCentredAt(const TopoDS_Shape& shape, const gp_Pnt& centre)
{
    if (shape.ShapeType() != TopAbs_FACE)
        return false;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.CentreOfMass().Distance(centre) < 1e-6;
}

// A click of the left button through the X server, and the events it makes
// handled until `done` holds.
::testing::AssertionResult clickUntil(QWidget& widget, const QPoint& at, const std::function<bool()>& done)
{
    const QString sent = velto::test::serverClicks(widget.mapToGlobal(at), 1, 0);
    if (!sent.isEmpty())
        return ::testing::AssertionFailure() << sent.toStdString();
    if (!QTest::qWaitFor(done, velto::test::kEventTimeoutMs))
        return ::testing::AssertionFailure() << "the click at " << at.x() << "," << at.y() << " did not take";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(NestedPartAnnotationsWindow, EdgeLengthAndRoughnessOnAPartTwoLevelsDeepAreSavedAndReopened)
{
    // The frame's base at the root; the bracket assembly placed at (20, 30,
    // 10) holds the bracket, a 100 x 40 x 30 block placed at (10, 5, 0) in
    // it: in the model it spans x 30..130, y 35..75, z 10..40.
    const QString step = tempPath(QStringLiteral("frame.step"));
    ASSERT_TRUE(velto::test::writeNestedAssemblyStep(step, QStringLiteral("Frame"),
        { { QStringLiteral("Base"), velto::test::makeBox(200, 120, 10), { gp_Vec(0, 0, 0) } } },
        QStringLiteral("Bracket assembly"), gp_Vec(20, 30, 10),
        { { QStringLiteral("Bracket"), velto::test::makeBox(100, 40, 30), { gp_Vec(10, 5, 0) } } }));
    const QString project = velto::defaultProjectPath(step);
    const gp_Pnt edgeFrom(30, 35, 40);
    const gp_Pnt edgeTo(130, 35, 40);
    const gp_Pnt topCentre(80, 55, 40);

    QString edgeId;
    QString faceId;
    QString dimensionId;
    QString labelId;
    {
        auto window = windowWith(step);
        OcctViewerWidget& viewer = *window->viewerWidget();
        const velto::PartIndex* bracket = nullptr;
        for (const velto::PartIndex& part : viewer.model().parts)
            if (part.name == QLatin1String("Bracket"))
                bracket = &part;
        ASSERT_NE(bracket, nullptr);
        // Two levels: the sub-assembly's instance, then the bracket's.
        ASSERT_EQ(bracket->id.count(QLatin1Char('/')), 1) << bracket->id.toStdString();
        for (const velto::EdgeRecord& edge : bracket->edges)
            if (edgeBetween(edge.edge, edgeFrom, edgeTo))
                edgeId = velto::scopedSubShapeId(*bracket, QLatin1Char('E'), edge.index);
        for (const velto::FaceRecord& face : bracket->faces)
            if (faceCentredAt(face.face, topCentre))
                faceId = velto::scopedSubShapeId(*bracket, QLatin1Char('F'), face.index);
        ASSERT_FALSE(edgeId.isEmpty() || faceId.isEmpty());

        // MEASURE > Edge Length: a click on the bracket's top front edge,
        // then one above it places the dimension.
        window->onRibbonCommand(QStringLiteral("m-edge"), true);
        const std::optional<QPoint> onEdge = pixelDetecting(viewer, gp_Pnt(80, 35, 40),
            [&](const TopoDS_Shape& shape) { return edgeBetween(shape, edgeFrom, edgeTo); });
        ASSERT_TRUE(onEdge.has_value()) << "the edge shows nowhere near its middle";
        ASSERT_TRUE(clickUntil(viewer, *onEdge, [&] {
            return viewer.pendingMeasurementRecord().type == velto::DimensionKind::EdgeLength
                && viewer.pendingMeasurementRecord().modelValue > 0.0;
        })) << window->statusBar()->currentMessage().toStdString();
        ASSERT_TRUE(clickUntil(viewer, *onEdge + QPoint(0, -40), [&] { return viewer.dimensionRecords().size() == 1; }))
            << window->statusBar()->currentMessage().toStdString();
        const velto::DimensionRecord measured = viewer.dimensionRecords().toVector().front();
        dimensionId = measured.id;
        EXPECT_EQ(measured.modelValue, 100.0);
        ASSERT_EQ(measured.references.size(), 1u);
        EXPECT_EQ(measured.references[0].id.toStdString(), edgeId.toStdString());

        // Surface Roughness on the bracket's top face, the label placed 60
        // pixels to the right, OK in its dialog.
        QTest::keyClick(&viewer, Qt::Key_Escape);
        window->onRibbonCommand(QStringLiteral("e-rough"), true);
        const std::optional<QPoint> onFace = pixelDetecting(
            viewer, topCentre, [&](const TopoDS_Shape& shape) { return faceCentredAt(shape, topCentre); });
        ASSERT_TRUE(onFace.has_value());
        ASSERT_TRUE(clickUntil(viewer, *onFace, [&] { return viewer.isPlacingRoughness(); }))
            << window->statusBar()->currentMessage().toStdString();
        bool answered = false;
        ASSERT_TRUE(velto::test::answerDialog<SurfaceRoughnessDialog>(
            [&] { EXPECT_TRUE(clickUntil(viewer, *onFace + QPoint(60, 0), [&] { return answered; })); },
            [&](SurfaceRoughnessDialog* dialog) {
                answered = true;
                dialog->accept();
            }))
            << "no roughness dialog";
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.surfaceRoughnessRecords().size() == 1; }, 10000))
            << window->statusBar()->currentMessage().toStdString();
        labelId = viewer.surfaceRoughnessRecords().front().id;
        EXPECT_EQ(viewer.surfaceRoughnessRecords().front().faceReference.id.toStdString(), faceId.toStdString());
        QTest::keyClick(&viewer, Qt::Key_Escape);
        velto::test::screenshot(*window, QStringLiteral("nested-part-annotations.png"));

        QString error;
        ASSERT_TRUE(window->saveProjectNow(&error)) << error.toStdString();
        EXPECT_FALSE(window->statusBar()->currentMessage().startsWith(QLatin1String("Failed to save")))
            << window->statusBar()->currentMessage().toStdString();
    }

    // Closed and opened again: both come back on the same geometry.
    auto window = windowWith(project);
    OcctViewerWidget& viewer = *window->viewerWidget();
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(
        QLatin1String(" | annotations: 2 exact, 0 recovered, 0 dangling")))
        << window->statusBar()->currentMessage().toStdString();
    ASSERT_EQ(viewer.dimensionRecords().size(), 1u);
    const velto::DimensionRecord reopened = viewer.dimensionRecords().toVector().front();
    EXPECT_EQ(reopened.id.toStdString(), dimensionId.toStdString());
    EXPECT_EQ(reopened.state, velto::DimensionState::Valid);
    EXPECT_EQ(reopened.modelValue, 100.0);
    EXPECT_EQ(reopened.references[0].id.toStdString(), edgeId.toStdString());
    ASSERT_EQ(viewer.surfaceRoughnessRecords().size(), 1u);
    EXPECT_EQ(viewer.surfaceRoughnessRecords().front().id.toStdString(), labelId.toStdString());
    EXPECT_EQ(viewer.surfaceRoughnessRecords().front().state, velto::DimensionState::Valid);
    EXPECT_EQ(viewer.surfaceRoughnessRecords().front().faceReference.id.toStdString(), faceId.toStdString());
}
