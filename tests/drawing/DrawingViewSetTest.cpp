/*
 * Checks how a set of drawing views is built from the two corners of a box, and how views are
 * found, added, turned and given bounds and outlines. Six principal views come first in a fixed
 * order; auxiliary views are appended by direction, by id or from saved dimensions, and a counter
 * in the set numbers the new ones. Each view has a frame at the set's common centre, and bounds
 * and outline are coordinates in that frame, so turning a view means computing both again.
 * Searches run in list order, which decides ties. A model shape supplies outlines; without one the
 * views still exist.
 */
#include "drawing/DrawingViewSet.h"

#include "core/DimensionRecord.h"
#include "core/PartIndex.h"

#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

namespace velto {
namespace {

// Tolerance for frames and for coordinates that follow directly from the box. The checks that
// outline points lie inside the bounds use a looser 1e-6.
constexpr double kEps = 1e-9;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Compares component by component, so an opposite direction fails even though it is parallel.
// gp_Dir normalises its input, which lets callers write (1, -1, 0) for a unit vector.
void expectDir(const gp_Dir& actual, const gp_Dir& expected, const char* what)
{
    EXPECT_NEAR(actual.X(), expected.X(), kEps) << what;
    EXPECT_NEAR(actual.Y(), expected.Y(), kEps) << what;
    EXPECT_NEAR(actual.Z(), expected.Z(), kEps) << what;
}

// The example box: 100 long in X, 50 deep in Y, 20 high in Z.
DrawingViewSet boxSet()
{
    return DrawingViewSet(gp_Pnt(0, 0, 0), gp_Pnt(100, 50, 20));
}

// The ids are listed in the order in which the views are stored, which is also the order that the
// searches follow.
QStringList idsOf(const DrawingViewSet& set)
{
    QStringList ids;
    for (const DrawingView& view : set.views)
        ids << view.id;
    return ids;
}

// A direction in the XY plane at the given angle from front's direction (−Y)
// toward +X.
gp_Dir tiltedFromFront(double degrees)
{
    // 0 degrees gives (0, -1, 0), the front direction itself, and 90 degrees gives (1, 0, 0), the
    // direction of the right view. The result always stays perpendicular to the top view.
    return gp_Dir(std::sin(radians(degrees)), -std::cos(radians(degrees)), 0);
}

// The fold line's slant in a view, as alignment compares it.
double foldAngle(const DrawingView& view, const gp_Vec& line)
{
    // Negating the y part measures the angle clockwise. The sign of the line matters, because a
    // reversed vector changes the result by half a turn, so both views being compared must be
    // given the same vector.
    return std::atan2(-line.Dot(gp_Vec(view.frame.YDirection())), line.Dot(gp_Vec(view.frame.XDirection())));
}

TEST(DrawingViewSet, BoxGivesSixPrincipalViewsInOrderWithFramesAndBounds)
{
    const DrawingViewSet set = boxSet();
    EXPECT_TRUE(set.hasBounds);
    EXPECT_EQ(set.auxCounter, 0);
    EXPECT_TRUE(set.centre.IsEqual(gp_Pnt(50, 25, 10), kEps));
    ASSERT_EQ(idsOf(set), QStringList({ "front", "top", "right", "back", "bottom", "left" }));

    // The bounds are offsets from the centre (50, 25, 10) along the view's x and y axes. In the
    // right view x is world Y, so the box from 0 to 50 runs from -25 to 25, and its height from 0
    // to 20 runs from -10 to 10.
    struct Expected {
        gp_Dir direction;
        gp_Dir x;
        gp_Dir y;
        double uMin, uMax, vMin, vMax;
    };
    // In every row x crossed with y gives the direction, which is what makes the frames
    // right-handed. Back and left therefore have an x axis opposite to that of front and right,
    // and bottom has its y axis opposite to that of top.
    const Expected expected[] = {
        { gp_Dir(0, -1, 0), gp_Dir(1, 0, 0), gp_Dir(0, 0, 1), -50, 50, -10, 10 },
        { gp_Dir(0, 0, 1), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0), -50, 50, -25, 25 },
        { gp_Dir(1, 0, 0), gp_Dir(0, 1, 0), gp_Dir(0, 0, 1), -25, 25, -10, 10 },
        { gp_Dir(0, 1, 0), gp_Dir(-1, 0, 0), gp_Dir(0, 0, 1), -50, 50, -10, 10 },
        { gp_Dir(0, 0, -1), gp_Dir(1, 0, 0), gp_Dir(0, -1, 0), -50, 50, -25, 25 },
        { gp_Dir(-1, 0, 0), gp_Dir(0, -1, 0), gp_Dir(0, 0, 1), -25, 25, -10, 10 },
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const DrawingView& view = set.views[i];
        SCOPED_TRACE(view.id.toStdString());
        EXPECT_TRUE(view.principal);
        EXPECT_TRUE(view.label.isEmpty());
        EXPECT_TRUE(view.frame.Location().IsEqual(set.centre, kEps));
        EXPECT_TRUE(view.frame.Direct()) << "right-handed";
        expectDir(view.frame.Direction(), expected[i].direction, "direction");
        expectDir(view.frame.XDirection(), expected[i].x, "x");
        expectDir(view.frame.YDirection(), expected[i].y, "y");
        ASSERT_TRUE(view.hasBounds);
        EXPECT_NEAR(view.uMin, expected[i].uMin, kEps);
        EXPECT_NEAR(view.uMax, expected[i].uMax, kEps);
        EXPECT_NEAR(view.vMin, expected[i].vMin, kEps);
        EXPECT_NEAR(view.vMax, expected[i].vMax, kEps);
        // The set was built from two corners only, and an outline needs a shape.
        EXPECT_FALSE(view.hasOutline);
    }
    // The far top corner lands right and up in the front view, left and up in
    // the back view.
    const QPointF inFront = set.findView("front")->toViewPlane(gp_Pnt(100, 50, 20));
    EXPECT_NEAR(inFront.x(), 50, kEps);
    EXPECT_NEAR(inFront.y(), 10, kEps);
    const QPointF inBack = set.findView("back")->toViewPlane(gp_Pnt(100, 50, 20));
    EXPECT_NEAR(inBack.x(), -50, kEps);
    EXPECT_NEAR(inBack.y(), 10, kEps);
}

TEST(DrawingViewSet, EmptySetHasNoViewsAndFindsNothing)
{
    // A set made without corners has no principal views either. Searches answer with null in that
    // case, so callers have to check the result.
    const DrawingViewSet set;
    EXPECT_TRUE(set.views.empty());
    EXPECT_FALSE(set.hasBounds);
    EXPECT_EQ(set.findView("front"), nullptr);
    EXPECT_EQ(set.findViewByDirection(gp_Dir(0, -1, 0), 1.0), nullptr);
    EXPECT_EQ(set.findViewShowingTrueLength(gp_Dir(1, 0, 0), gp_Dir(0, 0, 1)), nullptr);
}

TEST(DrawingViewSet, FindViewMatchesIdExactly)
{
    DrawingViewSet set = boxSet();
    ASSERT_NE(set.findView("right"), nullptr);
    EXPECT_EQ(set.findView("right")->id, "right");
    // Case and surrounding spaces count: neither is folded or trimmed before comparing.
    EXPECT_EQ(set.findView("Right"), nullptr);
    EXPECT_EQ(set.findView(" right"), nullptr);
    EXPECT_EQ(set.findView(QString()), nullptr);
}

TEST(DrawingViewSet, FindViewByDirectionTakesFirstParallelOrAntiparallelWithinTolerance)
{
    // The tolerance is an angle in degrees and the first view inside it is taken. For a box's own
    // axes this means that back, bottom and left are never returned, since their opposite stands
    // earlier in the list.
    const DrawingViewSet set = boxSet();
    struct Case {
        gp_Dir direction;
        double toleranceDeg;
        const char* expected; // null: none
    };
    const Case cases[] = {
        { gp_Dir(0, -1, 0), 1.0, "front" },
        // Antiparallel matches too, so the earlier view of the pair wins.
        { gp_Dir(0, 1, 0), 1.0, "front" },
        { gp_Dir(0, 0, -1), 1.0, "top" },
        { gp_Dir(-1, 0, 0), 1.0, "right" },
        { tiltedFromFront(0.9), 1.0, "front" },
        { tiltedFromFront(1.1), 1.0, nullptr },
        { tiltedFromFront(1.1), 2.0, "front" },
        { gp_Dir(1, 1, 1), 1.0, nullptr },
    };
    for (const Case& c : cases) {
        const DrawingView* view = set.findViewByDirection(c.direction, c.toleranceDeg);
        if (!c.expected) {
            EXPECT_EQ(view, nullptr) << (view ? view->id.toStdString() : "");
            continue;
        }
        ASSERT_NE(view, nullptr) << c.expected;
        EXPECT_EQ(view->id, c.expected);
    }
}

TEST(DrawingViewSet, FindViewShowingTrueLengthPrefersEarliestBestView)
{
    const DrawingViewSet set = boxSet();
    const gp_Dir x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // A view shows the true length of a measured direction when that direction lies in the view
    // plane. Among the views that qualify, the one looking most nearly along the preferred
    // direction wins.
    struct Case {
        gp_Dir measured;
        gp_Dir preferred;
        const char* expected;
    };
    // The sign of the preferred direction is ignored. For X measured and Y preferred, front looks
    // along -Y and back along +Y; both score 1, and front wins by coming first. For Y measured and
    // (1, 0, 1) preferred, top and right both score about 0.71, and again the earlier one is
    // taken.
    const Case cases[] = {
        // Front, top, back and bottom show X; top looks along Z first and
        // bottom, equally good, does not replace it.
        { x, z, "top" },
        { x, y, "front" },
        // Every candidate scores 0 against the measured axis: the first wins.
        { x, x, "front" },
        { z, x, "right" },
        { y, gp_Dir(1, 0, 1), "top" },
        // No principal view holds a diagonal in its plane.
        { gp_Dir(1, 1, 1), z, nullptr },
        // The 0.01 band of "in the view plane": just outside it top drops out.
        { gp_Dir(1, 0, 0.0101), z, "front" },
        { gp_Dir(1, 0, 0.0099), z, "top" },
    };
    for (const Case& c : cases) {
        const DrawingView* view = set.findViewShowingTrueLength(c.measured, c.preferred);
        if (!c.expected) {
            EXPECT_EQ(view, nullptr) << (view ? view->id.toStdString() : "");
            continue;
        }
        ASSERT_NE(view, nullptr) << c.expected;
        EXPECT_EQ(view->id, c.expected);
    }
}

TEST(DrawingViewSet, EnsureViewForDirectionReusesWithinOneDegreeAndNumbersNewViews)
{
    DrawingViewSet set = boxSet();

    // This is the back view's direction, but the search accepts an opposite direction and meets
    // front first. The label passed along is dropped when a view is reused.
    EXPECT_EQ(set.ensureViewForDirection(gp_Dir(0, 1, 0), "ignored")->id, "front");
    EXPECT_EQ(set.ensureViewForDirection(tiltedFromFront(0.9), "ignored")->id, "front");
    EXPECT_EQ(set.views.size(), 6u);

    // This direction lies 45 degrees from both the front and the right view, far outside the one
    // degree, so a new view has to be made.
    const gp_Dir firstOblique(1, 1, 0);
    // All reads of this pointer come before the next call that adds a view, so the checks do not
    // rely on earlier views staying where they are.
    const DrawingView* first = set.ensureViewForDirection(firstOblique, "F7");
    EXPECT_EQ(first->id, "aux-1");
    EXPECT_FALSE(first->principal);
    EXPECT_EQ(first->label, "F7");
    EXPECT_EQ(set.auxCounter, 1);
    EXPECT_TRUE(first->frame.Location().IsEqual(set.centre, kEps));
    EXPECT_TRUE(first->frame.Direct());
    expectDir(first->frame.Direction(), firstOblique, "direction");
    // The direction's smallest component is Z, so Z is the view's x axis.
    expectDir(first->frame.XDirection(), gp_Dir(0, 0, 1), "x");
    // The y axis is the direction crossed with x: (1, 1, 0) crossed with (0, 0, 1) gives (1, -1,
    // 0).
    expectDir(first->frame.YDirection(), gp_Dir(1, -1, 0), "y");
    EXPECT_TRUE(first->hasBounds);
    // With Z as the x axis, the horizontal extent of this view is the box's height of 20, centred
    // on 0.
    EXPECT_NEAR(first->uMin, -10, kEps);
    EXPECT_NEAR(first->uMax, 10, kEps);

    // At 1.1 degrees from front the view is just too far away to be reused and takes the next
    // number.
    const DrawingView* second = set.ensureViewForDirection(tiltedFromFront(1.1), "E3");
    EXPECT_EQ(second->id, "aux-2");
    EXPECT_EQ(set.auxCounter, 2);

    // Near an auxiliary view: that view again, its label kept.
    const gp_Dir nearFirst = firstOblique.Rotated(gp_Ax1(gp_Pnt(), gp_Dir(0, 0, 1)), radians(0.5));
    const DrawingView* again = set.ensureViewForDirection(nearFirst, "other");
    EXPECT_EQ(again->id, "aux-1");
    EXPECT_EQ(again->label, "F7");
    EXPECT_EQ(idsOf(set), QStringList({ "front", "top", "right", "back", "bottom", "left", "aux-1", "aux-2" }));
    // Reusing a view uses up no number, so the counter still stands at the last view made.
    EXPECT_EQ(set.auxCounter, 2);
}

TEST(DrawingViewSet, AuxiliaryFrameReferenceAxisFollowsSmallestComponent)
{
    // The reference is the world axis with the smallest component in the direction. It is the one
    // farthest from parallel, which keeps a clear remainder once the part along the direction is
    // taken away.
    struct Case {
        gp_Dir direction;
        gp_Dir reference;
    };
    const Case cases[] = {
        { gp_Dir(1, 1, 0), gp_Dir(0, 0, 1) },
        { gp_Dir(0, 1, 1), gp_Dir(1, 0, 0) },
        { gp_Dir(1, 0, 1), gp_Dir(0, 1, 0) },
        // Ties go to X, then Y.
        { gp_Dir(1, 1, 1), gp_Dir(1, 0, 0) },
        { gp_Dir(3, 1, 1), gp_Dir(0, 1, 0) },
    };
    for (const Case& c : cases) {
        expectDir(leastAlignedWorldAxis(c.direction), c.reference, "reference");
        // An empty set has no view to reuse, so each direction is certain to get a new auxiliary
        // frame. It also shows that a view can be added without any box.
        DrawingViewSet set;
        const DrawingView* view = set.ensureViewForDirection(c.direction, QString());
        // The reference made perpendicular to the direction.
        const gp_Vec d(c.direction);
        const gp_Vec r(c.reference);
        // Subtracting the part of the reference along the direction leaves the perpendicular part.
        // For (1, 1, 1) and X that is (2/3, -1/3, -1/3), normalised by gp_Dir; for (1, 1, 0) and Z
        // nothing is subtracted and Z stays.
        expectDir(view->frame.XDirection(), gp_Dir(r - d * r.Dot(d)), "x");
    }
}

TEST(DrawingViewSet, AddAuxiliaryViewKeepsIdAndRaisesCounter)
{
    DrawingViewSet set = boxSet();
    const DrawingView* restored = set.addAuxiliaryView("aux-7", gp_Dir(1, 1, 0), "kept");
    EXPECT_EQ(restored->id, "aux-7");
    EXPECT_EQ(restored->label, "kept");
    EXPECT_FALSE(restored->principal);
    // The counter takes over the number in the id. Otherwise new views would count up from 1 and
    // in time reach an id that is already taken.
    EXPECT_EQ(set.auxCounter, 7);
    EXPECT_EQ(set.ensureViewForDirection(gp_Dir(0, 1, 1), QString())->id, "aux-8");

    // An existing id gives that view back untouched, principal or not.
    const std::size_t count = set.views.size();
    EXPECT_EQ(set.addAuxiliaryView("aux-7", gp_Dir(0, 0, 1), "new")->label, "kept");
    // The id alone decides here. The direction passed is that of the right view, yet front comes
    // back with its own direction.
    const DrawingView* front = set.addAuxiliaryView("front", gp_Dir(1, 0, 0), QString());
    EXPECT_TRUE(front->principal);
    expectDir(front->direction(), gp_Dir(0, -1, 0), "front unchanged");
    EXPECT_EQ(set.views.size(), count);

    // A lower number leaves the counter where it is.
    set.addAuxiliaryView("aux-3", gp_Dir(1, 0, 1), QString());
    // The ensure call above made aux-8, so 8 is the highest number used and adding aux-3 must not
    // lower it.
    EXPECT_EQ(set.auxCounter, 8);
}

TEST(DrawingViewSet, OnlyLowerCaseAuxIdsWithANumberMoveTheCounter)
{
    // The counter is what the id is expected to leave behind in a fresh set, where it starts at 0.
    // An id that does not qualify leaves it at 0.
    struct Case {
        const char* id;
        int counter;
    };
    // The part behind aux- has to be a whole decimal number from start to end, which is why a
    // trailing letter, a second minus or a value too large for int leaves the counter alone. A
    // leading zero is harmless: 012 reads as 12.
    const Case cases[] = {
        { "aux-12", 12 },
        { "aux-012", 12 },
        { "AUX-9", 0 },
        { "aux-", 0 },
        { "aux-x", 0 },
        { "aux-5b", 0 },
        { "aux--4", 0 },
        { "section-3", 0 },
        { "aux-99999999999", 0 },
        // Taking this would make the next new view's number overflow.
        { "aux-2147483647", 0 },
        { "aux-2147483646", INT_MAX - 1 },
    };
    for (const Case& c : cases) {
        DrawingViewSet set = boxSet();
        const DrawingView* view = set.addAuxiliaryView(c.id, gp_Dir(1, 1, 0), QString());
        // The view is added under exactly the given id even when that id does not move the
        // counter.
        EXPECT_EQ(view->id, c.id);
        EXPECT_EQ(set.auxCounter, c.counter) << c.id;
    }

    // A project naming the top of the range still gets distinct new views.
    DrawingViewSet set = boxSet();
    set.addAuxiliaryView("aux-2147483647", gp_Dir(1, 1, 0), QString());
    // The id at the top of the range left the counter at 0, so numbering begins at 1 and cannot
    // clash with it.
    EXPECT_EQ(set.ensureViewForDirection(gp_Dir(0, 1, 1), QString())->id, "aux-1");
}

TEST(DrawingViewSet, FoldParentIsFirstPerpendicularCandidate)
{
    DrawingViewSet set = boxSet();
    // The order of the candidates matters, since the first one perpendicular to the view is taken
    // and not the most exact one.
    const QStringList candidates { "front", "top", "right" };
    // 86 degrees from front's direction is within the 0.087 cosine band, 85 is
    // just outside it; both are perpendicular to top.
    // (These two lie 1 degree apart, so each gets its own id here.)
    const QString at86 = set.addAuxiliaryView("aux-1", tiltedFromFront(86), QString())->id;
    // The cosine of 86 degrees is about 0.0698 and that of 85 degrees about 0.0872, so the limit
    // of 0.087 runs between the two views. addAuxiliaryView compares ids only, so it accepts
    // directions this close together.
    const QString at85 = set.addAuxiliaryView("aux-2", tiltedFromFront(85), QString())->id;
    const QString skew = set.ensureViewForDirection(gp_Dir(1, 1, 1), QString())->id;
    EXPECT_EQ(set.foldParentFor(at86, candidates), "front");
    EXPECT_EQ(set.foldParentFor(at85, candidates), "top");
    // The right view lies only 5 degrees from this one, far from perpendicular, and the unknown id
    // is passed over without ending the search.
    EXPECT_EQ(set.foldParentFor(at85, { "right", "missing", "top" }), "top");
    // (1, 1, 1) has a cosine of about 0.58 with each of the three candidates. With no
    // perpendicular one the answer is an empty string.
    EXPECT_EQ(set.foldParentFor(skew, candidates), QString());
    EXPECT_EQ(set.foldParentFor(at86, {}), QString());
    EXPECT_EQ(set.foldParentFor("missing", candidates), QString());
    // A view is never its own parent, even when named among the candidates;
    // principal views can be asked too.
    EXPECT_EQ(set.foldParentFor("front", { "front", "back", "top" }), "top");
}

TEST(DrawingViewSet, AlignToParentRefusesPrincipalMissingSameAndParallel)
{
    DrawingViewSet set = boxSet();
    const QString oblique = set.ensureViewForDirection(gp_Dir(1, 1, 0), QString())->id;
    // This view must be added by id, because ensureViewForDirection would return front for this
    // direction.
    set.addAuxiliaryView("aux-9", gp_Dir(0, 1, 0), QString()); // looks along front's axis
    struct Case {
        const char* view;
        const char* parent;
    };
    // In order: a principal view is not turned, the view is unknown, the parent is unknown, the
    // view is its own parent, and the two directions are parallel. In the last case their cross
    // product is zero and there is no fold line to align.
    const Case cases[] = {
        { "top", "front" },
        { "missing", "top" },
        { "aux-1", "missing" },
        { "aux-1", "aux-1" },
        { "aux-9", "front" },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(set.alignToParent(c.view, c.parent)) << c.view << " to " << c.parent;
    // The x axis is the one the view received when it was made: for (0, 1, 0) the components of X
    // and Z tie at zero and X is chosen. A refusal leaves the frame alone.
    expectDir(set.findView("aux-9")->frame.XDirection(), gp_Dir(1, 0, 0), "untouched");
}

TEST(DrawingViewSet, AlignToParentTurnsViewSoFoldLineMatchesParent)
{
    DrawingViewSet set = boxSet();
    // The shape has to be known to the set before the view is made and turned, so that the outline
    // can be checked against the new bounds afterwards.
    set.setModelShape(test::makeBox(100, 50, 20));
    const gp_Dir direction(1, 1, 0);
    const QString id = set.ensureViewForDirection(direction, "label")->id;
    // This is a copy, as the view in the set is about to be changed by the alignment. The top view
    // can be held by reference because it is only read and no view is added after this.
    const DrawingView before = *set.findView(id);
    const DrawingView& top = *set.findView("top");

    ASSERT_TRUE(set.alignToParent(id, "top"));
    const DrawingView& after = *set.findView(id);
    EXPECT_EQ(after.label, "label");
    EXPECT_FALSE(after.principal);
    EXPECT_TRUE(after.frame.Direct());
    EXPECT_TRUE(after.frame.Location().IsEqual(set.centre, kEps));
    expectDir(after.direction(), direction, "direction kept");
    // The fold line is perpendicular to both view directions, here (1, -1, 0) made a unit vector.
    // Before the alignment it lies along the view's own y axis, at -90 degrees; in the top view it
    // is at 45 degrees. The view therefore has to turn by 135 degrees, well over the one radian
    // asked for below.
    gp_Vec fold = gp_Vec(direction).Crossed(gp_Vec(top.direction()));
    fold.Normalize();
    EXPECT_GT(std::abs(foldAngle(before, fold) - foldAngle(top, fold)), 1.0) << "the fixture needs a real turn";
    EXPECT_NEAR(foldAngle(after, fold), foldAngle(top, fold), 1e-9);

    // Bounds and outline follow the turned frame.
    DrawingView fresh = after;
    // updateBounds widens bounds that are already set. Clearing the flag makes it start afresh, so
    // that extents left over from the frame before the turn would show up as a difference.
    fresh.hasBounds = false;
    fresh.updateBounds(set.boundsMin, set.boundsMax);
    EXPECT_NEAR(after.uMin, fresh.uMin, kEps);
    EXPECT_NEAR(after.uMax, fresh.uMax, kEps);
    EXPECT_NEAR(after.vMin, fresh.vMin, kEps);
    EXPECT_NEAR(after.vMax, fresh.vMax, kEps);
    // The width was the box's height of 20. The turned x axis runs diagonally across the box and
    // covers about 89.
    EXPECT_GT(after.uMax - after.uMin, before.uMax - before.uMin) << "the view now lies across its old extent";
    ASSERT_TRUE(after.hasOutline);
    for (const QLineF& segment : after.outline) {
        for (const QPointF& p : { segment.p1(), segment.p2() }) {
            EXPECT_GE(p.x(), after.uMin - 1e-6);
            EXPECT_LE(p.x(), after.uMax + 1e-6);
            EXPECT_GE(p.y(), after.vMin - 1e-6);
            EXPECT_LE(p.y(), after.vMax + 1e-6);
        }
    }

    // Aligning again changes nothing.
    const gp_Dir x = after.frame.XDirection();
    // The fold line already has the parent's slant, so a second call succeeds and turns by
    // nothing.
    ASSERT_TRUE(set.alignToParent(id, "top"));
    expectDir(set.findView(id)->frame.XDirection(), x, "second alignment");
}

TEST(DrawingView, BoundsNeedExtentOnAtLeastOneAxisAndWidenAfterwards)
{
    struct Case {
        gp_Pnt min;
        gp_Pnt max;
        bool hasBounds;
    };
    // One axis on which max exceeds min is enough, so a plate and a line both have bounds. A
    // single point has none, and neither has a box whose corners are swapped.
    const Case cases[] = {
        { gp_Pnt(0, 0, 0), gp_Pnt(100, 50, 0), true },
        { gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 5), true },
        { gp_Pnt(3, 3, 3), gp_Pnt(3, 3, 3), false },
        { gp_Pnt(5, 5, 5), gp_Pnt(1, 1, 1), false },
    };
    for (const Case& c : cases) {
        const DrawingViewSet set(c.min, c.max);
        // The six views are made even when the corners give no usable extent.
        ASSERT_EQ(set.views.size(), 6u);
        for (const DrawingView& view : set.views)
            EXPECT_EQ(view.hasBounds, c.hasBounds) << view.id.toStdString();
    }
    // A flat plate seen from the front is a line: zero height, full width.
    const DrawingViewSet plate(gp_Pnt(0, 0, 0), gp_Pnt(100, 50, 0));
    const DrawingView& front = *plate.findView("front");
    EXPECT_NEAR(front.uMax - front.uMin, 100, kEps);
    EXPECT_NEAR(front.vMax - front.vMin, 0, kEps);

    // With bounds already set, a further box only widens them.
    DrawingView view = *boxSet().findView("top");
    // Relative to the centre this box covers 10 to 150 in u and -5 to 5 in v. Only the right edge
    // lies outside the present bounds, so uMax alone grows, from 50 to 150.
    view.updateBounds(gp_Pnt(60, 20, 0), gp_Pnt(200, 30, 1));
    EXPECT_NEAR(view.uMin, -50, kEps);
    EXPECT_NEAR(view.uMax, 150, kEps);
    EXPECT_NEAR(view.vMin, -25, kEps);
    EXPECT_NEAR(view.vMax, 25, kEps);
}

TEST(DrawingView, OutlineHasOneSegmentPerLineAndSixteenPerCurve)
{
    const DrawingViewSet set = boxSet(); // centre (50, 25, 10)
    const TopoDS_Edge line = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0)).Edge();
    // The circle's centre projects to the origin of the top view, so the distance of an outline
    // point from the origin must be the radius of 10.
    const TopoDS_Edge circle
        = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(50, 25, 0), gp_Dir(0, 0, 1)), 10.0)).Edge();
    // An unbounded line has no finite parameter range and is left out.
    const TopoDS_Edge endless = BRepBuilderAPI_MakeEdge(gp_Lin(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Edge();

    DrawingView front = *set.findView("front");
    // The edge's start (0, 0, 0) lies 50 to the left of the centre and 10 below it, which gives
    // (-50, -10) in the front view.
    front.buildOutline(line);
    ASSERT_TRUE(front.hasOutline);
    ASSERT_EQ(front.outline.size(), 1u);
    EXPECT_NEAR(front.outline[0].x1(), -50, kEps);
    EXPECT_NEAR(front.outline[0].y1(), -10, kEps);
    EXPECT_NEAR(front.outline[0].x2(), 50, kEps);
    EXPECT_NEAR(front.outline[0].y2(), -10, kEps);

    DrawingView top = *set.findView("top");
    top.buildOutline(circle);
    ASSERT_EQ(top.outline.size(), 16u);
    for (std::size_t i = 0; i < top.outline.size(); ++i) {
        // The ends of each piece lie on the circle itself; the pieces are chords between them.
        EXPECT_NEAR(std::hypot(top.outline[i].x1(), top.outline[i].y1()), 10, 1e-9);
        if (i > 0) {
            EXPECT_EQ(top.outline[i].p1(), top.outline[i - 1].p2()) << "consecutive pieces join";
        }
    }
    EXPECT_NEAR(QLineF(top.outline.front().p1(), top.outline.back().p2()).length(), 0, 1e-9) << "closed";

    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    builder.Add(all, line);
    builder.Add(all, circle);
    builder.Add(all, endless);
    top.buildOutline(all);
    // One piece for the line, 16 for the circle and none for the endless line. The 16 pieces built
    // before are replaced, not added to.
    EXPECT_EQ(top.outline.size(), 17u);

    top.buildOutline(endless);
    EXPECT_FALSE(top.hasOutline);
    EXPECT_TRUE(top.outline.empty());
    // The circle is built again first, so that the null shape has an outline to clear.
    top.buildOutline(circle);
    top.buildOutline(TopoDS_Shape());
    EXPECT_FALSE(top.hasOutline) << "a null shape clears the outline";
    EXPECT_TRUE(top.outline.empty());
}

TEST(DrawingView, EdgesSharedByTwoFacesAreDrawnOnce)
{
    const DrawingViewSet set = boxSet();
    // The faces of a box name their edges 24 times in all, and each of the 12 edges must be drawn
    // once.
    const struct {
        const char* name;
        TopoDS_Shape shape;
        std::size_t segments;
    } cases[] = {
        { "box", test::makeBox(100, 50, 20), 12u },
        // Two circles of 16 pieces and the seam line, which the side face
        // holds twice.
        { "cylinder", test::makeCylinder(10, 30), 33u },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is the same in every direction because nothing is removed for the way it
        // looks. From the front, the near and far edges of the box cover each other and the edges
        // along Y shrink to points, but all of them stay in the outline.
        for (const char* id : { "front", "top", "right" }) {
            DrawingView view = *set.findView(id);
            view.buildOutline(c.shape);
            EXPECT_EQ(view.outline.size(), c.segments) << id;
        }
    }
}

TEST(DrawingViewSet, ModelShapeGivesEveryViewAnOutlineInsideItsBounds)
{
    ModelIndex model;
    model.addPart("p", "block", test::makeBoxWithHoles());
    // The part supplies both the box for the centre and bounds and the shape for the outlines.
    DrawingViewSet set = buildDrawingViewSet(model.parts.front());
    // This view is made after the shape was given to the set, and it must have an outline just
    // like the six built with it.
    set.ensureViewForDirection(gp_Dir(1, 2, 3), "oblique");
    ASSERT_EQ(set.views.size(), 7u);
    EXPECT_TRUE(set.hasBounds);
    EXPECT_TRUE(set.centre.IsEqual(gp_Pnt(50, 30, 10), 1e-6));
    for (const DrawingView& view : set.views) {
        SCOPED_TRACE(view.id.toStdString());
        ASSERT_TRUE(view.hasBounds);
        ASSERT_TRUE(view.hasOutline);
        for (const QLineF& segment : view.outline) {
            for (const QPointF& p : { segment.p1(), segment.p2() }) {
                EXPECT_GE(p.x(), view.uMin - 1e-6);
                EXPECT_LE(p.x(), view.uMax + 1e-6);
                EXPECT_GE(p.y(), view.vMin - 1e-6);
                EXPECT_LE(p.y(), view.vMax + 1e-6);
            }
        }
    }
    // Both hole circles show round from the top: some outline points lie on
    // the through hole's circle of radius 5 about (25, 30).
    const DrawingView& top = *set.findView("top");
    const QPointF hole = top.toViewPlane(gp_Pnt(25, 30, 0));
    // Only the first point of each segment is tested, so a circle of 16 pieces counts 16 times and
    // not 32.
    int onHole = 0;
    for (const QLineF& segment : top.outline) {
        if (std::abs(QLineF(hole, segment.p1()).length() - 5.0) < 1e-6)
            ++onHole;
    }
    EXPECT_GE(onHole, 16);

    // A null shape is stored but keeps the outlines already built.
    set.setModelShape(TopoDS_Shape());
    EXPECT_TRUE(set.modelShape.IsNull());
    EXPECT_TRUE(set.findView("front")->hasOutline);
}

TEST(DrawingViewSet, PartWithoutBoxOrShapeGivesViewsWithoutBoundsOrOutline)
{
    // A part with only an id has no box and no shape. The views then stand around the world
    // origin.
    PartIndex part;
    part.id = "empty";
    const DrawingViewSet set = buildDrawingViewSet(part);
    ASSERT_EQ(set.views.size(), 6u);
    EXPECT_TRUE(set.centre.IsEqual(gp_Pnt(0, 0, 0), kEps));
    for (const DrawingView& view : set.views) {
        EXPECT_FALSE(view.hasBounds);
        EXPECT_FALSE(view.hasOutline);
    }
}

// Makes a record without references, so its stored plane is the only source for the direction of a
// restored view. The flag hasPlane has to be set for that plane to count.
DimensionRecord recordInView(const QString& viewId, const gp_Pnt& planeOrigin, const gp_Dir& normal)
{
    DimensionRecord record;
    record.type = DimensionKind::PointDistance;
    record.placement.viewId = viewId;
    record.placement.plane = gp_Pln(planeOrigin, normal);
    record.placement.hasPlane = true;
    return record;
}

TEST(DrawingViewSet, RestoreAuxiliaryViewsRecreatesNamedViewsFacingTheDimension)
{
    ModelIndex model;
    model.addPart("p", "cylinder", test::makeCylinder(10, 30));
    // The value 0 means that no edge was found, and the assertion after the loop stops the test in
    // that case. Otherwise the radius record would name a wrong edge.
    int circleEdge = 0;
    for (const EdgeRecord& edge : model.parts.front().edges) {
        // The cylinder has a circle at each end. The height limit picks the upper one at z = 30,
        // which lies above the centre of the set.
        if (edge.isCircle && edge.circleCenter.Z() > 29)
            circleEdge = edge.index;
    }
    ASSERT_GT(circleEdge, 0);

    DrawingViewSet set = boxSet(); // centre (50, 25, 10)
    const gp_Dir oblique(1, 1, 0);
    // The side of the centre on which the plane lies decides the direction. For aux-3 the offset
    // (30, 35, 0) points along the normal (1, 1, 0), which is kept. For aux-5 the offset (-30, 0,
    // 0) points against (1, -1, 0), so the normal is reversed.
    std::vector<DimensionRecord> records;
    // Plane in front of the centre along its normal: looked at from there.
    records.push_back(recordInView("aux-3", gp_Pnt(80, 60, 10), oblique));
    // Plane behind the centre: the direction turns round.
    records.push_back(recordInView("aux-5", gp_Pnt(20, 25, 10), gp_Dir(1, -1, 0)));
    // Same id again: already restored.
    records.push_back(recordInView("aux-3", gp_Pnt(0, 0, 0), gp_Dir(0, 1, 1)));
    // Skipped: hidden, not valid, not an auxiliary id, an existing view.
    records.push_back(recordInView("aux-11", gp_Pnt(0, 0, 0), gp_Dir(0, 1, 1)));
    // This and the state below change the record pushed just before, so they must stay directly
    // behind their own push.
    records.back().visible = false;
    records.push_back(recordInView("aux-12", gp_Pnt(0, 0, 0), gp_Dir(0, 1, 1)));
    records.back().state = DimensionState::Dangling;
    records.push_back(recordInView("Aux-13", gp_Pnt(0, 0, 0), gp_Dir(0, 1, 1)));
    records.push_back(recordInView("front", gp_Pnt(0, 0, 0), gp_Dir(0, 1, 1)));
    // No stored plane: the measuring plane of a radius, the circle's.
    DimensionRecord radius;
    radius.type = DimensionKind::Radius;
    // The reference names the edge as E followed by its index in the model, which is how the plane
    // of the circle can be looked up when none is stored.
    radius.references.push_back(GeometryReference::fromPoint(gp_Pnt(10, 0, 30), QStringLiteral("E%1").arg(circleEdge)));
    radius.placement.viewId = "aux-4";
    records.push_back(radius);
    // No stored plane and none to resolve.
    DimensionRecord unresolved = radius;
    // The model has no edge with this number. The point in the reference is still there but does
    // not give a plane, so no view is made.
    unresolved.references.front().id = "E999";
    unresolved.placement.viewId = "aux-20";
    records.push_back(unresolved);

    // Only aux-3, aux-5 and aux-4 are made, in the order of the records. The set and the model
    // need not belong together here: the set gives the centre, the model the geometry.
    EXPECT_EQ(set.restoreAuxiliaryViews(records, model), 3);
    EXPECT_EQ(
        idsOf(set), QStringList({ "front", "top", "right", "back", "bottom", "left", "aux-3", "aux-5", "aux-4" }));
    expectDir(set.findView("aux-3")->direction(), oblique, "aux-3");
    EXPECT_TRUE(set.findView("aux-3")->label.isEmpty());
    expectDir(set.findView("aux-5")->direction(), gp_Dir(-1, 1, 0), "aux-5 reversed");
    // The circle at z = 30 lies above the centre (z = 10): looked at from +Z.
    expectDir(set.findView("aux-4")->direction(), gp_Dir(0, 0, 1), "aux-4");
    // The highest number restored counts and not the last one, which is 4. The ids 11, 12 and 20
    // were skipped and leave no trace in the counter.
    EXPECT_EQ(set.auxCounter, 5);
    EXPECT_EQ(set.ensureViewForDirection(gp_Dir(1, 2, 3), QString())->id, "aux-6");
    EXPECT_EQ(set.restoreAuxiliaryViews(records, model), 0) << "nothing left to restore";
}

TEST(DrawingViewSet, RealFilesGiveBoundedOutlinedViews)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const test::RealStepFile* file : test::allRealStepFiles()) {
        SCOPED_TRACE(file->name.toStdString());
        ASSERT_TRUE(file->ok()) << file->read.error.toStdString();
        DrawingViewSet set = buildDrawingViewSet(file->wholePart());
        set.ensureViewForDirection(gp_Dir(1, 1, 0), QString());
        // Front lies 45 degrees away from this view and is no parent, while top is perpendicular
        // to it. The id is aux-1 because the set is new for each file.
        ASSERT_EQ(set.foldParentFor("aux-1", { "front", "top", "right" }), "top");
        // The view is turned before the loop, so the checks below also cover bounds and outline
        // rebuilt after an alignment.
        ASSERT_TRUE(set.alignToParent("aux-1", "top"));
        for (const DrawingView& view : set.views) {
            SCOPED_TRACE(view.id.toStdString());
            ASSERT_TRUE(view.hasBounds);
            ASSERT_TRUE(view.hasOutline);
            // The extent has to be truly positive in both directions, which a flat part seen
            // edge-on would not fulfil.
            EXPECT_GT(view.uMax, view.uMin);
            EXPECT_GT(view.vMax, view.vMin);
            for (const QLineF& segment : view.outline) {
                ASSERT_TRUE(std::isfinite(segment.x1()) && std::isfinite(segment.y1()) && std::isfinite(segment.x2())
                    && std::isfinite(segment.y2()));
            }
        }
    }
}

} // namespace
} // namespace velto
