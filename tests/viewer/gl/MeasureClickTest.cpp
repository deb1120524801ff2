// The measure modes' clicks on a real part in the viewer widget on a real X11
// window: each click is a mouse press and release at a pixel that shows the
// sub-shape, and a placed measurement is stored with a further click.
#include "viewer/OcctViewerWidget.h"

#include "core/DimensionService.h"
#include "core/SubShapeId.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "viewer/MeasureModeSelection.h"

#include "tests/support/TestData.h"
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <AIS_InteractiveContext.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <StdSelect_BRepOwner.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

using Mode = OcctViewerWidget::MeasureMode;

// The equal-angle bar L40x40x4, 50 long: one widget shows it for every test
// of the program, read once.
class MeasureClick : public ::testing::Test {
protected:
    // Without the STEP directory the widget stays null and loaded stays false, so code that runs
    // outside the test bodies has to allow for a null widget.
    static void SetUpTestSuite()
    {
        if (velto::test::realStepDir().isEmpty())
            return;
        widget = new OcctViewerWidget();
        widget->resize(640, 480);
        widget->show();
        velto::test::settle();
        QString error;
        // The result is kept instead of asserted here; SetUp asserts it, so a failed read fails
        // the tests that depend on the part.
        loaded = widget->session().openStepFile(
            QDir(velto::test::realStepDir()).filePath("Angle_Bar_L40x40x4_EN10056_S235JR.step"), error);
        velto::test::settle();
    }

    static void TearDownTestSuite()
    {
        // Deleting null is harmless when no widget was made. The pointer is cleared so that a
        // repeated run in the same process does not meet a deleted widget.
        delete widget;
        widget = nullptr;
    }

    // The widget outlives the single test, so records, coordinate axis and camera are put back to
    // a known start here. The axis must be 0 for the Coordinate test, and the camera matters
    // because the pixel searches depend on what the view shows.
    void SetUp() override
    {
        VELTO_REQUIRE_REAL_STEP_FILES();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
        ASSERT_TRUE(loaded);
        widget->clearDimensions();
        widget->setCoordinateAxis(0);
        widget->setAxonometricView();
        // The callback captures this fixture object, which lives for one test, while the widget
        // lives on; TearDown therefore has to remove it.
        widget->setStatusCallback([this](const QString& text) { status = text; });
        velto::test::settle();
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp skipped or failed, so the widget may be null
        // here.
        if (widget) {
            widget->setMeasureMode(Mode::None);
            widget->setStatusCallback(nullptr);
        }
    }

    // A reference into the widget's model; the record pointers the tests hold point into it too
    // and last only as long as the model is not replaced.
    static const velto::PartIndex& part() { return widget->model().parts.at(0); }
    static QString idOf(const TopoDS_Shape& shape) { return velto::subShapeId(widget->model(), shape); }

    // The pixel where the context detects `target`, searched around the
    // projections of points on it; none when it is hidden everywhere.
    static std::optional<QPoint> pixelOn(const TopoDS_Shape& target)
    {
        // Where to look depends on the shape: a vertex gives one point, an edge nine and a face a
        // grid of 7 x 7. With 25 pixels tried around each, that is at most 25, 225 or 1225
        // detections.
        std::vector<gp_Pnt> samples;
        if (target.ShapeType() == TopAbs_VERTEX) {
            samples.push_back(BRep_Tool::Pnt(TopoDS::Vertex(target)));
        } else if (target.ShapeType() == TopAbs_EDGE) {
            // Samples run from 1/10 to 9/10 of the parameter range. The ends are left out because
            // a vertex and neighbouring edges meet there and may be detected instead.
            double first = 0, last = 0;
            const Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(target), first, last);
            for (int i = 1; i < 10; ++i)
                samples.push_back(curve->Value(first + (last - first) * i / 10.0));
        } else {
            // The grid covers the face's parameter rectangle, not its trimmed outline, so a sample
            // can fall beside an L-shaped face. That does no harm, since a pixel counts only when
            // the context detects the target there.
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            BRepTools::UVBounds(TopoDS::Face(target), u0, u1, v0, v1);
            const BRepAdaptor_Surface surface(TopoDS::Face(target));
            for (int i = 1; i < 8; ++i)
                for (int j = 1; j < 8; ++j)
                    samples.push_back(surface.Value(u0 + (u1 - u0) * i / 8.0, v0 + (v1 - v0) * j / 8.0));
        }
        const Handle(AIS_InteractiveContext)& context = widget->interactiveContext();
        for (const gp_Pnt& sample : samples) {
            const QPoint centre = widget->projectToPixel(sample);
            // Tries the 5 x 5 pixels around the projected point, because rounding to whole pixels
            // can miss a thin edge or a vertex.
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const QPoint p = centre + QPoint(dx, dy);
                    // Detection obeys the selection modes and filters active at this moment, so a
                    // test sets the measure mode before it looks for a pixel. The last argument
                    // leaves out the redraw.
                    context->MoveTo(p.x(), p.y(), widget->view3d(), Standard_False);
                    // The cast gives null when nothing is detected or when the owner is not that
                    // of a sub-shape; both go on to the next pixel.
                    const Handle(StdSelect_BRepOwner) owner
                        = Handle(StdSelect_BRepOwner)::DownCast(context->DetectedOwner());
                    if (owner.IsNull() || !owner->HasShape())
                        continue;
                    // The owner may hold its shape apart from its location. IsSame compares
                    // location as well as geometry, though not orientation, so the location has to
                    // be applied before comparing.
                    const TopoDS_Shape shape
                        = owner->HasLocation() ? owner->Shape().Moved(owner->Location()) : owner->Shape();
                    if (shape.IsSame(target))
                        return p;
                }
            }
        }
        return std::nullopt;
    }

    // One click of the left button on the sub-shape.
    static ::testing::AssertionResult clickOn(const TopoDS_Shape& target)
    {
        // The pixel is searched anew for each click, so it fits the current camera and mode.
        const std::optional<QPoint> pixel = pixelOn(target);
        if (!pixel)
            return ::testing::AssertionFailure() << "no pixel shows " << idOf(target).toStdString();
        // Success means only that the click was sent. Whether the widget accepted the pick is for
        // the caller to check through the status, the sequence or the records.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, *pixel);
        return ::testing::AssertionSuccess();
    }

    // Closes the next popup menu, choosing the action with that text (none:
    // dismissed), and remembers what it offered; `meanwhile` runs while the
    // menu is open. The watch lasts until a menu comes or the test ends, so
    // a slow click never leaves its menu open.
    void answerNextMenu(const QString& choice, std::function<void()> meanwhile = {})
    {
        // Arm this before the click: the menu opens while the click is being handled, so the
        // test's next statement would come too late to answer it.
        offered.clear();
        // Replacing the timer destroys an earlier one together with its connection, so a watch
        // left over from a previous call cannot answer this menu.
        menuWatch = std::make_unique<QTimer>();
        menuWatch->setInterval(20);
        // The choice and the function are captured by copy because the timer fires after this call
        // has returned. Capturing this is fine as the fixture owns the timer.
        QObject::connect(menuWatch.get(), &QTimer::timeout, [this, choice, meanwhile] {
            // With no menu open yet the timer keeps running and looks again 20 ms later.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before anything else, so that events handled during the answer cannot start
            // a second one for the same menu.
            menuWatch->stop();
            // Runs before the choice is made, so the click handler finds the change already done
            // when the menu returns.
            if (meanwhile)
                meanwhile();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                offered << action->text();
                if (action->text() == choice)
                    chosen = action;
            }
            // Reached when no action has the wanted text, as with the empty choice the tests pass
            // to dismiss a menu. The offered texts are complete by now because the loop does not
            // stop at a match.
            if (!chosen) {
                menu->close();
                return;
            }
            // As the keyboard chooses it.
            menu->setActiveAction(chosen);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &press);
        });
        menuWatch->start();
    }

    // Gives the first match in model order, or null when there is none. It does not ask whether
    // the edge is visible; clickOn finds that out.
    const velto::EdgeRecord* edgeWhere(const std::function<bool(const velto::EdgeRecord&)>& test) const
    {
        for (const velto::EdgeRecord& edge : part().edges)
            if (test(edge))
                return &edge;
        return nullptr;
    }

    // The bar's length direction: that of its longest straight edges.
    gp_Dir lengthDirection() const
    {
        // The strict comparison keeps the first of several equally long edges. Which way the
        // result points depends on that edge's own first and last point, so compare it with
        // IsParallel, which accepts opposite directions. The part must have a straight edge.
        const velto::EdgeRecord* longest = nullptr;
        for (const velto::EdgeRecord& edge : part().edges)
            if (edge.curveKind == velto::CurveKind::Line && (!longest || edge.length > longest->length))
                longest = &edge;
        return gp_Dir(gp_Vec(longest->firstPoint, longest->lastPoint));
    }

    // The two end faces, the planes across the length.
    std::vector<const velto::FaceRecord*> endFaces() const
    {
        // The faces come in model order, which says nothing about which end is which; the tests
        // compare the Z of the axis origins to tell low from high.
        std::vector<const velto::FaceRecord*> faces;
        for (const velto::FaceRecord& face : part().faces)
            if (face.surfaceKind == velto::SurfaceKind::Plane && face.axisDirection.IsParallel(lengthDirection(), 1e-9))
                faces.push_back(&face);
        return faces;
    }

    // The outer face of the flange along X: the plane y = 0, 40 x 50.
    const velto::FaceRecord* outerFace() const
    {
        // Both conditions are needed: the direction alone would also let through other faces
        // parallel to this one, and these lie at a different y.
        for (const velto::FaceRecord& face : part().faces)
            if (face.surfaceKind == velto::SurfaceKind::Plane && face.axisDirection.IsParallel(gp::DY(), 1e-9)
                && std::abs(face.axisOrigin.Y()) < 1e-9)
                return &face;
        return nullptr;
    }

    // Counts stored records only; a measurement that still waits for its placing click is not
    // among them.
    std::size_t recordCount() const { return widget->dimensionRecords().size(); }

    // Shared by the whole suite, so whatever a test changes on it is seen by the next one unless
    // SetUp or TearDown puts it back.
    static OcctViewerWidget* widget;
    static bool loaded;
    // The last message the widget reported; a test that expects the same text twice has to clear
    // it in between.
    QString status;
    QStringList offered;
    std::unique_ptr<QTimer> menuWatch;
};

OcctViewerWidget* MeasureClick::widget = nullptr;
bool MeasureClick::loaded = false;

TEST_F(MeasureClick, EdgeLengthRefusesCurvesAndFacesAndPlacesAStraightEdge)
{
    widget->setMeasureMode(Mode::EdgeLength);
    const velto::EdgeRecord* arc = edgeWhere([](const velto::EdgeRecord& e) { return e.isCircle; });
    ASSERT_NE(arc, nullptr);
    ASSERT_TRUE(clickOn(arc->edge));
    EXPECT_EQ(status, QStringLiteral("Edge is not straight (use Radius/Diameter for circular edges)"));

    // The mode takes edges only; a face that reaches the handler anyway
    // (made pickable, and let through, behind its back) is refused.
    const Handle(AIS_InteractiveContext)& context = widget->interactiveContext();
    // Copied by value, because removing the filters empties the context's own list and they have
    // to go back afterwards.
    const SelectMgr_ListOfFilter filters = context->Filters();
    context->RemoveFilters();
    AIS_ListOfInteractive objects;
    context->DisplayedObjects(objects);
    // Smart Measure's selection makes faces detectable on the displayed objects while the widget
    // itself stays in EdgeLength mode.
    for (const Handle(AIS_InteractiveObject) & object : objects)
        velto::applyMeasureModeSelection(context, object, Mode::SmartMeasure);
    const std::optional<QPoint> facePixel = pixelOn(outerFace()->face);
    if (facePixel) {
        // Does by hand what a real click would lead to: select what is detected, note the cursor,
        // then call the handler. pixelOn has left the face detected, so nothing may move the
        // detection in between.
        context->SelectDetected(AIS_SelectionScheme_Replace);
        widget->setLastCursor(*facePixel);
        widget->handleMeasureClick();
    }
    // Put back before the assertion below, since a failing ASSERT leaves the test at once and the
    // shared widget would go on without its filters.
    for (const Handle(SelectMgr_Filter) & filter : filters)
        context->AddFilter(filter);
    ASSERT_TRUE(facePixel.has_value());
    EXPECT_EQ(status, QStringLiteral("Pick an edge"));
    // A refused pick does not count: the sequence still waits for its first.
    EXPECT_EQ(widget->measurePicks().state(), velto::PickSequence::State::FirstPick);
    // Enters the mode afresh after the objects were switched to Smart Measure's selection above.
    widget->setMeasureMode(Mode::EdgeLength);

    // A straight edge along the length: 50 long.
    const velto::EdgeRecord* straight = edgeWhere([](const velto::EdgeRecord& e) {
        return e.curveKind == velto::CurveKind::Line && std::abs(e.length - 50.0) < 1e-6;
    });
    ASSERT_NE(straight, nullptr);
    ASSERT_TRUE(clickOn(straight->edge));
    EXPECT_EQ(status, QStringLiteral("Move the cursor to place the dimension, then click"));
    EXPECT_EQ(widget->measurePicks().state(), velto::PickSequence::State::Complete);
    // An edge length needs one pick, so the sequence is complete and the value known, but nothing
    // is stored until the placing click.
    EXPECT_NEAR(widget->pendingMeasurementRecord().modelValue, 50.0, 1e-6);
    // The preview may be a dimension or a set of plain objects; either will do.
    EXPECT_FALSE(widget->presenter()->previewObjects().empty() && widget->presenter()->previewDimension().IsNull());
    EXPECT_EQ(recordCount(), 0u);

    // Compared by difference, since the widget is shared and may already hold undo steps.
    const std::size_t undoBefore = widget->dimensions()->undoDepth();
    // The placing click, a little beside the edge.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->lastCursorPosition() + QPoint(20, -15));
    ASSERT_EQ(recordCount(), 1u);
    EXPECT_EQ(widget->dimensions()->undoDepth(), undoBefore + 1);
    // Committing restarts the sequence for the next measurement in the same mode, so a test sees
    // FirstPick here and not Committed.
    EXPECT_EQ(widget->measurePicks().state(), velto::PickSequence::State::FirstPick);
    EXPECT_TRUE(status.endsWith(QStringLiteral(" | pick the next reference or press Esc"))) << status.toStdString();
    // A copy, not a reference: the console command below adds a record, which may move the list's
    // contents.
    const velto::DimensionRecord placed = widget->dimensionRecords()[0];
    EXPECT_TRUE(placed.placement.hasTextPosition);
    EXPECT_FALSE(placed.placement.viewId.isEmpty());

    // The console stores the same measurement of the same edge.
    widget->runCommand(QStringLiteral("measure edge %1").arg(idOf(straight->edge)));
    ASSERT_FALSE(widget->lastCommandFailed());
    ASSERT_EQ(recordCount(), 2u);
    const velto::DimensionRecord console = widget->dimensionRecords()[1];
    // The records must agree in what they measure and how they are shown, while each has its own
    // id. The text position is not compared, as it came from the placing click.
    EXPECT_NE(console.id, placed.id);
    EXPECT_EQ(console.type, placed.type);
    EXPECT_DOUBLE_EQ(console.modelValue, placed.modelValue);
    ASSERT_EQ(console.references.size(), placed.references.size());
    for (std::size_t i = 0; i < placed.references.size(); ++i)
        EXPECT_EQ(console.references[i].id, placed.references[i].id);
    EXPECT_EQ(console.styleName, placed.styleName);
    EXPECT_EQ(console.precision, placed.precision);
    EXPECT_EQ(console.placement.viewId, placed.placement.viewId);

    // One undo takes the console's record, one more the placed one: each
    // was one step.
    ASSERT_TRUE(widget->session().undoDimensionEdit());
    EXPECT_EQ(recordCount(), 1u);
    ASSERT_TRUE(widget->session().undoDimensionEdit());
    EXPECT_EQ(recordCount(), 0u);
}

// An angle needs two different edges. The repeated edge is refused without losing the first pick,
// so the user need not start over.
TEST_F(MeasureClick, AngleWithTheSameEdgeTwiceKeepsTheFirstEdge)
{
    widget->setMeasureMode(Mode::Angle);
    const velto::EdgeRecord* straight = edgeWhere([](const velto::EdgeRecord& e) {
        return e.curveKind == velto::CurveKind::Line && std::abs(e.length - 50.0) < 1e-6;
    });
    ASSERT_NE(straight, nullptr);
    ASSERT_TRUE(clickOn(straight->edge));
    EXPECT_EQ(status, QStringLiteral("Pick the second edge (Esc to cancel)"));
    // Remembered before the second click, to show that the refusal left the same first reference
    // in place.
    const QString first = widget->firstPickedId();
    ASSERT_TRUE(clickOn(straight->edge));
    EXPECT_EQ(status, QStringLiteral("Pick two different edges | pick the second edge or press Esc"));
    EXPECT_TRUE(widget->hasFirstPick());
    EXPECT_EQ(widget->firstPickedId(), first);
    EXPECT_EQ(widget->measurePicks().state(), velto::PickSequence::State::NextPick);
    EXPECT_EQ(widget->interactiveContext()->NbSelected(), 1) << "the first edge stays highlighted";
}

// From a vertex at one end to the plane of the other end face: the bar's
// length, 50, wherever on the face the click lands. The far end is picked
// after turning the view to it.
TEST_F(MeasureClick, PointDistanceFromAVertexToAPlanarFaceMeasuresToItsPlane)
{
    const std::vector<const velto::FaceRecord*> ends = endFaces();
    ASSERT_EQ(ends.size(), 2u);
    const velto::FaceRecord* low = ends[0]->axisOrigin.Z() < ends[1]->axisOrigin.Z() ? ends[0] : ends[1];
    widget->setMeasureMode(Mode::PointDistance);
    const velto::VertexRecord* vertex = nullptr;
    // The pixel search stands last because it is the costly part; it runs only for vertices at the
    // top end and stops being called once one is found.
    for (const velto::VertexRecord& v : part().vertices)
        if (!vertex && std::abs(v.point.Z() - 50.0) < 1e-9 && pixelOn(v.vertex))
            vertex = &v;
    ASSERT_NE(vertex, nullptr);
    ASSERT_TRUE(clickOn(vertex->vertex));
    EXPECT_EQ(status, QStringLiteral("Pick the second snap point or a planar face (Esc to cancel)"));
    // The negative Z turns the view to the low end, whose outside faces down. The first pick has
    // to survive this change of view.
    widget->lookAtFace(gp_Dir(0.3, -0.4, -0.85));
    velto::test::settle();
    ASSERT_TRUE(clickOn(low->face));
    EXPECT_EQ(status, QStringLiteral("Move the cursor to place the dimension, then click"));
    // The vertex is at z = 50 and the far plane 50 away along the length, so the value does not
    // depend on the pixel clicked.
    EXPECT_NEAR(widget->pendingMeasurementRecord().modelValue, 50.0, 1e-6);
}

// The heel edge and the outer tip edge of one flange are straight, parallel
// and 40 apart: the edge distance, not that of two snap points.
TEST_F(MeasureClick, PointDistanceBetweenParallelStraightEdgesIsTheirDistance)
{
    widget->setMeasureMode(Mode::PointDistance);
    const velto::EdgeRecord* a = nullptr;
    const velto::EdgeRecord* b = nullptr;
    for (const velto::EdgeRecord& e1 : part().edges) {
        for (const velto::EdgeRecord& e2 : part().edges) {
            // Once a pair is found, the first condition skips the remaining ones, so a and b are
            // set together and only once.
            if (a || &e1 == &e2 || e1.curveKind != velto::CurveKind::Line || e2.curveKind != velto::CurveKind::Line
                || std::abs(e1.length - 50.0) > 1e-6 || std::abs(e2.length - 50.0) > 1e-6)
                continue;
            // Measuring both ends of the second edge from the first edge's line shows that the two
            // are parallel as well as 40 apart. The two outer tip edges, for example, are 40 times
            // the square root of 2, about 56.6, apart and do not match.
            const gp_Lin line(e1.firstPoint, gp_Dir(gp_Vec(e1.firstPoint, e1.lastPoint)));
            if (std::abs(line.Distance(e2.firstPoint) - 40.0) < 1e-6
                && std::abs(line.Distance(e2.lastPoint) - 40.0) < 1e-6 && pixelOn(e1.edge) && pixelOn(e2.edge)) {
                a = &e1;
                b = &e2;
            }
        }
    }
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(clickOn(a->edge));
    ASSERT_TRUE(clickOn(b->edge));
    EXPECT_EQ(status, QStringLiteral("Move the cursor to place the dimension, then click"));
    EXPECT_NEAR(widget->pendingMeasurementRecord().modelValue, 40.0, 1e-6);
}

// A placed distance starts the next one afresh: after the placing click, a
// click on a third vertex is that measurement's first point, and the view
// asks for its second.
TEST_F(MeasureClick, APlacedDistanceLeavesNoFirstPickBehind)
{
    widget->setMeasureMode(Mode::PointDistance);
    // The camera is not turned in this test, so vertices found visible here can still be clicked
    // later.
    std::vector<const velto::VertexRecord*> shown;
    for (const velto::VertexRecord& v : part().vertices)
        if (pixelOn(v.vertex))
            shown.push_back(&v);
    ASSERT_GE(shown.size(), 3u);
    const QString askSecond = QStringLiteral("Pick the second snap point or a planar face (Esc to cancel)");
    ASSERT_TRUE(clickOn(shown[0]->vertex));
    EXPECT_EQ(status, askSecond);
    ASSERT_TRUE(clickOn(shown[1]->vertex));
    ASSERT_EQ(widget->measurePicks().state(), velto::PickSequence::State::Complete);
    // Worked out from the model's own points, independently of the widget's measurement.
    const double placed = shown[0]->point.Distance(shown[1]->point);
    EXPECT_NEAR(widget->pendingMeasurementRecord().modelValue, placed, 1e-6);
    // The placing click, in an empty corner of the view.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_EQ(recordCount(), 1u);
    EXPECT_NEAR(widget->dimensionRecords().front().modelValue, placed, 1e-6);

    // Cleared because the same prompt was already seen for the first distance; otherwise the old
    // text could satisfy the check below.
    status.clear();
    ASSERT_TRUE(clickOn(shown[2]->vertex));
    EXPECT_EQ(status, askSecond);
    // With a first pick left over, this click would have been the second one and completed the
    // sequence.
    EXPECT_NE(widget->measurePicks().state(), velto::PickSequence::State::Complete);
    EXPECT_EQ(recordCount(), 1u);
    // Its second point measures from the third vertex, not from the first.
    ASSERT_TRUE(clickOn(shown[0]->vertex));
    ASSERT_EQ(widget->measurePicks().state(), velto::PickSequence::State::Complete);
    EXPECT_NEAR(widget->pendingMeasurementRecord().modelValue, shown[2]->point.Distance(shown[0]->point), 1e-6);
}

TEST_F(MeasureClick, SmartMeasureOnParallelPlanesOffersTwoChoices)
{
    const std::vector<const velto::FaceRecord*> ends = endFaces();
    ASSERT_EQ(ends.size(), 2u);
    // Each end is picked from its own side.
    const velto::FaceRecord* low = ends[0]->axisOrigin.Z() < ends[1]->axisOrigin.Z() ? ends[0] : ends[1];
    const velto::FaceRecord* high = low == ends[0] ? ends[1] : ends[0];
    widget->setMeasureMode(Mode::SmartMeasure);
    // Clicked before the view turns, while the high end still faces the camera.
    ASSERT_TRUE(clickOn(high->face));
    widget->lookAtFace(gp_Dir(0.3, -0.4, -0.85));
    velto::test::settle();
    EXPECT_EQ(status, QStringLiteral("Pick the second entity for Smart Measure (Esc to cancel)"));

    // The empty text matches neither choice, so the menu is closed without one.
    answerNextMenu(QString());
    ASSERT_TRUE(clickOn(low->face));
    EXPECT_EQ(offered, QStringList({ "Parallel plane distance", "True 3D minimum distance" }));
    EXPECT_EQ(status, QStringLiteral("Smart Measure choice canceled; pick the second entity again"));
    // Dismissing the menu takes back the second pick only, which is why the next attempt clicks
    // just the low face again.
    EXPECT_TRUE(widget->hasFirstPick());
    EXPECT_EQ(recordCount(), 0u);

    answerNextMenu(QStringLiteral("Parallel plane distance"));
    ASSERT_TRUE(clickOn(low->face));
    // Choosing from the menu stores the record at once, with no placing click, and the sequence is
    // ready for a new first pick.
    ASSERT_EQ(recordCount(), 1u);
    EXPECT_NEAR(widget->dimensionRecords()[0].modelValue, 50.0, 1e-6);
    EXPECT_EQ(widget->dimensionRecords()[0].type, velto::DimensionKind::ParallelFaceDistance);
    EXPECT_FALSE(widget->hasFirstPick());
    EXPECT_EQ(widget->measurePicks().state(), velto::PickSequence::State::FirstPick);
}

// A mode switch during the menu (a tool request arriving meanwhile) leaves
// the click without a measurement.
TEST_F(MeasureClick, AModeChangeWhileTheChoiceMenuIsOpenMeasuresNothing)
{
    const std::vector<const velto::FaceRecord*> ends = endFaces();
    ASSERT_EQ(ends.size(), 2u);
    const velto::FaceRecord* low = ends[0]->axisOrigin.Z() < ends[1]->axisOrigin.Z() ? ends[0] : ends[1];
    const velto::FaceRecord* high = low == ends[0] ? ends[1] : ends[0];
    widget->setMeasureMode(Mode::SmartMeasure);
    ASSERT_TRUE(clickOn(high->face));
    widget->lookAtFace(gp_Dir(0.3, -0.4, -0.85));
    velto::test::settle();
    // The mode is changed while the menu is open and the choice is still made afterwards, so the
    // handler gets a valid action for a measurement that no longer applies.
    answerNextMenu(QStringLiteral("Parallel plane distance"), [] { widget->setMeasureMode(Mode::None); });
    ASSERT_TRUE(clickOn(low->face));
    EXPECT_EQ(recordCount(), 0u);
    // The finished click must not bring the old mode back either.
    EXPECT_EQ(widget->currentMeasureMode(), Mode::None);
}

TEST_F(MeasureClick, CoordinateNeedsAnAxisThenMeasuresAtOnce)
{
    widget->setMeasureMode(Mode::Coordinate);
    // A vertex of the top end, 50 up.
    const velto::VertexRecord* vertex = nullptr;
    for (const velto::VertexRecord& v : part().vertices)
        if (!vertex && std::abs(v.point.Z() - 50.0) < 1e-9 && pixelOn(v.vertex))
            vertex = &v;
    ASSERT_NE(vertex, nullptr);
    // SetUp left the axis at 0, meaning none chosen, so this click gives a prompt instead of a
    // record.
    ASSERT_TRUE(clickOn(vertex->vertex));
    EXPECT_EQ(status, QStringLiteral("Choose Coordinate X, Y or Z from the Measure menu"));
    EXPECT_EQ(recordCount(), 0u);

    widget->setCoordinateAxis(3);
    ASSERT_TRUE(clickOn(vertex->vertex));
    // A coordinate takes one pick and no placing click. Axis 3 reads the vertex's Z here, hence
    // 50.
    ASSERT_EQ(recordCount(), 1u);
    EXPECT_NEAR(widget->dimensionRecords()[0].modelValue, 50.0, 1e-6);
    EXPECT_TRUE(status.endsWith(QStringLiteral(" | pick the next vertex or press Esc"))) << status.toStdString();

    // The axis stays with the Coordinate tool: a point distance picked next
    // is a true distance.
    widget->setMeasureMode(Mode::Coordinate);
    // Entering Coordinate again keeps the axis, while leaving for another tool sets it to 0.
    EXPECT_EQ(widget->currentCoordinateAxis(), 3);
    widget->setMeasureMode(Mode::PointDistance);
    EXPECT_EQ(widget->currentCoordinateAxis(), 0);
}

TEST_F(MeasureClick, ViewFaceOnACylinderLooksAlongItsAxis)
{
    widget->setMeasureMode(Mode::ViewFace);
    const velto::FaceRecord* cylinder = nullptr;
    for (const velto::FaceRecord& face : part().faces)
        if (!cylinder && face.surfaceKind == velto::SurfaceKind::Cylinder && pixelOn(face.face))
            cylinder = &face;
    ASSERT_NE(cylinder, nullptr);
    ASSERT_TRUE(clickOn(cylinder->face));
    // IsParallel accepts either sense, so the view may look along the axis from either end.
    EXPECT_TRUE(widget->viewDirection().IsParallel(cylinder->axisDirection, 1e-9));
    EXPECT_FALSE(widget->currentDrawingViewName().isEmpty());
    EXPECT_TRUE(status.startsWith(
        QStringLiteral("Viewing %1 (view \"%2\")").arg(idOf(cylinder->face), widget->currentDrawingViewName())))
        << status.toStdString();
    // Viewing a face is an action without a pending value, so the sequence goes straight back to
    // its first pick.
    EXPECT_EQ(widget->measurePicks().state(), velto::PickSequence::State::FirstPick);
}

TEST_F(MeasureClick, SwitchingToTheActiveModeAbandonsThePendingMeasurement)
{
    widget->setMeasureMode(Mode::Radius);
    const velto::EdgeRecord* arc = nullptr;
    for (const velto::EdgeRecord& e : part().edges)
        if (!arc && e.isCircle && pixelOn(e.edge))
            arc = &e;
    ASSERT_NE(arc, nullptr);
    ASSERT_TRUE(clickOn(arc->edge));
    ASSERT_EQ(widget->measurePicks().state(), velto::PickSequence::State::Complete);
    // The pending record has references now, so finding them empty later proves that they were
    // cleared.
    EXPECT_FALSE(widget->pendingMeasurementRecord().references.empty());

    // Choosing the mode that is already active still counts as a change: it drops the pick, the
    // pending record and the preview.
    widget->setMeasureMode(Mode::Radius);
    EXPECT_EQ(widget->measurePicks().state(), velto::PickSequence::State::FirstPick);
    EXPECT_TRUE(widget->pendingMeasurementRecord().references.empty());
    EXPECT_TRUE(widget->presenter()->previewDimension().IsNull());
    EXPECT_TRUE(widget->presenter()->previewObjects().empty());
    // With the sequence back at FirstPick there is nothing complete to commit, so the call is
    // refused and stores nothing.
    EXPECT_FALSE(widget->commitPendingMeasurement());
    EXPECT_EQ(recordCount(), 0u);
}

TEST_F(MeasureClick, OnlyTheNoneModeLetsAnnotationsBeSelected)
{
    // None comes first and last, to show that selection is switched on again after the measuring
    // modes have turned it off.
    for (const Mode mode : { Mode::None, Mode::EdgeLength, Mode::SmartMeasure, Mode::None }) {
        widget->setMeasureMode(mode);
        EXPECT_EQ(widget->presenter()->isSelectionEnabled(), mode == Mode::None) << static_cast<int>(mode);
    }
}

TEST_F(MeasureClick, SelectingAProgressiveMemberRemembersItsGroup)
{
    widget->setMeasureMode(Mode::None);
    std::vector<velto::DimensionRecord> records(2);
    records[0].id = QStringLiteral("plain");
    records[0].modelValue = 5;
    records[0].measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0) };
    records[0].references = { velto::GeometryReference::fromPoint(gp_Pnt(0, 0, 0), "V1"),
        velto::GeometryReference::fromPoint(gp_Pnt(5, 0, 0), "V2") };
    records[0].placement.hasPlane = true;
    // The second record starts as a copy of the first and then gets its own id and group, so the
    // two differ mainly in what makes one a progressive member.
    records[1] = records[0];
    records[1].id = QStringLiteral("member");
    records[1].groupId = QStringLiteral("G1");
    records[1].groupType = velto::DimensionGroupType::Progressive;
    records[1].groupOrder = 0;
    records[1].type = velto::DimensionKind::Coordinate;
    records[1].placement.hasPlane = true;
    records[1].placement.hasDirection = true;
    QString refused;
    // The records are moved away here and not used again; a refusal gives its reason in the last
    // argument.
    ASSERT_TRUE(widget->setDimensionRecords(std::move(records), widget->dimensionStyle(), &refused))
        << refused.toStdString();
    std::vector<std::vector<QString>> told;
    widget->setDimensionSelectionCallback([&](const std::vector<QString>& ids) { told.push_back(ids); });

    // An unknown id does not get in the way: the group is taken from the one listed record that
    // belongs to a progressive group.
    widget->setSelectedDimensions({ "missing", "plain", "member" });
    EXPECT_EQ(widget->selectedProgressiveGroup(), QStringLiteral("G1"));
    widget->setSelectedDimensions({ "plain" });
    // The plain record has no group, so the remembered one is forgotten.
    EXPECT_TRUE(widget->selectedProgressiveGroup().isEmpty());
    EXPECT_TRUE(told.empty()) << "the main window set it; nobody is told back";

    // These two calls stand for choices made in the view, so unlike the setter above they report
    // the new selection, one call each.
    widget->selectPickedDimension({ 1, QStringLiteral("plain") });
    widget->selectProgressiveGroup(QStringLiteral("G1"));
    // The group has a single member here, so selecting it replaces the plain record by that one.
    EXPECT_EQ(widget->selectedDimensions(), std::vector<QString>({ "member" }));
    EXPECT_EQ(told, (std::vector<std::vector<QString>>({ { "plain" }, { "member" } })));
    // The callback refers to a local list, so it has to go before the test returns; TearDown
    // removes only the status callback.
    widget->setDimensionSelectionCallback(nullptr);
}

} // namespace
