// Every annotation builder, fed random but valid dimension records, either
// returns finite geometry whose text boxes hold their anchors or throws one
// of its documented exceptions.

#include "core/AngleDimensionLayout.h"
#include "core/AnnotationGeometry.h"
#include "core/DimensionRecord.h"
#include "core/LeaderNoteLayout.h"
#include "core/LinearDimensionLayout.h"
#include "core/OcctDimensionGeometry.h"
#include "core/ProgressiveGroupLayout.h"
#include "core/SheetDimensionPrimitives.h"
#include "drawing/DrawingView.h"
#include "drawing/PlanarDimensionBuilders.h"
#include "drawing/PlanarTextMetrics.h"

#include "tests/support/GeometryAssertions.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Standard_TypeMismatch.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace velto {
namespace {

using test::isFinite;

// One engine feeds each draw, so the seed fixes the whole sequence for a given standard library,
// and a failing iteration can be replayed. Adding, removing or reordering a draw changes the
// records that follow it, and with them the counts the test checks at its end.
class RandomRecords {
public:
    explicit RandomRecords(unsigned seed)
        : m_engine(seed)
    {
    }

    // The range is half open: low can come up, high is the excluded end. The distribution is built
    // anew for each call, so the engine is the only state carried between draws.
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_engine); }
    // Both ends are included, which is why callers that pick an index pass the size less one.
    int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    // Takes p as a probability from 0 to 1 and advances the engine whichever way the answer falls.
    bool chance(double p) { return uniform(0.0, 1.0) < p; }

    gp_Pnt point() { return gp_Pnt(uniform(-500, 500), uniform(-500, 500), uniform(-500, 500)); }

    // Mostly the principal axes, where degenerate cases live; sometimes any.
    gp_Dir direction()
    {
        // The list is built once and shared by all generators. The index drawn below runs from 0
        // to 5 and must be kept in step with these six entries.
        static const std::vector<gp_Dir> axes = { gp_Dir(1, 0, 0), gp_Dir(0, 1, 0), gp_Dir(0, 0, 1), gp_Dir(-1, 0, 0),
            gp_Dir(0, -1, 0), gp_Dir(0, 0, -1) };
        // Each of the six axes comes up in about one call in ten, so two independent directions
        // are often exactly parallel or opposite, which free vectors would almost never be.
        if (chance(0.6))
            return axes[integer(0, 5)];
        gp_Vec v(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        // gp_Dir normalises its input and throws on a vector of no length, so a very short one is
        // replaced by the Z axis.
        return v.Magnitude() > 1e-3 ? gp_Dir(v) : gp_Dir(0, 0, 1);
    }

    // A point near an earlier one (often exactly on it), to reach the
    // degenerate branches.
    gp_Pnt pointNear(const std::vector<gp_Pnt>& earlier)
    {
        // With no earlier point the chance is not drawn at all. Otherwise three calls in four give
        // a free point, one in eight an exact copy and one in eight a near miss.
        if (earlier.empty() || !chance(0.25))
            return point();
        const gp_Pnt base = earlier[integer(0, int(earlier.size()) - 1)];
        // The near miss is a unit vector scaled to less than 1e-6, so the points differ while
        // their distance is tiny compared with the coordinates, which reach 500.
        return chance(0.5) ? base : base.Translated(gp_Vec(direction()) * uniform(0, 1e-6));
    }

    double scale()
    {
        // Negative, zero and very small scales are fed in on purpose among the ordinary ones: the
        // builders have to give finite geometry or a documented refusal for these as well.
        static const std::vector<double> fixed = { -1.0, 0.0, 0.1, 1e-4 };
        return chance(0.3) ? fixed[integer(0, 3)] : uniform(0.01, 5.0);
    }

    // Makes an edge, an arc, a face or a bare point, and adds its anchor to the caller's list so
    // that later references and the placement can land on it.
    GeometryReference reference(std::vector<gp_Pnt>& points)
    {
        // The anchor is chosen before it is added, so it can coincide with an earlier point but is
        // not drawn from itself.
        const gp_Pnt a = pointNear(points);
        points.push_back(a);
        switch (integer(0, 4)) {
        case 0: {
            const gp_Pnt b = point();
            // An edge cannot be made between coincident points, and asking for it would throw here
            // instead of in the builder under test. Such a pair falls through to the point
            // reference at the end.
            if (a.Distance(b) < 1e-3)
                break;
            return GeometryReference::fromShape(BRepBuilderAPI_MakeEdge(a, b).Edge(), "p/E1");
        }
        case 1: {
            const gp_Circ circle(gp_Ax2(a, direction()), uniform(0.5, 100));
            const double first = uniform(0, 6);
            // Three in ten are closed circles. The others sweep less than 6 radians, short of a
            // full turn, but may run past the circle's seam: first 5 with a sweep of 4 ends at 9,
            // beyond 2 pi.
            const double last = chance(0.3) ? first + 2 * M_PI : first + uniform(0.1, 6);
            return GeometryReference::fromShape(BRepBuilderAPI_MakeEdge(circle, first, last).Edge(), "p/E2");
        }
        // The bounds are the plane's own parameters, so the face is a square 100 wide with the
        // anchor at its centre.
        case 2:
            return GeometryReference::fromShape(
                BRepBuilderAPI_MakeFace(gp_Pln(a, direction()), -50, 50, -50, 50).Face(), "p/F1");
        default:
            break;
        }
        // Reached for the draws 3 and 4 and for an edge that was too short, so at least two
        // references in five are points.
        return GeometryReference::fromPoint(a, "p/V1");
    }

    DimensionStyle style()
    {
        DimensionStyle s;
        // The three pixel sizes start at 0.5 and so stay positive, while the offsets and landings
        // below may come out as zero.
        s.textHeightPixels = uniform(0.5, 80);
        s.arrowSizePixels = uniform(0.5, 60);
        s.extensionSizePixels = uniform(0.5, 60);
        s.progressiveOvershootPixels = uniform(0.0, 40);
        s.leaderLandingBeforeTextPixels = uniform(0.0, 80);
        s.leaderLandingAfterTextPaddingPixels = uniform(0.0, 30);
        s.firstLineOffset = uniform(0.0, 40);
        s.belowText = chance(0.3) ? QStringLiteral("TYP") : QString();
        return s;
    }

    // The kind, the points, the references and the placement are drawn independently, so a record
    // often lacks what its kind needs. That is how the refusals for incomplete records are
    // reached.
    DimensionRecord record()
    {
        static const std::vector<QString> views = { "", "front", "back", "top", "bottom", "right", "left", "Front" };
        DimensionRecord r;
        r.id = QStringLiteral("D%1").arg(++m_count);
        // Kinds numbered 0 to 19 are drawn. A kind added beyond that range is not exercised until
        // the upper bound is raised.
        r.type = static_cast<DimensionKind>(integer(0, 19));
        r.modelValue = uniform(-1000, 1000);
        r.style = style();
        std::vector<gp_Pnt> points;
        const int measured = integer(0, 3);
        for (int i = 0; i < measured; ++i)
            points.push_back(pointNear(points));
        // Copied before the references are made: their anchors go on to extend the local list,
        // which steers the placement below, but do not become measurement points.
        r.measurementPoints = points;
        const int references = integer(0, 3);
        for (int i = 0; i < references; ++i)
            r.references.push_back(reference(points));
        // The values are filled in whatever their flags say, so a cleared flag can stand beside a
        // plausible but unset plane, direction or position.
        DimensionPlacement& p = r.placement;
        p.hasPlane = chance(0.7);
        p.plane = gp_Pln(chance(0.5) ? pointNear(points) : gp_Pnt(0, 0, 0), direction());
        p.hasDirection = chance(0.6);
        // One time in five the direction is the plane's own normal, which aims at the refusal of a
        // direction parallel to it.
        p.direction = chance(0.2) ? p.plane.Axis().Direction() : direction();
        p.hasTextPosition = chance(0.8);
        p.textPosition = pointNear(points);
        p.hasFlyout = chance(0.3);
        p.flyout = uniform(-50, 50);
        p.viewId = views[integer(0, int(views.size()) - 1)];
        p.placementPinned = chance(0.2);
        return r;
    }

    // A progressive group sharing the first member's origin, direction and
    // plane, as the dimension service keeps them.
    std::vector<DimensionRecord> progressiveGroup()
    {
        // A group has at least one member, and a group of one is valid input too.
        const int size = integer(1, 5);
        const gp_Pnt origin = point();
        const gp_Dir direction = this->direction();
        // One time in ten at least, the plane's normal is the measuring direction itself, so that
        // direction has no component in the plane.
        const gp_Dir normal = chance(0.1) ? direction : this->direction();
        std::vector<DimensionRecord> group;
        for (int i = 0; i < size; ++i) {
            // Each member starts as a full random record and keeps its own style, flags and text
            // position. Only the group fields, the measurement points, the direction and the plane
            // are overwritten.
            DimensionRecord r = record();
            r.groupId = QStringLiteral("G1");
            r.groupType = DimensionGroupType::Progressive;
            // A zero position aims at members that measure nothing from the origin. The second
            // offset below has a free direction, so it can still move the point: position 0 with
            // 30 along the measuring direction measures 30.
            const double position = chance(0.2) ? 0.0 : uniform(-300, 300);
            r.measurementPoints = { origin,
                origin.Translated(gp_Vec(direction) * position + gp_Vec(this->direction()) * uniform(-50, 50)) };
            // Leaves the origin alone, so the record lacks its second point and the group has an
            // incomplete member.
            if (chance(0.05))
                r.measurementPoints.pop_back();
            r.placement.direction = direction;
            r.placement.plane = gp_Pln(origin, normal);
            group.push_back(r);
        }
        return group;
    }

private:
    std::mt19937 m_engine;
    // Raised before use, so the first id is D1. Group members draw from the same count, which
    // keeps the ids of one generator distinct.
    int m_count = 0;
};

// The exception texts each builder may throw.
const std::set<std::string> kLinearMessages
    = { "linear dimension has no measured direction", "linear dimension direction is parallel to the plane normal" };
// Compared with the exception's text as a whole, so rewording a message in a builder means
// changing it in these sets as well.
const std::set<std::string> kAngleMessages = { "angle dimension has a degenerate ray", "angle rays are collinear" };
const std::set<std::string> kLeaderMessages = { "leader note is too short" };
const std::set<std::string> kProgressiveMessages = { "progressive group is empty",
    "progressive dimension record is incomplete", "progressive dimension plane is invalid",
    "progressive dimension group has no span", "progressive dimension tick has no extension" };
const std::set<std::string> kOcctMessages
    = { "edge length record is incomplete", "point distance record is incomplete", "radius record is incomplete",
          "diameter record is incomplete", "angle record is incomplete", "angle edges must intersect in the same plane",
          "distance record is incomplete", "dimension type is not an OCCT dimension" };

bool finite(double value)
{
    return std::isfinite(value);
}

bool finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Finite geometry whose every text box is valid and holds its anchor.
::testing::AssertionResult soundGeometry(const DrawingDimensionGeometry& geometry)
{
    // A builder has to build or throw. Returning an unbuilt result without an exception counts as
    // a failure.
    if (geometry.kind == DrawingDimensionKind::NotBuilt)
        return ::testing::AssertionFailure() << "not built";
    for (const DrawingDimensionSegment& segment : geometry.segments) {
        if (!finite(segment.start) || !finite(segment.end))
            return ::testing::AssertionFailure() << "segment " << segment.role.toStdString() << " not finite";
    }
    for (const DrawingDimensionText& text : geometry.texts) {
        const Bounds2d& box = text.box;
        if (!finite(text.anchor) || !box.valid || !finite(box.minX) || !finite(box.maxX) || !finite(box.minY)
            || !finite(box.maxY))
            return ::testing::AssertionFailure() << "text " << text.text.toStdString() << " not finite";
        // The allowance grows with the anchor's coordinates, as rounding does: an anchor at (500,
        // -300) gets 1e-9 times 801, about 8e-7.
        const double slack = 1e-9 * (1.0 + std::abs(text.anchor.x()) + std::abs(text.anchor.y()));
        if (text.anchor.x() < box.minX - slack || text.anchor.x() > box.maxX + slack
            || text.anchor.y() < box.minY - slack || text.anchor.y() > box.maxY + slack)
            return ::testing::AssertionFailure() << "text box misses its anchor";
    }
    // Geometry with nothing drawn needs no bounds, so they are checked only when there is a
    // segment or a text.
    if (!geometry.segments.empty() || !geometry.texts.empty()) {
        if (!geometry.bounds.valid || !finite(geometry.bounds.minX) || !finite(geometry.bounds.maxY))
            return ::testing::AssertionFailure() << "bounds";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult soundPrimitives(const SheetDimensionPrimitives& primitives)
{
    for (const SheetDimensionLine& line : primitives.lines) {
        if (!isFinite(line.start) || !isFinite(line.end))
            return ::testing::AssertionFailure() << "line not finite";
    }
    for (const SheetDimensionItem& circle : primitives.circles) {
        // Written as a negated comparison so that a NaN radius fails too; the finite check then
        // catches an infinite one.
        if (!isFinite(circle.centre) || !isFinite(circle.normal) || !(circle.radius > 0.0) || !finite(circle.radius))
            return ::testing::AssertionFailure() << "circle";
    }
    for (const SheetDimensionTextItem& text : primitives.texts) {
        if (!isFinite(text.anchor) || !isFinite(text.normal) || !isFinite(text.xDirection))
            return ::testing::AssertionFailure() << "text not finite";
    }
    // Empty primitives pass as well. The caller asks isEmpty separately before it counts a result
    // as built.
    return ::testing::AssertionSuccess();
}

// Runs `build`; a std::invalid_argument must carry one of `messages`. Counts
// what was built.
void expectBuiltOrDocumented(
    const std::set<std::string>& messages, const std::function<void()>& build, int& built, const std::string& what)
{
    // Only std::invalid_argument is handled here. Other exceptions pass through to the caller,
    // which the type mismatch handling in the test relies on.
    try {
        build();
        ++built;
    } catch (const std::invalid_argument& error) {
        EXPECT_TRUE(messages.count(error.what()) == 1) << what << ": undocumented message \"" << error.what() << "\"";
    }
}

TEST(AnnotationBuildersProperty, RandomRecordsGiveFiniteGeometryOrDocumentedRefusals)
{
    // The fixed seed makes the minimum counts at the end repeatable; another seed gives other
    // counts.
    RandomRecords random(20261214u);
    // A name is created with a count of zero when first used, so a builder that never succeeded
    // shows up as 0 in the final check. References to map entries stay valid as further names are
    // added.
    std::map<std::string, int> built;
    const QString text = QStringLiteral("12.5");
    const SheetTextFunction sheetText = [](const DimensionRecord& record, void*) { return record.id; };

    for (int iteration = 0; iteration < 400; ++iteration) {
        const DimensionRecord record = random.record();
        const std::string at = "iteration " + std::to_string(iteration) + ", kind " + std::to_string(int(record.type));
        DrawingView view;
        view.id = QStringLiteral("v");
        view.frame = gp_Ax3(random.point(), random.direction());
        PlanarTextMetrics metrics;
        // Drawn apart from the layout scale below, so the text metrics and the layout may
        // disagree, and either may be zero or negative.
        metrics.unitsPerPixel = random.scale();
        const double scale = random.scale();
        const DimensionPlacement& placement = record.placement;

        gp_Pnt p1;
        gp_Pnt p2;
        if (dimensionEndPoints(record, p1, p2)) {
            // Without a stored direction the vector between the end points is used, which has no
            // length when they coincide.
            const gp_Vec direction = placement.hasDirection ? gp_Vec(placement.direction) : gp_Vec(p1, p2);
            const gp_Pnt textPoint = placement.hasTextPosition
                ? placement.textPosition
                : defaultLinearTextPosition(record, p1, p2, direction, 10.0);
            expectBuiltOrDocumented(
                kLinearMessages,
                [&] {
                    const LinearDimensionLayout layout = layoutLinearDimension(
                        p1, p2, placement, direction, textPoint, dimensionViewNormal(record), record.style, scale);
                    // A failed ASSERT inside the lambda leaves only the lambda, so the remaining
                    // builders still run for this record.
                    for (const gp_Pnt& p : { layout.dimensionStart, layout.dimensionEnd, layout.extensionStart1,
                             layout.extensionEnd2, layout.arrowBase1, layout.arrowBase2, layout.textAbove,
                             layout.textBelow, layout.auxiliaryStart1, layout.auxiliaryEnd2 })
                        ASSERT_TRUE(isFinite(p)) << at;
                    ASSERT_TRUE(isFinite(layout.textDirection) && isFinite(layout.arrowDirection1)) << at;
                    EXPECT_TRUE(soundGeometry(buildPlanarLinearLayout(record, layout, view, metrics))) << at;
                },
                built["linear"], at);
        }

        // Records have 0 to 3 measurement points, so only about a quarter of the 400, near 100,
        // get here. At least 20 of them must build.
        if (record.measurementPoints.size() >= 3) {
            const std::vector<gp_Pnt>& m = record.measurementPoints;
            expectBuiltOrDocumented(
                kAngleMessages,
                [&] {
                    const AngleDimensionLayout layout
                        = layoutAngleDimension(m[0], m[1], m[2], placement.textPosition, record.style, scale);
                    for (const gp_Pnt& p : { layout.arcStart, layout.arcEnd, layout.extensionEnd1, layout.extensionEnd2,
                             layout.textPoint, layout.arrowBase1, layout.arrowBase2 })
                        ASSERT_TRUE(isFinite(p)) << at;
                    ASSERT_TRUE(isFinite(layout.textDirection) && isFinite(layout.arrowDirection2)) << at;
                    ASSERT_TRUE(finite(layout.radius) && layout.radius > 0.0 && finite(layout.angle)) << at;
                },
                built["angle"], at);
        }

        if (!record.measurementPoints.empty()) {
            expectBuiltOrDocumented(
                kLeaderMessages,
                [&] {
                    // The last argument is -1 half the time and otherwise a length up to 300. It
                    // is drawn inside the lambda, so this call also moves the shared random
                    // sequence on.
                    const LeaderNoteLayout layout = layoutLeaderNote(record.measurementPoints.front(),
                        placement.textPosition, dimensionPlaneNormal(record), record.style, scale, text,
                        placement.viewId, random.chance(0.5) ? -1.0 : random.uniform(0, 300));
                    for (const gp_Pnt& p : { layout.arrowBase, layout.landingStart, layout.landingEnd })
                        ASSERT_TRUE(isFinite(p)) << at;
                    EXPECT_TRUE(soundGeometry(buildPlanarLeaderLayout(record, layout, view, text, metrics))) << at;
                },
                built["leader"], at);
        }

        // Not wrapped, because no refusal is documented for text labels: an exception here fails
        // the test.
        EXPECT_TRUE(soundGeometry(buildPlanarTextLayout(record, makeTextLabelPlacement(record), view, metrics))) << at;
        ++built["text"];

        // A reference that must be an edge but is a face is refused with the
        // kernel's type mismatch, as both headers say.
        try {
            expectBuiltOrDocumented(
                kOcctMessages,
                [&] {
                    const OcctDimensionGeometry geometry = makeOcctDimensionGeometry(record);
                    ASSERT_TRUE(
                        isFinite(geometry.firstPoint) && isFinite(geometry.apex) && isFinite(geometry.secondPoint))
                        << at;
                },
                built["occt"], at);
        } catch (const Standard_TypeMismatch&) {
            // Counted apart from the built geometry and not held to a minimum at the end.
            ++built["type mismatch"];
        }

        SheetDimensionOptions options;
        options.arrowSize = random.uniform(0.0, 5.0);
        options.textHeight = random.uniform(0.5, 5.0);
        options.defaultOffset = random.uniform(-20.0, 20.0);
        // Only the kernel's type mismatch is caught. A std::invalid_argument from the sheet
        // builder would fail the test.
        try {
            const SheetDimensionPrimitives primitives = buildSheetDimension(record, options, sheetText, nullptr);
            EXPECT_TRUE(soundPrimitives(primitives)) << at;
            if (!primitives.isEmpty())
                ++built["sheet"];
        } catch (const Standard_TypeMismatch&) {
            // The radius and diameter kinds are the ones allowed to meet a face where they need an
            // edge; for other kinds the mismatch is an error.
            const bool radial = record.type == DimensionKind::Radius || record.type == DimensionKind::Diameter
                || record.type == DimensionKind::DiameterLeader;
            EXPECT_TRUE(radial) << at << ": type mismatch from a form that reads no edge";
        }

        const std::vector<DimensionRecord> group = random.progressiveGroup();
        // Holds pointers into the group above, which must therefore outlive both progressive
        // builds and not be resized meanwhile.
        std::vector<const DimensionRecord*> members;
        for (const DimensionRecord& member : group)
            members.push_back(&member);
        expectBuiltOrDocumented(
            kProgressiveMessages,
            [&] { EXPECT_TRUE(soundGeometry(buildPlanarProgressiveLayout(members, view, metrics))) << at; },
            built["progressive"], at);
        // Takes the same members as the planar build but has no documented refusal: for a group it
        // cannot draw it may return empty primitives, not throw.
        const SheetDimensionPrimitives groupPrimitives
            = buildSheetProgressiveGroup(members, options, sheetText, nullptr);
        EXPECT_TRUE(soundPrimitives(groupPrimitives)) << at;
        if (!groupPrimitives.isEmpty())
            ++built["sheet progressive"];
    }

    // The run reached the built paths of every builder, not only refusals.
    for (const char* name :
        { "linear", "angle", "leader", "text", "occt", "sheet", "progressive", "sheet progressive" })
        EXPECT_GE(built[name], 20) << name;
}

} // namespace
} // namespace velto
