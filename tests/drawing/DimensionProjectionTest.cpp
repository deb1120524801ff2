#include "drawing/dimensions/DimensionProjection.h"
#include "core/DimensionRecord.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/dimensions/DimensionProjectionRules.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/sheet/SheetLayout.h"

#include "tests/support/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velto {
namespace {

constexpr double kEps = 1e-9;

DrawingViewPlacement placement(const QString& id, const QRectF& modelBounds, const QRectF& sheet)
{
    DrawingViewPlacement p;
    p.id = id;
    p.modelBounds = modelBounds;
    p.sheetBoundsMm = sheet;
    return p;
}

DimensionRecord linear(const QString& id, const gp_Pnt& a, const gp_Pnt& b, const QString& view = "front")
{
    DimensionRecord r;
    r.id = id;
    r.type = DimensionKind::PointDistance;
    r.measurementPoints = { a, b };
    r.modelValue = a.Distance(b);
    r.placement.viewId = view;
    r.placement.direction = gp_Dir(b.XYZ() - a.XYZ());
    r.placement.hasDirection = true;
    return r;
}

// A 100 x 50 x 20 box. Front at scale 1 on the sheet at (20, 30): a model
// point (x, y, z) lands on (20 + x, 50 - z). Top at scale 1 at (20, 100):
// (x, y, z) lands on (20 + x, 150 - y).
class DimensionProjectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.addPart("p", "box", test::makeBox(100, 50, 20));
        layout.views = { placement("front", QRectF(-50, -10, 100, 20), QRectF(20, 30, 100, 20)),
            placement("top", QRectF(-50, -25, 100, 50), QRectF(20, 100, 100, 50)) };
    }

    DimensionLayoutResult project(const std::vector<DimensionRecord>& records, const DimensionLayoutStages& stages = {})
    {
        return projectDrawingDimensions(records, layout, views, model, DimensionStyle(), {}, stages);
    }

    ModelIndex model;
    DrawingViewSet views { gp_Pnt(0, 0, 0), gp_Pnt(100, 50, 20) };
    SheetLayout layout;
};

TEST_F(DimensionProjectionTest, ProjectsALinearDimensionOntoItsView)
{
    const DimensionLayoutResult result = project({ linear("d1", gp_Pnt(0, 0, 20), gp_Pnt(25, 0, 20)) });
    ASSERT_EQ(result.dimensions.size(), 1);
    const ProjectedDimension& d = result.dimensions[0];
    EXPECT_EQ(d.status, ProjectedDimensionStatus::Projected);
    EXPECT_EQ(result.projectedCount, 1);
    EXPECT_EQ(result.omittedCount, 0);
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(",").toStdString();
    ASSERT_EQ(d.witnessPoints.size(), 2);
    EXPECT_NEAR(d.witnessPoints[0].x(), 20, kEps);
    EXPECT_NEAR(d.witnessPoints[0].y(), 30, kEps);
    EXPECT_NEAR(d.witnessPoints[1].x(), 45, kEps);
    EXPECT_NEAR(d.witnessPoints[1].y(), 30, kEps);
    // No text position: the mean of the witness points.
    EXPECT_NEAR(d.textPoint.x(), 32.5, kEps);
    EXPECT_NEAR(d.textPoint.y(), 30, kEps);
    EXPECT_EQ(d.lineWork.kind, LineWorkKind::Linear);
    EXPECT_EQ(d.type, "point_distance");
    // Sheet bounds of the witness and text points only, widened to 1 mm high.
    EXPECT_NEAR(d.sheetBounds.left(), 20, kEps);
    EXPECT_NEAR(d.sheetBounds.right(), 45, kEps);
    EXPECT_NEAR(d.sheetBounds.top(), 29.5, kEps);
    EXPECT_NEAR(d.sheetBounds.bottom(), 30.5, kEps);
}

TEST_F(DimensionProjectionTest, ClassifiesEveryRecordThatDoesNotReachTheSheet)
{
    DimensionRecord hidden = linear("hidden", gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    hidden.visible = false;
    DimensionRecord hiddenAndDangling = hidden;
    hiddenAndDangling.id = "hiddenDangling";
    hiddenAndDangling.state = DimensionState::Dangling;
    DimensionRecord danglingNoView = linear("dangling", gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), "");
    danglingNoView.state = DimensionState::Invalid;
    DimensionRecord unassigned = linear("unassigned", gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), "");
    DimensionRecord notPlaced = linear("notPlaced", gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), "right");
    DimensionRecord notInSet = linear("notInSet", gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), "aux-7");
    layout.views.append(placement("aux-7", QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 10)));
    DimensionRecord noGeometry;
    noGeometry.id = "noGeometry";
    noGeometry.placement.viewId = "front";
    // A reference that does not resolve contributes nothing either.
    GeometryReference dangling;
    dangling.id = "p/E999";
    dangling.type = ReferenceKind::Edge;
    noGeometry.references = { dangling };

    const DimensionLayoutResult result
        = project({ hidden, hiddenAndDangling, danglingNoView, unassigned, notPlaced, notInSet, noGeometry });
    struct Expected {
        const char* id;
        ProjectedDimensionStatus status;
        const char* reason;
    };
    const Expected expected[] = {
        { "hidden", ProjectedDimensionStatus::Hidden, "hiddenDimension" },
        { "hiddenDangling", ProjectedDimensionStatus::Hidden, "hiddenDimension" },
        { "dangling", ProjectedDimensionStatus::Dangling, "danglingReference" },
        { "unassigned", ProjectedDimensionStatus::UnassignedView, "unassignedView" },
        { "notPlaced", ProjectedDimensionStatus::ViewNotFound, "viewNotFound" },
        { "notInSet", ProjectedDimensionStatus::ViewNotFound, "viewNotFound" },
        { "noGeometry", ProjectedDimensionStatus::MissingGeometry, "missingGeometry" },
    };
    ASSERT_EQ(result.dimensions.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(result.dimensions[i].sourceDimensionId, expected[i].id);
        EXPECT_EQ(result.dimensions[i].status, expected[i].status);
        EXPECT_EQ(result.dimensions[i].omittedReason, expected[i].reason);
        EXPECT_EQ(result.dimensions[i].lineWork.kind, LineWorkKind::None);
    }
    EXPECT_EQ(result.omittedCount, 7);
    EXPECT_EQ(result.projectedCount, 0);
    EXPECT_EQ(result.warnings,
        (QStringList { "hiddenDimension", "danglingReference", "unassignedView", "viewNotFound", "missingGeometry" }));

    // Twenty hidden records: counted twenty times, warned once.
    const std::vector<DimensionRecord> many(20, hidden);
    const DimensionLayoutResult twenty = project(many);
    EXPECT_EQ(twenty.omittedCount, 20);
    EXPECT_EQ(twenty.dimensions.size(), 20);
    EXPECT_EQ(twenty.warnings, QStringList { "hiddenDimension" });

    // No records: nothing at all.
    const DimensionLayoutResult none = project({});
    EXPECT_TRUE(none.dimensions.isEmpty());
    EXPECT_TRUE(none.warnings.isEmpty());
}

TEST_F(DimensionProjectionTest, DuplicatesNeedBothWitnessPointsInEitherOrder)
{
    const DimensionRecord first = linear("a", gp_Pnt(0, 0, 20), gp_Pnt(25, 0, 20));
    DimensionRecord reversed = linear("b", gp_Pnt(25, 0, 20), gp_Pnt(0, 0, 20));
    // Within the same half-millimetre cells.
    DimensionRecord nudged = linear("c", gp_Pnt(0.1, 0, 20.1), gp_Pnt(25.1, 0, 20));
    // Equal length from the same start, the other way: a different dimension.
    const DimensionRecord otherWay = linear("d", gp_Pnt(25, 0, 20), gp_Pnt(50, 0, 20));
    // The same edge in another view is the same size once more.
    const DimensionRecord inTop = linear("e", gp_Pnt(0, 0, 20), gp_Pnt(25, 0, 20), "top");

    const DimensionLayoutResult result = project({ first, reversed, nudged, otherWay, inTop });
    ASSERT_EQ(result.dimensions.size(), 5);
    const ProjectedDimensionStatus expected[] = { ProjectedDimensionStatus::Projected,
        ProjectedDimensionStatus::Duplicate, ProjectedDimensionStatus::Duplicate, ProjectedDimensionStatus::Projected,
        ProjectedDimensionStatus::Duplicate };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.dimensions[i].status, expected[i]);
    }
    EXPECT_EQ(result.dimensions[1].omittedReason, "duplicateDimension");
    // A duplicate keeps its points but is not drawn.
    EXPECT_EQ(result.dimensions[1].witnessPoints.size(), 2);
    EXPECT_EQ(result.dimensions[1].lineWork.kind, LineWorkKind::None);
    EXPECT_TRUE(result.dimensions[1].sheetBounds.isNull());
    EXPECT_EQ(result.warnings, QStringList { "duplicateDimension" });
    EXPECT_EQ(result.projectedCount, 2);
    EXPECT_EQ(result.omittedCount, 3);

    ProjectedDimension projected;
    projected.viewId = "front";
    projected.type = "point_distance";
    projected.modelValue = 25;
    projected.witnessPoints = { { 102.3, 57.74 }, { 127.3, 57.74 } };
    EXPECT_EQ(dimensionDuplicateKey(projected, first, *views.findView("front")), "front|lin|2500|205:115/255:115|h");
}

GeometryReference subShape(const QString& id)
{
    GeometryReference reference;
    reference.id = id;
    const QChar letter = id.section('/', -1).front();
    reference.type = letter == 'F' ? ReferenceKind::Face : letter == 'E' ? ReferenceKind::Edge : ReferenceKind::Vertex;
    return reference;
}

GeometryReference frameOrigin(const QString& id, const gp_Pnt& point)
{
    GeometryReference reference;
    reference.id = id;
    reference.point = point;
    reference.hasPoint = true;
    return reference;
}

// A dimension to a face ends anywhere on that face: the wall's position from
// the part's frame and the part's size corner to corner draw the same number
// on the same two extension lines although their witness points differ. So
// do two holes on one line positioned from one corner: the second hole's
// position would write the first one's size once more.
TEST_F(DimensionProjectionTest, DimensionsToAPlaneCompareTheirExtentAlongTheMeasuringDirection)
{
    // The box's x extent, 100, in the front view: sheet x 20 to 120.
    DimensionRecord wall = linear("wall", gp_Pnt(0, 0, 20), gp_Pnt(100, 25, 10));
    wall.placement.direction = gp_Dir(1, 0, 0);
    wall.modelValue = 100;
    wall.references = { frameOrigin("cs-part-p", gp_Pnt(0, 0, 20)), subShape("p/F2") };
    // Corner to corner on the bottom edge, measured the other way.
    DimensionRecord overall = linear("overall", gp_Pnt(100, 0, 0), gp_Pnt(0, 0, 0));
    overall.references = { subShape("p/V5"), subShape("p/V1") };
    // The same extent of another part that the front view shows at the same
    // place: the same size on the same two extension lines, drawn once.
    DimensionRecord otherPart = overall;
    otherPart.id = "otherPart";
    otherPart.references = { subShape("q/V5"), subShape("q/V1") };
    // The same extent in the top view: the same size once more.
    DimensionRecord inTop = overall;
    inTop.id = "inTop";
    inTop.placement.viewId = "top";
    // Face to face, from the part origin, with no placement direction: its
    // measuring axis says along x.
    DimensionRecord faceToFace = linear("faceToFace", gp_Pnt(0, 25, 10), gp_Pnt(100, 25, 10));
    faceToFace.placement.hasDirection = false;
    faceToFace.distanceAxis = DistanceAxis::X;
    faceToFace.references = { frameOrigin("p/part-origin", gp_Pnt(0, 0, 0)), subShape("p/F2") };
    // Ticks of a progressive group are laid out as a group, not matched.
    DimensionRecord tick = wall;
    tick.id = "tick";
    tick.groupId = "g";
    tick.groupType = DimensionGroupType::Progressive;
    tick.groupOrder = 0;
    tick.measurementPoints[1] = gp_Pnt(100, 10, 5);

    // Two holes sharing x = 30, positioned from one corner in the top view:
    // one size over one interval, drawn once.
    DimensionRecord firstHole = linear("firstHole", gp_Pnt(0, 0, 20), gp_Pnt(30, 10, 20), "top");
    firstHole.placement.direction = gp_Dir(1, 0, 0);
    firstHole.modelValue = 30;
    firstHole.references = { subShape("p/V2"), subShape("p/E13") };
    DimensionRecord secondHole = firstHole;
    secondHole.id = "secondHole";
    secondHole.measurementPoints[1] = gp_Pnt(30, 40, 20);
    secondHole.references[1] = subShape("p/E15");

    // Two more holes on that line, at y 20 and 30, as ticks of one
    // progressive run: one tick at x = 30.
    DimensionRecord firstTick = firstHole;
    firstTick.id = "firstTick";
    firstTick.measurementPoints[1] = gp_Pnt(30, 20, 20);
    firstTick.groupId = "run";
    firstTick.groupType = DimensionGroupType::Progressive;
    DimensionRecord secondTick = firstTick;
    secondTick.measurementPoints[1] = gp_Pnt(30, 30, 20);
    secondTick.id = "secondTick";
    secondTick.groupId = "run";
    secondTick.groupType = DimensionGroupType::Progressive;
    secondTick.groupOrder = 1;

    // The y extent in the top view, corner to corner first and the wall later.
    DimensionRecord overallY = linear("overallY", gp_Pnt(100, 0, 20), gp_Pnt(100, 50, 20), "top");
    overallY.references = { subShape("p/V2"), subShape("p/V4") };
    DimensionRecord wallY = linear("wallY", gp_Pnt(0, 0, 20), gp_Pnt(50, 50, 10), "top");
    wallY.placement.direction = gp_Dir(0, -1, 0);
    wallY.modelValue = 50;
    wallY.references = { frameOrigin("cs-part-p", gp_Pnt(0, 0, 20)), subShape("p/F4") };
    // A wall 40 from the origin is another size.
    DimensionRecord nearerWall = wallY;
    nearerWall.id = "nearerWall";
    nearerWall.measurementPoints[1] = gp_Pnt(50, 40, 10);
    nearerWall.modelValue = 40;

    const std::vector<DimensionRecord> records = { wall, overall, otherPart, inTop, faceToFace, tick, firstHole,
        secondHole, firstTick, secondTick, overallY, wallY, nearerWall };
    const DimensionLayoutResult result = project(records);
    const std::pair<const char*, ProjectedDimensionStatus> expected[] = {
        { "wall", ProjectedDimensionStatus::Projected },
        { "overall", ProjectedDimensionStatus::Duplicate },
        { "otherPart", ProjectedDimensionStatus::Duplicate },
        { "inTop", ProjectedDimensionStatus::Duplicate },
        { "faceToFace", ProjectedDimensionStatus::Duplicate },
        { "tick", ProjectedDimensionStatus::Projected },
        { "firstHole", ProjectedDimensionStatus::Projected },
        { "secondHole", ProjectedDimensionStatus::Duplicate },
        { "firstTick", ProjectedDimensionStatus::Projected },
        { "secondTick", ProjectedDimensionStatus::Duplicate },
        { "overallY", ProjectedDimensionStatus::Projected },
        { "wallY", ProjectedDimensionStatus::Duplicate },
        { "nearerWall", ProjectedDimensionStatus::Projected },
    };
    ASSERT_EQ(result.dimensions.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(result.dimensions[int(i)].sourceDimensionId, expected[i].first);
        EXPECT_EQ(projectedDimensionStatusName(result.dimensions[int(i)].status),
            projectedDimensionStatusName(expected[i].second));
    }
    EXPECT_EQ(result.dimensions[1].omittedReason, "duplicateDimension");
    EXPECT_EQ(result.dimensions[2].omittedReason, "duplicateDimension");
    EXPECT_EQ(result.dimensions[7].omittedReason, "duplicateDimension");
    EXPECT_EQ(result.dimensions[3].omittedReason, "duplicateDimension");
    EXPECT_EQ(result.dimensions[9].omittedReason, "duplicateDimension");
    EXPECT_EQ(result.omittedCount, 7);
}

// Each size of the box measured face to face from the part's origin, with no
// placement direction, in each of the six standard views. Its measuring axis
// alone gives its direction on the sheet; seen along the view frames (front:
// x right, z up; top: x right, y up; right: y right, z up; back: -x right,
// z up; bottom: x right, -y up; left: -y right, z up), it lies along the
// overall size corner to corner drawn before it and is drawn once. A size
// whose axis is the viewing direction is not in that view's rows.
TEST_F(DimensionProjectionTest, ASizeAlongItsAxisMeetsItsOverallSizeInEveryViewThatSeesIt)
{
    layout.views.append(placement("right", QRectF(-25, -10, 50, 20), QRectF(140, 30, 50, 20)));
    layout.views.append(placement("back", QRectF(-50, -10, 100, 20), QRectF(210, 30, 100, 20)));
    layout.views.append(placement("left", QRectF(-25, -10, 50, 20), QRectF(330, 30, 50, 20)));
    layout.views.append(placement("bottom", QRectF(-50, -25, 100, 50), QRectF(20, 170, 100, 50)));

    struct Size {
        DistanceAxis axis;
        const char* name;
        gp_Pnt corner; // the far corner from (0, 0, 0) along the axis
        gp_Pnt onFace; // a point on the far face, its centre
        double value;
    };
    const Size sizes[] = {
        { DistanceAxis::X, "x", gp_Pnt(100, 0, 0), gp_Pnt(100, 25, 10), 100.0 },
        { DistanceAxis::Y, "y", gp_Pnt(0, 50, 0), gp_Pnt(50, 50, 10), 50.0 },
        { DistanceAxis::Z, "z", gp_Pnt(0, 0, 20), gp_Pnt(50, 25, 20), 20.0 },
    };
    // The views that see each axis at true length.
    const std::pair<const char*, std::vector<DistanceAxis>> views[] = {
        { "front", { DistanceAxis::X, DistanceAxis::Z } },
        { "top", { DistanceAxis::X, DistanceAxis::Y } },
        { "right", { DistanceAxis::Y, DistanceAxis::Z } },
        { "back", { DistanceAxis::X, DistanceAxis::Z } },
        { "bottom", { DistanceAxis::X, DistanceAxis::Y } },
        { "left", { DistanceAxis::Y, DistanceAxis::Z } },
    };

    // Each view's records alone: the same sizes in two views are one size
    // drawn twice, which is another rule's case.
    std::vector<std::vector<DimensionRecord>> recordsOfView;
    std::vector<std::vector<std::pair<std::string, ProjectedDimensionStatus>>> expectedOfView;
    for (const auto& [view, axes] : views) {
        std::vector<DimensionRecord>& records = recordsOfView.emplace_back();
        std::vector<std::pair<std::string, ProjectedDimensionStatus>>& expected = expectedOfView.emplace_back();
        for (const Size& size : sizes) {
            if (std::find(axes.begin(), axes.end(), size.axis) == axes.end())
                continue;
            const QString prefix = QStringLiteral("%1/%2/").arg(view, size.name);
            DimensionRecord overall = linear(prefix + "overall", gp_Pnt(0, 0, 0), size.corner, view);
            overall.references = { subShape("p/V1"), subShape("p/V8") };
            DimensionRecord faceSize = linear(prefix + "face", gp_Pnt(0, 0, 0), size.onFace, view);
            faceSize.placement.hasDirection = false;
            faceSize.distanceAxis = size.axis;
            faceSize.modelValue = size.value;
            faceSize.references = { frameOrigin("p/part-origin", gp_Pnt(0, 0, 0)), subShape("p/F2") };
            records.push_back(overall);
            records.push_back(faceSize);
            expected.emplace_back(overall.id.toStdString(), ProjectedDimensionStatus::Projected);
            expected.emplace_back(faceSize.id.toStdString(), ProjectedDimensionStatus::Duplicate);
        }
    }

    // A second part from (10, 5): its y size, and an x position of the same
    // 50 from its origin. Both span 50 of the top and bottom views, one along
    // the sheet's y and one along its x: they measure different ways and are
    // both drawn. (From y = 0 its y size would stand on the first part's two
    // extension lines and be drawn once.)
    for (const char* view : { "top", "bottom" }) {
        std::vector<DimensionRecord>& records = recordsOfView.emplace_back();
        std::vector<std::pair<std::string, ProjectedDimensionStatus>>& expected = expectedOfView.emplace_back();
        DimensionRecord ySize
            = linear(QStringLiteral("%1/y/alone").arg(view), gp_Pnt(10, 5, 0), gp_Pnt(60, 55, 10), view);
        ySize.placement.hasDirection = false;
        ySize.distanceAxis = DistanceAxis::Y;
        ySize.modelValue = 50;
        ySize.references = { frameOrigin("q/part-origin", gp_Pnt(10, 5, 0)), subShape("q/F4") };
        DimensionRecord xPosition = ySize;
        xPosition.id = QStringLiteral("%1/x/position").arg(view);
        xPosition.measurementPoints[1] = gp_Pnt(60, 30, 20);
        xPosition.distanceAxis = DistanceAxis::X;
        xPosition.references[1] = subShape("q/F7");
        records.push_back(ySize);
        records.push_back(xPosition);
        expected.emplace_back(ySize.id.toStdString(), ProjectedDimensionStatus::Projected);
        expected.emplace_back(xPosition.id.toStdString(), ProjectedDimensionStatus::Projected);
    }

    for (std::size_t v = 0; v < recordsOfView.size(); ++v) {
        const std::vector<std::pair<std::string, ProjectedDimensionStatus>>& expected = expectedOfView[v];
        const DimensionLayoutResult result = project(recordsOfView[v]);
        ASSERT_EQ(result.dimensions.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].first);
            EXPECT_EQ(result.dimensions[int(i)].sourceDimensionId.toStdString(), expected[i].first);
            EXPECT_EQ(projectedDimensionStatusName(result.dimensions[int(i)].status).toStdString(),
                projectedDimensionStatusName(expected[i].second).toStdString());
        }
    }
}

// The box's 100 along x, seen at true length in the front and the top view:
// drawn in the view of the first record, left off in the other whichever
// comes first, as a size drawn once. Measured between other corners (the
// back edge, from the other end) it is still the same extent; another
// extent along x (0 to 60), or the same 100 along another axis, is not.
TEST_F(DimensionProjectionTest, OneExtentInTwoViewsIsDrawnInTheFirstOnly)
{
    for (const char* first : { "front", "top" }) {
        SCOPED_TRACE(first);
        const QString second = QString(first) == "front" ? "top" : "front";
        const DimensionRecord a = linear("a", gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), first);
        const DimensionRecord b = linear("b", gp_Pnt(100, 50, 20), gp_Pnt(0, 50, 20), second);
        const DimensionRecord shorter = linear("shorter", gp_Pnt(0, 0, 20), gp_Pnt(60, 0, 20), second);
        DimensionRecord otherAxis = linear("otherAxis", gp_Pnt(0, 0, 0), gp_Pnt(0, 50, 0), "top");
        otherAxis.modelValue = 100; // a value alone makes no extent
        const DimensionLayoutResult result = project({ a, b, shorter, otherAxis });
        ASSERT_EQ(result.dimensions.size(), 4);
        EXPECT_EQ(result.dimensions[0].status, ProjectedDimensionStatus::Projected);
        EXPECT_EQ(result.dimensions[0].viewId, first);
        EXPECT_EQ(result.dimensions[1].status, ProjectedDimensionStatus::Duplicate);
        EXPECT_EQ(result.dimensions[1].omittedReason, "duplicateDimension");
        EXPECT_EQ(result.dimensions[2].status, ProjectedDimensionStatus::Projected);
        EXPECT_EQ(result.dimensions[3].status, ProjectedDimensionStatus::Projected);
        EXPECT_EQ(result.projectedCount, 3);
        EXPECT_EQ(result.omittedCount, 1);
    }
}

// The same as along X for the box's other two extents, each measured from
// opposite ends in two views that both show it: Y in the top and right
// views, Z in the front and right views, either view first.
TEST_F(DimensionProjectionTest, OneExtentAlongYOrZInTwoViewsIsDrawnInTheFirstOnly)
{
    // Right at scale 1 on the sheet at (130, 30): it looks along X with the
    // sheet's x along Y.
    layout.views.append(placement("right", QRectF(-25, -10, 50, 20), QRectF(130, 30, 50, 20)));
    const struct {
        const char* name;
        DimensionRecord first;
        DimensionRecord second;
    } rows[] = {
        { "y, top then right", linear("a", gp_Pnt(0, 0, 0), gp_Pnt(0, 50, 0), "top"),
            linear("b", gp_Pnt(100, 50, 20), gp_Pnt(100, 0, 20), "right") },
        { "y, right then top", linear("a", gp_Pnt(100, 50, 20), gp_Pnt(100, 0, 20), "right"),
            linear("b", gp_Pnt(0, 0, 0), gp_Pnt(0, 50, 0), "top") },
        { "z, front then right", linear("a", gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 20), "front"),
            linear("b", gp_Pnt(100, 50, 20), gp_Pnt(100, 50, 0), "right") },
        { "z, right then front", linear("a", gp_Pnt(100, 50, 20), gp_Pnt(100, 50, 0), "right"),
            linear("b", gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 20), "front") },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const DimensionLayoutResult result = project({ row.first, row.second });
        ASSERT_EQ(result.dimensions.size(), 2);
        EXPECT_EQ(result.dimensions[0].status, ProjectedDimensionStatus::Projected);
        EXPECT_EQ(result.dimensions[0].viewId, row.first.placement.viewId);
        EXPECT_EQ(result.dimensions[1].status, ProjectedDimensionStatus::Duplicate);
        EXPECT_EQ(result.dimensions[1].omittedReason, "duplicateDimension");
        EXPECT_EQ(result.projectedCount, 1);
        EXPECT_EQ(result.omittedCount, 1);
    }
}

TEST_F(DimensionProjectionTest, DiameterKeysCompareTextsAndLinearKeysDoNot)
{
    DimensionRecord single;
    single.id = "d1";
    single.placement.viewId = "top";
    single.type = DimensionKind::Diameter;
    single.measurementPoints = { gp_Pnt(50, 25, 20) };
    single.modelValue = 10;
    DimensionRecord twice = single;
    twice.id = "d2";
    twice.style.prefix = "2x ";
    DimensionRecord sameText = single;
    sameText.id = "d3";

    DimensionRecord length = linear("l1", gp_Pnt(0, 0, 20), gp_Pnt(25, 0, 20));
    DimensionRecord relabelled = length;
    relabelled.id = "l2";
    relabelled.style.prefix = "ref ";

    const DimensionLayoutResult result = project({ single, twice, sameText, length, relabelled });
    ASSERT_EQ(result.dimensions.size(), 5);
    EXPECT_TRUE(result.dimensions[0].isProjected());
    EXPECT_TRUE(result.dimensions[1].isProjected());
    EXPECT_EQ(result.dimensions[2].status, ProjectedDimensionStatus::Duplicate);
    EXPECT_TRUE(result.dimensions[3].isProjected());
    EXPECT_EQ(result.dimensions[4].status, ProjectedDimensionStatus::Duplicate);
}

TEST_F(DimensionProjectionTest, RadiusLeaderStartsOnTheCircleAtTheViewScale)
{
    // A cylinder r 10 along Z from 0 to 30, its front view at scale 2: the top
    // circle's centre (0, 0, 30) lands on (120, 100).
    ModelIndex cylinderModel;
    cylinderModel.addPart("c", "cylinder", test::makeCylinder(10, 30));
    const PartIndex& part = cylinderModel.parts.front();
    QString topCircle;
    for (const EdgeRecord& edge : part.edges)
        if (edge.isCircle && std::abs(edge.circleCenter.Z() - 30) < 1e-6)
            topCircle = scopedSubShapeId(part, SubShapeKind::Edge, edge.index);
    ASSERT_FALSE(topCircle.isEmpty());

    const DrawingViewSet cylinderViews(gp_Pnt(-10, -10, 0), gp_Pnt(10, 10, 30));
    SheetLayout sheet;
    sheet.views = { placement("front", QRectF(-10, -15, 20, 30), QRectF(100, 100, 40, 60)) };

    DimensionRecord radius;
    radius.id = "r";
    radius.type = DimensionKind::Radius;
    radius.modelValue = 10;
    radius.placement.viewId = "front";
    radius.placement.direction = gp_Dir(1, 0, 0);
    radius.placement.hasDirection = true;
    GeometryReference edge;
    edge.id = topCircle;
    edge.type = ReferenceKind::Edge;
    radius.references = { edge };

    const DimensionLayoutResult result
        = projectDrawingDimensions({ radius }, sheet, cylinderViews, cylinderModel, DimensionStyle(), {});
    ASSERT_EQ(result.dimensions.size(), 1);
    const ProjectedDimension& d = result.dimensions[0];
    ASSERT_TRUE(d.isProjected()) << d.omittedReason.toStdString();
    ASSERT_EQ(d.witnessPoints.size(), 1);
    EXPECT_NEAR(d.witnessPoints[0].x(), 120, kEps);
    EXPECT_NEAR(d.witnessPoints[0].y(), 100, kEps);
    EXPECT_EQ(d.text, "R10");
    ASSERT_EQ(d.lineWork.kind, LineWorkKind::Leader);
    EXPECT_NEAR(d.lineWork.lineStart.x(), 140, kEps);
    EXPECT_NEAR(d.lineWork.lineStart.y(), 100, kEps);
    // A radius is no leader note: no preferred direction of its own.
    EXPECT_FALSE(d.hasPreferredLeaderDirection);
}

TEST_F(DimensionProjectionTest, ReferencePointsByKindAndReferenceType)
{
    const PartIndex& part = model.parts.front();
    const EdgeRecord& edge = part.edges.front();
    GeometryReference onEdge;
    onEdge.id = scopedSubShapeId(part, SubShapeKind::Edge, 1);
    onEdge.type = ReferenceKind::Edge;
    GeometryReference onFace;
    onFace.id = scopedSubShapeId(part, SubShapeKind::Face, 1);
    onFace.type = ReferenceKind::Face;
    GeometryReference atPoint;
    atPoint.hasPoint = true;
    atPoint.point = gp_Pnt(1, 2, 3);

    std::vector<gp_Pnt> points;
    EXPECT_TRUE(referenceAnchorPoints(onEdge, model, "edge_length", points));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(points[0].IsEqual(edge.firstPoint, kEps));
    EXPECT_TRUE(points[1].IsEqual(edge.lastPoint, kEps));

    points.clear();
    EXPECT_TRUE(referenceAnchorPoints(onEdge, model, "point_distance", points));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_TRUE(points[0].IsEqual(gp_Pnt((edge.firstPoint.XYZ() + edge.lastPoint.XYZ()) / 2), kEps));

    points.clear();
    EXPECT_TRUE(referenceAnchorPoints(onFace, model, "point_distance", points));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_TRUE(points[0].IsEqual(part.faces.front().centroid(), kEps));

    points.clear();
    EXPECT_TRUE(referenceAnchorPoints(atPoint, model, "radius", points));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_TRUE(points[0].IsEqual(gp_Pnt(1, 2, 3), kEps));

    GeometryReference empty;
    EXPECT_FALSE(referenceAnchorPoints(empty, model, "radius", points));
    EXPECT_EQ(points.size(), 1u);
}

TEST_F(DimensionProjectionTest, LeaderNotesKeepTheirDirectionAndBendMarks)
{
    DimensionRecord note;
    note.id = "n";
    note.type = DimensionKind::Leader;
    note.measurementPoints = { gp_Pnt(0, 0, 20) };
    note.placement.viewId = "front";
    note.placement.direction = gp_Dir(0, 0, 1);
    note.placement.hasDirection = true;
    note.intentKey = "sheet/bend/radius";
    DimensionRecord missingView = note;
    missingView.id = "m";
    missingView.placement.viewId = "aux-3";
    missingView.intentKey = "sheet/Bend/Radius";
    DimensionRecord radius = note;
    radius.id = "r";
    radius.type = DimensionKind::Radius;

    const DimensionLayoutResult result = project({ note, missingView, radius });
    ASSERT_EQ(result.dimensions.size(), 3);
    const ProjectedDimension& n = result.dimensions[0];
    EXPECT_TRUE(n.hasPreferredLeaderDirection);
    // Up in the model is up on the sheet: y decreases.
    EXPECT_NEAR(n.preferredLeaderDirection.x(), 0, kEps);
    EXPECT_NEAR(n.preferredLeaderDirection.y(), -1, kEps);
    EXPECT_TRUE(n.bendRadiusLeader);

    const ProjectedDimension& m = result.dimensions[1];
    EXPECT_EQ(m.status, ProjectedDimensionStatus::ViewNotFound);
    EXPECT_TRUE(m.hasPreferredLeaderDirection);
    EXPECT_EQ(m.preferredLeaderDirection, QPointF(0, 0));
    EXPECT_FALSE(m.bendRadiusLeader);

    EXPECT_FALSE(result.dimensions[2].bendRadiusLeader);
}

TEST_F(DimensionProjectionTest, EveryKindGetsTheLineWorkOfItsClass)
{
    // Two measured points in the front view, 25 apart along x at z = 20.
    struct Case {
        DimensionKind kind;
        LineWorkKind lineWork;
        const char* keyClass;
    };
    const Case cases[] = {
        { DimensionKind::EdgeLength, LineWorkKind::Linear, "lin" },
        { DimensionKind::PointDistance, LineWorkKind::Linear, "lin" },
        { DimensionKind::Radius, LineWorkKind::Leader, "dia" },
        { DimensionKind::Diameter, LineWorkKind::Leader, "dia" },
        { DimensionKind::Angle, LineWorkKind::Linear, "ang" },
        { DimensionKind::MinimumDistance, LineWorkKind::Linear, "lin" },
        { DimensionKind::FaceAngle, LineWorkKind::Linear, "ang" },
        { DimensionKind::EdgeFaceAngle, LineWorkKind::Linear, "ang" },
        { DimensionKind::ThreePointAngle, LineWorkKind::Linear, "ang" },
        { DimensionKind::ArcLength, LineWorkKind::Linear, "lin" },
        { DimensionKind::WireLength, LineWorkKind::Linear, "lin" },
        { DimensionKind::Coordinate, LineWorkKind::Linear, "lin" },
        { DimensionKind::FaceArea, LineWorkKind::Linear, "lin" },
        { DimensionKind::PartVolume, LineWorkKind::Linear, "lin" },
        { DimensionKind::BoundingBox, LineWorkKind::Linear, "lin" },
        { DimensionKind::CenterDistance, LineWorkKind::Linear, "lin" },
        { DimensionKind::AxisDistance, LineWorkKind::Linear, "lin" },
        { DimensionKind::ParallelFaceDistance, LineWorkKind::Linear, "lin" },
        { DimensionKind::DiameterLeader, LineWorkKind::Leader, "dia" },
        { DimensionKind::Leader, LineWorkKind::Leader, "note" },
    };
    for (const Case& c : cases) {
        DimensionRecord record = linear("k", gp_Pnt(0, 0, 20), gp_Pnt(25, 0, 20));
        record.type = c.kind;
        SCOPED_TRACE(dimensionKindId(c.kind).toStdString());
        const DimensionLayoutResult result = project({ record });
        ASSERT_EQ(result.dimensions.size(), 1);
        const ProjectedDimension& d = result.dimensions[0];
        EXPECT_TRUE(d.isProjected());
        EXPECT_EQ(d.lineWork.kind, c.lineWork);
        EXPECT_EQ(dimensionDuplicateKey(d, record, *views.findView("front")).section('|', 1, 1), c.keyClass);
    }

    // One point of a length kind: a leader from it.
    DimensionRecord single = linear("s", gp_Pnt(0, 0, 20), gp_Pnt(25, 0, 20));
    single.measurementPoints = { gp_Pnt(0, 0, 20) };
    const DimensionLayoutResult result = project({ single });
    EXPECT_EQ(result.dimensions[0].lineWork.kind, LineWorkKind::Leader);
    EXPECT_EQ(result.dimensions[0].lineWork.lineStart, QPointF(20, 30));
}

TEST_F(DimensionProjectionTest, TolerancedTextsCarryTheirPiecesAndSizingText)
{
    DimensionRecord plain = linear("plain", gp_Pnt(0, 0, 20), gp_Pnt(25, 0, 20));
    DimensionRecord toleranced = linear("tol", gp_Pnt(0, 0, 0), gp_Pnt(25, 0, 0));
    toleranced.style.toleranceType = ToleranceType::Deviation;
    toleranced.style.upperTolerance = 0.1;
    toleranced.style.lowerTolerance = 0.05;

    const DimensionLayoutResult result = project({ plain, toleranced });
    ASSERT_EQ(result.dimensions.size(), 2);
    const ProjectedDimension& p = result.dimensions[0];
    EXPECT_TRUE(p.valueText.isEmpty());
    EXPECT_TRUE(p.sizingText.isEmpty());
    EXPECT_EQ(p.layoutText(), p.text);

    const ProjectedDimension& t = result.dimensions[1];
    EXPECT_EQ(t.valueText, "25");
    EXPECT_EQ(t.upperToleranceText, "+0.1");
    EXPECT_EQ(t.lowerToleranceText, "-0.05");
    // Five characters at 1.75 / 3.5: three zeros stand for the stacked block.
    EXPECT_EQ(t.sizingText, "25000");
    EXPECT_EQ(t.layoutText(), t.sizingText);
}

TEST(ToleranceSizingText, ZerosStandForTheStackedTolerances)
{
    // M = 5 characters at P = 1.75 / 3.5 = 0.5: ceil(3.0) = 3 zeros.
    EXPECT_EQ(toleranceSizingText("25", "", "+0.1", "-0.05", 1.75, 3.5), "25000");
    // M = 3: ceil(2.0) = 2; a trailing piece comes before them.
    EXPECT_EQ(toleranceSizingText("Ø8", " mm", "+0", "-.1", 1.75, 3.5), "Ø8 mm00");
    // The ratio is clamped to 0.3..1.0 (ceil(5 x 0.3 + 0.5) = 2, ceil(5 + 0.5)
    // = 6), and is 0.5 without a text height.
    EXPECT_EQ(toleranceSizingText("1", "", "+0.25", "", 0.1, 3.5), "100");
    EXPECT_EQ(toleranceSizingText("1", "", "+0.25", "", 7.0, 3.5), "1000000");
    EXPECT_EQ(toleranceSizingText("1", "", "+0.25", "", 1.75, 0.0), "1000");
}

TEST_F(DimensionProjectionTest, SolverCountersBecomeWarningsAndNothingGoesUnaccounted)
{
    const std::vector<DimensionRecord> records { linear("d1", gp_Pnt(0, 0, 20), gp_Pnt(25, 0, 20)) };

    DimensionLayoutStages onlyCrossings;
    onlyCrossings.solve = [](DimensionLayoutResult&) {
        DimensionSolverStats stats;
        stats.leaderCrossings = 3;
        return stats;
    };
    DimensionLayoutResult result = project(records, onlyCrossings);
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(",").toStdString();
    EXPECT_EQ(result.solver.leaderCrossings, 3);

    DimensionLayoutStages everything;
    everything.solve = [](DimensionLayoutResult&) {
        DimensionSolverStats s;
        s.containmentViolations = s.chainViolations = s.denseViews = s.excessiveFlyouts = s.offSheetRemaining = 1;
        s.dimensionLineThroughInk = s.linearTextInsidePart = s.leaderTextClearanceViolations = 1;
        s.leaderTextInsidePart = s.leaderBaselineCrossings = s.leaderCrossings = s.lineTextCollisions = 1;
        s.textOverlapsRemaining = s.textsAwayFromLines = s.sharedLeaders = 1;
        return s;
    };
    result = project(records, everything);
    EXPECT_EQ(result.warnings,
        (QStringList { "dimensionTextOverlap", "dimensionLineTextCollision", "dimensionLeaderBaselineCrossing",
            "dimensionLeaderTextInsidePart", "dimensionLeaderTextClearance", "dimensionLinearTextInsidePart",
            "dimensionLineThroughInk", "dimensionOffSheet", "dimensionExcessiveFlyout", "dimensionDenseView",
            "dimensionChainBreak", "dimensionContainmentOrder", "dimensionTextAwayFromLine",
            "dimensionSharedLeader" }));

    // A stage that loses a dimension is caught.
    DimensionLayoutStages losing;
    int entriesSeen = 0;
    losing.placeProgressive = [&entriesSeen](DimensionLayoutResult& r, const std::vector<DimensionProjectionEntry>& e) {
        entriesSeen = int(e.size());
        r.dimensions.clear();
    };
    result = project(records, losing);
    EXPECT_EQ(entriesSeen, 1);
    EXPECT_EQ(result.warnings, QStringList { "dimensionAccountingMismatch" });
}

TEST(CrossViewCollisions, TextsReachingIntoOtherViewsAndTheirTexts)
{
    // Text boxes of "25" at 3.5 mm: 8.3 x 6.2 (max(2 x 3.5 x 0.62, 6.3) + 2 by 3.5 x 1.2 + 2).
    SheetLayout layout;
    layout.views = { placement("front", QRectF(0, 0, 10, 10), QRectF(0, 0, 50, 50)),
        placement("top", QRectF(0, 0, 10, 10), QRectF(0, 60, 50, 50)) };
    auto dimension = [](const char* id, const char* view, QPointF text) {
        ProjectedDimension d;
        d.sourceDimensionId = id;
        d.viewId = view;
        d.text = "25";
        d.status = ProjectedDimensionStatus::Projected;
        d.textPoint = text;
        return d;
    };
    struct Case {
        const char* name;
        QPointF frontText;
        QPointF topText;
        QStringList expected;
    };
    // The front text's box bottom is y + 3.1; the top view starts at y = 60.
    const Case cases[] = {
        { "clear of everything", { 25, 40 }, { 25, 90 }, {} },
        { "0.5 mm into the top view", { 25, 57.4 }, { 25, 90 }, {} },
        { "0.7 mm into the top view", { 25, 57.6 }, { 25, 90 }, { "f|view:top" } },
        { "texts 0.5 mm over each other", { 80, 40 }, { 80, 45.7 }, {} },
        { "texts 0.7 mm over each other", { 80, 40 }, { 80, 45.5 }, { "f|t" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimensionLayoutResult result;
        result.dimensions = { dimension("f", "front", c.frontText), dimension("t", "top", c.topText) };
        EXPECT_EQ(findCrossViewCollisions(result, layout, 3.5), c.expected);
    }
}

} // namespace
} // namespace velto
