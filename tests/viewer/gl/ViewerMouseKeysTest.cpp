// The mouse and keys of the 3D view, driven by QTest events on a real X11
// window of a virtual X server, over an L 40 x 40 x 4 angle bar 50 mm long
// read from a STEP file. The cases named "...LogicalPixels" run a second time with the
// display scaled to 200 % (see CMakeLists.txt), where the view counts twice
// as many pixels as the widget.
#include "viewer/OcctViewerWidget.h"

#include "core/DimensionService.h"
#include "core/StepReader.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/SurfaceRoughnessPresenter.h"

#include "tests/console/QStringPrinter.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <Graphic3d_Camera.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

using velto::test::settle;
using Mode = OcctViewerWidget::MeasureMode;

// The window around the view: it records the keys the view passes on, and
// holds a second focusable widget so that Tab has somewhere else to go.
class Window : public QWidget {
public:
    void keyPressEvent(QKeyEvent* event) override
    {
        passed.push_back(event->key());
        event->accept();
    }
    std::vector<int> passed;
};

class ViewerMouseKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
        window = std::make_unique<Window>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        widget = new OcctViewerWidget(window.get());
        widget->setMinimumSize(400, 300);
        layout->addWidget(widget);
        other = new QLineEdit(window.get());
        layout->addWidget(other);
        window->show();
        window->activateWindow();
        // Window shortcuts answer only in the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), velto::test::kEventTimeoutMs));
        settle();
        const QString bar = velto::test::tempPath(QStringLiteral("angle bar.step"));
        ASSERT_TRUE(velto::test::writeStep(velto::test::makeAngleBar(), bar));
        velto::StepImportResult read = velto::readStepFile(bar, nullptr, {});
        ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        QString error;
        int count = 0;
        ASSERT_TRUE(widget->displayModel(read, error, count)) << error.toStdString();
        settle();
        widget->resizeAndFit(true);
        widget->setStatusCallback([this](const QString& text) { status.push_back(text); });
        widget->setFocus();
        part = widget->model().parts.at(0).id;
    }

    void TearDown() override
    {
        widget = nullptr;
        window.reset();
    }

    const velto::PartIndex& index() const { return widget->model().parts.at(0); }
    const Handle(Graphic3d_Camera) & camera() const { return widget->view3d()->Camera(); }

    void wheel(int delta)
    {
        const QPointF at(200, 150);
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }

    // Presses, moves in a few steps and releases `button`, as a hand would.
    void drag(Qt::MouseButton button, const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(widget, button, mods, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(widget, from + (to - from) * step / 4);
        QTest::mouseRelease(widget, button, mods, to);
    }

    // A move without a button held. QTest would warp the X pointer for it,
    // which arrives whenever the server gets to it; the event itself is sent.
    void hover(const QPoint& at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    // A straight edge in full view, away from the others: hovering over its
    // middle in EdgeLength offers its two ends and its middle.
    const velto::EdgeRecord* hoverVisibleStraightEdge()
    {
        widget->setMeasureMode(Mode::EdgeLength);
        for (const velto::EdgeRecord& edge : index().edges) {
            if (edge.curveKind != velto::CurveKind::Line || edge.length < 20.0)
                continue;
            const gp_Pnt middle((edge.firstPoint.XYZ() + edge.lastPoint.XYZ()) / 2.0);
            hover(widget->projectToPixel(middle));
            const auto& candidates = widget->hoverSnapCandidates();
            const auto has = [&](const gp_Pnt& p) {
                return std::any_of(candidates.begin(), candidates.end(),
                    [&](const velto::SnapCandidate& c) { return c.point.Distance(p) < 1e-6; });
            };
            if (candidates.size() >= 3 && has(edge.firstPoint) && has(edge.lastPoint) && has(middle))
                return &edge;
        }
        return nullptr;
    }

    // A pixel where the view's own hit test finds the dimension, searched
    // outwards from where its text or its first measured point shows.
    std::optional<QPoint> pixelOnDimension(const QString& id) const
    {
        const velto::DimensionRecord* record = widget->dimensions()->findDimension(id);
        if (!record)
            return std::nullopt;
        gp_XYZ middle(0, 0, 0);
        for (const gp_Pnt& point : record->measurementPoints)
            middle += point.XYZ() / static_cast<double>(record->measurementPoints.size());
        const gp_Pnt seed = record->placement.hasTextPosition ? record->placement.textPosition : gp_Pnt(middle);
        const QPoint centre = widget->projectToPixel(seed);
        for (int radius = 0; radius <= 80; radius += 2)
            for (int dy = -radius; dy <= radius; dy += 2)
                for (int dx = -radius; dx <= radius; dx += 2) {
                    if (std::max(std::abs(dx), std::abs(dy)) != radius)
                        continue;
                    const QPoint p = centre + QPoint(dx, dy);
                    const velto::DimensionRecord* hit = widget->hitTestDimension(p);
                    if (hit && hit->id == id && widget->hitTestProgressiveGroup(p).kind != 3)
                        return p;
                }
        return std::nullopt;
    }

    // Straight edges of the bar as console ids, the longest first.
    std::vector<QString> straightEdgeIds() const
    {
        std::vector<const velto::EdgeRecord*> edges;
        for (const velto::EdgeRecord& edge : index().edges)
            if (edge.curveKind == velto::CurveKind::Line)
                edges.push_back(&edge);
        std::stable_sort(edges.begin(), edges.end(), [](auto* a, auto* b) { return a->length > b->length; });
        std::vector<QString> ids;
        for (const velto::EdgeRecord* edge : edges)
            ids.push_back(QStringLiteral("%1/E%2").arg(part).arg(edge->index));
        return ids;
    }

    QString measureEdge(const QString& edgeId)
    {
        const QString reply = widget->runCommand(QStringLiteral("measure edge %1").arg(edgeId));
        EXPECT_FALSE(widget->lastCommandFailed()) << reply.toStdString();
        return widget->dimensionRecords().size() ? widget->dimensionRecords()[widget->dimensionRecords().size() - 1].id
                                                 : QString();
    }

    std::unique_ptr<Window> window;
    OcctViewerWidget* widget = nullptr;
    QLineEdit* other = nullptr;
    QString part;
    std::vector<QString> status;
};

TEST_F(ViewerMouseKeys, WheelZoomsAboutTheViewByANotchAndClamps)
{
    struct Case {
        int delta;
        double zoom; // old scale / new scale: how much larger the model gets
    };
    const Case cases[] = {
        { 120, 1.15 },
        { -120, 1.0 / 1.15 },
        { 240, 1.15 * 1.15 },
        { 120 * 100, 5.0 },
        { -120 * 100, 0.2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        const double scale = camera()->Scale();
        const gp_Pnt center = camera()->Center();
        wheel(c.delta);
        EXPECT_NEAR(scale / camera()->Scale(), c.zoom, 1e-9);
        EXPECT_LT(camera()->Center().Distance(center), 1e-9 * scale) << "the zoom follows the view, not the cursor";
        widget->resizeAndFit(true);
    }
    EXPECT_NEAR(widget->worldUnitsPerPixel() * widget->height() / camera()->Scale(), 1.0, 0.02)
        << "the pixel scale follows the zoom";
}

TEST_F(ViewerMouseKeys, RightDragRotatesAndSaysCustomOnce)
{
    std::vector<QString> labels;
    widget->setViewLabelChangedCallback([&](const QString& label) { labels.push_back(label); });
    const gp_Dir before = camera()->Direction();
    drag(Qt::RightButton, QPoint(200, 150), QPoint(260, 170));
    const gp_Dir after = camera()->Direction();
    EXPECT_GT(before.Angle(after), 0.05);
    drag(Qt::RightButton, QPoint(200, 150), QPoint(150, 120));
    EXPECT_GT(after.Angle(camera()->Direction()), 0.05);
    EXPECT_EQ(labels, std::vector<QString>({ QStringLiteral("Custom") }));
    EXPECT_EQ(widget->currentViewLabel(), QStringLiteral("Custom"));
    EXPECT_EQ(widget->currentDragState(), OcctViewerWidget::DragState::None);
}

// A point of the model follows the cursor of a middle drag pixel for pixel,
// whatever the display's scaling.
TEST_F(ViewerMouseKeys, MiddleDragPansByTheCursorsLogicalPixels)
{
    const gp_Pnt corner(index().boundsMin());
    const QPointF before = widget->projectToPixelF(corner);
    const gp_Dir direction = camera()->Direction();
    drag(Qt::MiddleButton, QPoint(200, 150), QPoint(240, 125));
    const QPointF after = widget->projectToPixelF(corner);
    EXPECT_NEAR(after.x() - before.x(), 40.0, 1.0);
    EXPECT_NEAR(after.y() - before.y(), -25.0, 1.0);
    EXPECT_LT(direction.Angle(camera()->Direction()), 1e-9) << "panning does not turn";
    EXPECT_TRUE(widget->currentViewLabel().isEmpty());
}

// The detection under the cursor and the hover snap count the view's
// pixels; the events count the widget's.
TEST_F(ViewerMouseKeys, HoverDetectsWhatIsUnderTheCursorInLogicalPixels)
{
    const velto::EdgeRecord* edge = hoverVisibleStraightEdge();
    ASSERT_NE(edge, nullptr) << "no straight edge of the bar detected under its own middle";
    EXPECT_TRUE(widget->hasSnapMarker());

    // Off the bar nothing is detected and the marker goes.
    hover(QPoint(3, 3));
    EXPECT_TRUE(widget->hoverSnapCandidates().empty());
    EXPECT_FALSE(widget->hasSnapMarker());
}

TEST_F(ViewerMouseKeys, TabVisitsTheSnapCandidatesInOrderAndWraps)
{
    const velto::EdgeRecord* edge = hoverVisibleStraightEdge();
    ASSERT_NE(edge, nullptr);
    const std::vector<velto::SnapCandidate> candidates = widget->hoverSnapCandidates();
    const std::size_t n = candidates.size();
    status.clear();
    for (std::size_t press = 1; press <= n + 1; ++press)
        QTest::keyClick(widget, Qt::Key_Tab);
    ASSERT_EQ(status.size(), n + 1);
    for (std::size_t press = 1; press <= n + 1; ++press)
        EXPECT_EQ(status[press - 1], QStringLiteral("Snap: %1").arg(velto::snapKindName(candidates[press % n].kind)))
            << press;
    EXPECT_TRUE(widget->hasFocus()) << "Tab stays in the view while it cycles";
    EXPECT_TRUE(widget->hasSnapMarker());

    // Without candidates (or in no mode) Tab moves the focus as usual.
    widget->setMeasureMode(Mode::None);
    status.clear();
    QTest::keyClick(widget, Qt::Key_Tab);
    EXPECT_TRUE(status.empty());
    EXPECT_TRUE(other->hasFocus());
}

// Escape and Delete belong to the view while it has something to cancel or
// delete, also against a window shortcut on the same key; otherwise the
// window gets them.
TEST_F(ViewerMouseKeys, EscapeAndDeleteReachTheWindowOnlyWhenTheViewHasNothingToDo)
{
    int shortcutFired = 0;
    auto* escape = new QAction(window.get());
    escape->setShortcut(Qt::Key_Escape);
    QObject::connect(escape, &QAction::triggered, [&] { ++shortcutFired; });
    window->addAction(escape);

    std::vector<Mode> reported;
    widget->setMeasureModeChangedCallback([&](Mode mode) { reported.push_back(mode); });

    // No mode: Escape is the window's shortcut, Delete without a selection
    // goes to the window.
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_EQ(shortcutFired, 1);
    QTest::keyClick(widget, Qt::Key_Delete);
    EXPECT_EQ(window->passed, std::vector<int>({ Qt::Key_Delete }));

    // Waiting for the first edge: Escape leaves the mode, clears the status
    // line, and the shortcut stays silent.
    widget->setMeasureMode(Mode::EdgeLength);
    status.clear();
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_EQ(shortcutFired, 1);
    EXPECT_EQ(widget->currentMeasureMode(), Mode::None);
    EXPECT_EQ(reported, std::vector<Mode>({ Mode::None }));
    EXPECT_EQ(status, std::vector<QString>({ QString() }));
}

TEST_F(ViewerMouseKeys, DeleteRemovesTheSelectedDimensionsAndRoughnessTogether)
{
    // Four straight edges measured, three of them selected, and one
    // roughness annotation on the bar's first face, selected too.
    std::vector<QString> edgeIds;
    for (const velto::EdgeRecord& edge : index().edges)
        if (edge.curveKind == velto::CurveKind::Line && edgeIds.size() < 4)
            edgeIds.push_back(QStringLiteral("%1/E%2").arg(part).arg(edge.index));
    ASSERT_EQ(edgeIds.size(), 4u);
    for (const QString& id : edgeIds) {
        const QString reply = widget->runCommand(QStringLiteral("measure edge %1").arg(id));
        ASSERT_FALSE(widget->lastCommandFailed()) << reply.toStdString();
    }
    ASSERT_EQ(widget->dimensionRecords().size(), 4u);

    velto::GeometryReference face;
    face.id = QStringLiteral("%1/F1").arg(part);
    face.type = velto::ReferenceKind::Face;
    velto::SurfaceRoughnessRecord roughness(face, index().boundsMin());
    roughness.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    roughness.raValue = 3.2;
    roughness.placement.hasPlane = true;
    roughness.placement.plane = gp_Pln(index().boundsMin(), gp::DZ());
    roughness.placement.textPosition = index().boundsMin().Translated(gp_Vec(0, 0, 4));
    roughness.placement.hasTextPosition = true;
    QString error;
    ASSERT_TRUE(widget->setSurfaceRoughnessRecords({ roughness }, &error)) << error.toStdString();

    // Selected as the view selects them (a click, a row of the list), in the
    // kernel's presentations or in the overlay, whichever draws them; the
    // label is the kernel's on every display.
    const std::vector<QString> selected { widget->dimensionRecords()[0].id, widget->dimensionRecords()[1].id,
        widget->dimensionRecords()[2].id };
    widget->setSelectedDimensions(selected);
    ASSERT_EQ(widget->roughnessPresentations()->entries().size(), 1u);
    widget->interactiveContext()->AddOrRemoveSelected(
        widget->roughnessPresentations()->entries().front().label, Standard_False);

    status.clear();
    QTest::keyClick(widget, Qt::Key_Delete);
    EXPECT_EQ(status, std::vector<QString>({ QStringLiteral("3 dimensions deleted") }));
    ASSERT_EQ(widget->dimensionRecords().size(), 1u);
    EXPECT_EQ(std::count(selected.begin(), selected.end(), widget->dimensionRecords().begin()->id), 0);
    EXPECT_TRUE(widget->surfaceRoughnessRecords().empty());
    EXPECT_TRUE(window->passed.empty());

    // One undo brings the three back together.
    ASSERT_TRUE(widget->undoDimensionEdit());
    EXPECT_EQ(widget->dimensionRecords().size(), 4u);
}

// A press on a dimension released within 3 pixels (x plus y) is a click:
// the record stays as it was. Further, it is a drag that moves the text
// under the cursor and pins it, in one undo step.
TEST_F(ViewerMouseKeys, ADimensionMovesOnlyWhenDraggedBeyondThreePixels)
{
    const QString id = measureEdge(straightEdgeIds().front());
    ASSERT_FALSE(id.isEmpty());
    const std::optional<QPoint> on = pixelOnDimension(id);
    ASSERT_TRUE(on.has_value()) << "the dimension is nowhere under the cursor";
    const velto::DimensionRecord before = *widget->dimensions()->findDimension(id);
    const std::size_t undoBefore = widget->dimensions()->undoDepth();

    // The click opens the dimension's menu, closed here unchosen.
    QStringList offered;
    velto::test::closeMenuOpenedBy([&] { drag(Qt::LeftButton, *on, *on + QPoint(2, -1)); },
        [&](QMenu& menu) {
            for (QAction* action : menu.actions())
                offered << action->text();
        });
    EXPECT_FALSE(offered.isEmpty()) << "no menu opened";
    const velto::DimensionRecord clicked = *widget->dimensions()->findDimension(id);
    EXPECT_EQ(clicked.placement.hasTextPosition, before.placement.hasTextPosition);
    EXPECT_FALSE(clicked.placement.placementPinned);
    EXPECT_EQ(widget->dimensions()->undoDepth(), undoBefore);
    EXPECT_EQ(widget->currentDragState(), OcctViewerWidget::DragState::None);

    const QPoint to = *on + QPoint(35, 25);
    drag(Qt::LeftButton, *on, to);
    const velto::DimensionRecord dragged = *widget->dimensions()->findDimension(id);
    EXPECT_TRUE(dragged.placement.placementPinned);
    ASSERT_TRUE(dragged.placement.hasTextPosition);
    const QPointF shown = widget->projectToPixelF(dragged.placement.textPosition);
    EXPECT_NEAR(shown.x(), to.x(), 1.5);
    EXPECT_NEAR(shown.y(), to.y(), 1.5);
    EXPECT_EQ(widget->dimensions()->undoDepth(), undoBefore + 1);
    ASSERT_TRUE(widget->undoDimensionEdit());
    EXPECT_FALSE(widget->dimensions()->findDimension(id)->placement.placementPinned);
}

// A progressive (ordinate) group along the bar's length: dragging one
// member's text moves every member's text by the same offset, stored in one
// undo step; Ctrl+click then adds the vertex near the cursor to the group.
TEST_F(ViewerMouseKeys, DraggingAProgressiveMemberMovesTheWholeGroupAndCtrlClickAppends)
{
    // Vertices at distinct positions along X, the first as the datum.
    std::vector<const velto::VertexRecord*> byX;
    for (const velto::VertexRecord& vertex : index().vertices)
        if (std::none_of(byX.begin(), byX.end(),
                [&](const velto::VertexRecord* v) { return std::abs(v->point.X() - vertex.point.X()) < 0.5; }))
            byX.push_back(&vertex);
    std::sort(byX.begin(), byX.end(), [](auto* a, auto* b) { return a->point.X() < b->point.X(); });
    ASSERT_GE(byX.size(), 4u);
    const auto vertexId
        = [&](const velto::VertexRecord* v) { return QStringLiteral("%1/V%2").arg(part).arg(v->index); };
    const QString reply = widget->runCommand(QStringLiteral("dimension group progressive x %1 %2 %3")
                                                 .arg(vertexId(byX[0]), vertexId(byX[1]), vertexId(byX[2])));
    ASSERT_FALSE(widget->lastCommandFailed()) << reply.toStdString();
    std::vector<velto::DimensionRecord> group(widget->dimensionRecords().begin(), widget->dimensionRecords().end());
    ASSERT_GE(group.size(), 2u);
    const QString groupId = group.front().groupId;
    ASSERT_FALSE(groupId.isEmpty());
    // Each member's text at its own place beside its measured point.
    for (std::size_t i = 0; i < group.size(); ++i) {
        group[i].placement.textPosition = group[i].measurementPoints.back().Translated(gp_Vec(0, -12.0 - 3.0 * i, 0));
        group[i].placement.hasTextPosition = true;
        ASSERT_TRUE(widget->updateDimension(group[i]));
    }

    std::optional<QPoint> on;
    for (const velto::DimensionRecord& member : group)
        if ((on = pixelOnDimension(member.id)))
            break;
    ASSERT_TRUE(on.has_value());
    const std::size_t undoBefore = widget->dimensions()->undoDepth();
    drag(Qt::LeftButton, *on, *on + QPoint(-30, 40));
    EXPECT_EQ(widget->dimensions()->undoDepth(), undoBefore + 1);
    std::optional<gp_Vec> offset;
    for (const velto::DimensionRecord& old : group) {
        const velto::DimensionRecord* now = widget->dimensions()->findDimension(old.id);
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(now->placement.placementPinned);
        ASSERT_TRUE(now->placement.hasTextPosition && old.placement.hasTextPosition);
        const gp_Vec moved(old.placement.textPosition, now->placement.textPosition);
        EXPECT_GT(moved.Magnitude(), 1e-6);
        if (offset)
            EXPECT_LT((moved - *offset).Magnitude(), 1e-9) << "every member moves by the same offset";
        offset = moved;
    }
    EXPECT_EQ(widget->selectedProgressiveGroup(), groupId);

    // Ctrl+click far from every vertex sends nothing; on a vertex it appends.
    const std::size_t members = widget->progressiveGroupMembers(groupId).size();
    status.clear();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 2));
    EXPECT_EQ(widget->progressiveGroupMembers(groupId).size(), members);
    EXPECT_TRUE(status.empty());
    const QPoint vertexPixel = widget->projectToPixel(byX[3]->point);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::ControlModifier, vertexPixel + QPoint(6, -5));
    EXPECT_EQ(widget->progressiveGroupMembers(groupId).size(), members + 1);
    EXPECT_EQ(status.size(), 1u);
}

// Escape walks back one stage: the first pick of a point distance, then
// the mode; the placing of an angle back to its second pick.
TEST_F(ViewerMouseKeys, EscapeStepsBackThroughThePicks)
{
    std::vector<Mode> reported;
    widget->setMeasureModeChangedCallback([&](Mode mode) { reported.push_back(mode); });
    const auto clickOnShape = [&](const TopoDS_Shape& target) -> bool {
        for (int i = 1; i < 10; ++i) {
            gp_Pnt sample;
            if (target.ShapeType() == TopAbs_VERTEX) {
                sample = BRep_Tool::Pnt(TopoDS::Vertex(target));
            } else {
                double first = 0, last = 0;
                const Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(target), first, last);
                sample = curve->Value(first + (last - first) * i / 10.0);
            }
            const QPoint p = widget->projectToPixel(sample);
            hover(p);
            const auto& candidates = widget->hoverSnapCandidates();
            if (!candidates.empty() && candidates.front().shape.IsSame(target)) {
                QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, p);
                return true;
            }
        }
        return false;
    };

    widget->setMeasureMode(Mode::PointDistance);
    bool picked = false;
    for (const velto::VertexRecord& vertex : index().vertices)
        if ((picked = clickOnShape(vertex.vertex)))
            break;
    ASSERT_TRUE(picked) << "no vertex of the bar can be clicked";
    ASSERT_TRUE(widget->hasFirstPick());
    status.clear();
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_EQ(status, std::vector<QString>({ QStringLiteral("Measurement canceled - pick the first element") }));
    EXPECT_FALSE(widget->hasFirstPick());
    EXPECT_EQ(widget->currentMeasureMode(), Mode::PointDistance);
    EXPECT_EQ(widget->interactiveContext()->NbSelected(), 0);
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_EQ(widget->currentMeasureMode(), Mode::None);
    EXPECT_EQ(reported, std::vector<Mode>({ Mode::None }));
    EXPECT_EQ(status.back(), QString());

    // Two straight edges that meet at an angle, both clickable.
    widget->setMeasureMode(Mode::Angle);
    std::vector<const velto::EdgeRecord*> clicked;
    for (const velto::EdgeRecord& edge : index().edges) {
        if (edge.curveKind != velto::CurveKind::Line || clicked.size() == 2)
            continue;
        if (!clicked.empty()) {
            const gp_Dir a(gp_Vec(clicked[0]->firstPoint, clicked[0]->lastPoint));
            const gp_Dir b(gp_Vec(edge.firstPoint, edge.lastPoint));
            if (a.IsParallel(b, 1e-6))
                continue;
        }
        if (clickOnShape(edge.edge))
            clicked.push_back(&edge);
        if (clicked.size() == 1 && !widget->hasFirstPick())
            clicked.clear();
    }
    ASSERT_EQ(clicked.size(), 2u);
    ASSERT_EQ(widget->measurePicks().state(), velto::PickSequence::State::Complete);
    status.clear();
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_EQ(status, std::vector<QString>({ QStringLiteral("Placement canceled - pick the second reference") }));
    EXPECT_EQ(widget->measurePicks().state(), velto::PickSequence::State::NextPick);
    EXPECT_TRUE(widget->hasFirstPick());
    EXPECT_EQ(widget->interactiveContext()->NbSelected(), 1) << "the first edge stays highlighted";
    EXPECT_TRUE(widget->presenter()->previewObjects().empty() && widget->presenter()->previewDimension().IsNull());
}

} // namespace
