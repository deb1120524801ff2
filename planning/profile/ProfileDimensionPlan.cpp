/*
 * Works out the offsets that locate a profile's walls and files each one as a tick on a per-axis
 * list or as a separate position, depending on whether its face is marked progressive.
 * planProfileDimensions derives the two in-plane axes from the profile normal and passes the
 * selected walls to a Planner, which has already collected the rounded corners. An axis-aligned
 * wall takes one offset; a slanted wall takes up to two per end, less those a neighbour fixes or
 * an earlier wall has planned. Because the Planner remembers what it has planned, the order of the
 * walls decides which wall carries a shared offset. Ticks are sorted at the end.
 */
#include "planning/profile/ProfileDimensionPlan.h"

#include "core/GeometryTolerances.h"
#include "recognition/profile/ProfileRecognition.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <array>
#include <cmath>

namespace velto {

namespace {

constexpr double kSamePointTolerance = 1e-4;
constexpr double kDegenerateLength = kCoincidentPointTolerance;
// Compared with the squared length of a cross product, so it is a squared quantity and depends on
// the wall lengths too.
constexpr double kParallelCrossSquared = 1e-12;
// The angle tested is between a wall and the nearer in-plane axis, so it cannot exceed 45; this
// limit takes in walls within 2 degrees of that.
constexpr double kChamferDegrees = 43.0;

// Codes other than 1 and 2 select Z.
int slotOf(int axis)
{
    return axis == 1 || axis == 2 ? axis : 3;
}

gp_Dir worldAxis(int axis)
{
    switch (slotOf(axis)) {
    case 1:
        return gp::DX();
    case 2:
        return gp::DY();
    default:
        return gp::DZ();
    }
}

QChar axisLetter(int axis)
{
    return QLatin1Char("xyz"[slotOf(axis) - 1]);
}

// Unsigned: points 5 before and 5 beyond the origin both give 5.
double distanceAlong(const gp_Dir& direction, const gp_Pnt& point, const gp_Pnt& origin)
{
    return std::abs(direction.XYZ().Dot(point.XYZ() - origin.XYZ()));
}

bool touches(const ProfileWall& wall, const gp_Pnt& point)
{
    return wall.start.Distance(point) <= kSamePointTolerance || wall.end.Distance(point) <= kSamePointTolerance;
}

using AxisFlags = std::array<bool, 3>; // X, Y, Z

void raiseFlagOf(const ProfileWall& wall, AxisFlags& flags)
{
    // Axis codes run from 1 to 3, the flags from 0 to 2.
    flags[static_cast<std::size_t>(dominantAxisCode(wall.normal).code - 1)] = true;
}

// A rounded (or chamfered-arc) corner, found by either end of its wall.
struct ProfileCorner {
    // The end of the rounded wall by which planEnd finds this corner; the two ends are stored as
    // two entries.
    gp_Pnt key;
    // Where the two straight neighbours would meet if the corner were not rounded.
    gp_Pnt sharp;
    gp_Pnt roundedStart;
    gp_Pnt roundedEnd;
    // Axes along which an axis-aligned neighbour already fixes the corner.
    AxisFlags closed { false, false, false };
};

// The wall to leave out is recognised by address, so it has to be an element of the same vector,
// not a copy.
const ProfileWall* firstStraightTouching(
    const std::vector<ProfileWall>& walls, const ProfileWall& besides, const gp_Pnt& point)
{
    for (const ProfileWall& wall : walls) {
        if (&wall != &besides && wall.curveKind == 0 && touches(wall, point))
            return &wall;
    }
    return nullptr;
}

std::vector<ProfileCorner> findCorners(const std::vector<ProfileWall>& walls)
{
    std::vector<ProfileCorner> corners;
    for (const ProfileWall& rounded : walls) {
        if (rounded.curveKind == 0)
            continue;
        const ProfileWall* a = firstStraightTouching(walls, rounded, rounded.start);
        const ProfileWall* b = firstStraightTouching(walls, rounded, rounded.end);
        // A curve that runs into another curve at either end has no sharp corner to dimension.
        if (a == nullptr || b == nullptr)
            continue;
        const std::optional<gp_Pnt> sharp = closestPointOnLine(*a, *b);
        // Parallel neighbours, as at the round end of a slot, never meet and give no corner.
        if (!sharp)
            continue;
        ProfileCorner corner;
        corner.sharp = *sharp;
        corner.roundedStart = rounded.start;
        corner.roundedEnd = rounded.end;
        for (const ProfileWall* neighbour : { a, b }) {
            if (neighbour->axisAligned)
                raiseFlagOf(*neighbour, corner.closed);
        }
        // Stored once per end with otherwise equal data, so a wall touching either end finds the
        // same sharp point.
        corner.key = rounded.start;
        corners.push_back(corner);
        corner.key = rounded.end;
        corners.push_back(corner);
    }
    return corners;
}

// Holds references to the plan and the walls, which must both outlive it. One planner serves the
// whole run, because its two sets carry what has been planned from wall to wall.
class Planner {
public:
    Planner(ProfileDimensionPlan& plan, const std::vector<ProfileWall>& walls, int firstAxis, int secondAxis)
        : m_plan(plan)
        , m_walls(walls)
        , m_corners(findCorners(walls))
        , m_inPlane { firstAxis, secondAxis }
    {
    }

    void planWall(const ProfileWall& wall)
    {
        // Every point of such a wall has the same offset along its normal, so the middle stands
        // for the whole wall and no end key is needed. This test comes before the curve test.
        if (wall.axisAligned) {
            const gp_Pnt middle((wall.start.XYZ() + wall.end.XYZ()) / 2.0);
            m_plan.addWallDimension(wall.faceId, wall.edgeId, middle, dominantAxisCode(wall.normal).code, {});
            return;
        }
        if (wall.curveKind != 0) {
            m_plan.messages
                << QStringLiteral("Wall %1 is a rounded (fillet) edge: use blends dimension").arg(wall.faceId);
            return;
        }
        const gp_XYZ d = wall.end.XYZ() - wall.start.XYZ();
        const double u = std::abs(d.Dot(worldAxis(m_inPlane[0]).XYZ()));
        const double v = std::abs(d.Dot(worldAxis(m_inPlane[1]).XYZ()));
        // A wall with no length within the profile plane has no slope to judge and is left out.
        if (std::max(u, v) <= kDegenerateLength)
            return;
        // Dividing the smaller part by the larger makes the test independent of which axis is
        // steeper. A run of 10 by 10 gives 45 degrees and is left to the blends dimension; 10 by 9
        // gives about 42 and is dimensioned by its ends.
        if (std::atan2(std::min(u, v), std::max(u, v)) * 180.0 / M_PI >= kChamferDegrees) {
            m_plan.messages << QStringLiteral("Wall %1 is a 45-degree chamfer: use blends dimension").arg(wall.faceId);
            return;
        }
        planEnd(wall, wall.start, QLatin1Char('0'));
        planEnd(wall, wall.end, QLatin1Char('1'));
    }

private:
    // Plans the offsets of one end of a slanted wall along both in-plane axes, skipping those that
    // are already known.
    void planEnd(const ProfileWall& wall, const gp_Pnt& end, QChar endCharacter)
    {
        const auto corner = std::find_if(m_corners.begin(), m_corners.end(),
            [&](const ProfileCorner& c) { return c.key.Distance(end) <= kSamePointTolerance; });
        const bool hasCorner = corner != m_corners.end();
        // At a rounded corner the offset goes to the sharp point, not to where the curve begins.
        const gp_Pnt point = hasCorner ? corner->sharp : end;
        AxisFlags closed { false, false, false };
        if (hasCorner) {
            closed = corner->closed;
        } else {
            // The end already fixed along the normal of the aligned wall it meets.
            const auto meeting = std::find_if(m_walls.begin(), m_walls.end(), [&](const ProfileWall& other) {
                return other.faceId != wall.faceId && other.axisAligned && touches(other, point);
            });
            if (meeting != m_walls.end())
                raiseFlagOf(*meeting, closed);
        }

        for (const int axis : m_inPlane) {
            // The aligned neighbour's own offset already locates this end along the axis.
            if (closed[static_cast<std::size_t>(slotOf(axis) - 1)])
                continue;
            // A wall running square to the axis (a bevel leaning out of the
            // profile plane along a straight side) has both ends at one
            // offset along it: the second end would repeat the first.
            const gp_XYZ run = wall.end.XYZ() - wall.start.XYZ();
            if (std::abs(run.Dot(worldAxis(axis).XYZ())) <= kDegenerateLength) {
                // Named by edge and axis, so the first end gets through and records the pair, and
                // the second end is skipped.
                const QString wallAxis = QStringLiteral("%1|%2").arg(wall.edgeId).arg(slotOf(axis));
                if (m_squareWallAxes.contains(wallAxis))
                    continue;
                m_squareWallAxes.insert(wallAxis);
            }
            if (hasCorner) {
                // Two slanted walls can share one sharp corner, and it should be dimensioned once
                // per axis. Coordinates are rounded to thousandths so that tiny differences still
                // match: 12.3456 becomes 12346.
                const QString seen = QStringLiteral("%1,%2,%3|%4")
                                         .arg(std::llround(1000.0 * point.X()))
                                         .arg(std::llround(1000.0 * point.Y()))
                                         .arg(std::llround(1000.0 * point.Z()))
                                         .arg(axis);
                if (m_sharedCorners.contains(seen))
                    continue;
                m_sharedCorners.insert(seen);
            }
            // The end and the axis make up the key: the start of a wall along X gives "c0x", its
            // end along Y gives "c1y".
            const QString key = QStringLiteral("c%1%2").arg(endCharacter).arg(axisLetter(axis));
            if (m_plan.progressiveFaceIds.contains(wall.faceId)) {
                // The reference is used at once; a later axisEntry call may grow the list and
                // leave it dangling.
                ProfileAxisTicks& entry = m_plan.axisEntry(axis);
                entry.ticks.push_back(
                    { wall.faceId, wall.edgeId, point, distanceAlong(entry.direction, point, entry.origin), key });
                continue;
            }
            ProfilePositionDimension position;
            position.faceId = wall.faceId;
            position.edgeId = wall.edgeId;
            position.origin = m_plan.positionOrigin;
            position.point = point;
            position.direction = worldAxis(axis);
            position.axis = axis;
            position.distance = distanceAlong(position.direction, point, position.origin);
            position.key = key;
            position.hasCorner = hasCorner;
            // The ends of the curve are kept beside the sharp point, which itself lies off the
            // rounded wall.
            if (hasCorner) {
                position.cornerStart = corner->roundedStart;
                position.cornerEnd = corner->roundedEnd;
            }
            m_plan.positions.push_back(position);
        }
    }

    ProfileDimensionPlan& m_plan;
    const std::vector<ProfileWall>& m_walls;
    std::vector<ProfileCorner> m_corners;
    std::array<int, 2> m_inPlane;
    // "<x>,<y>,<z>|<axis>" in thousandths, for corners already planned.
    QSet<QString> m_sharedCorners;
    QSet<QString> m_squareWallAxes; // "<edge id>|<axis>" already planned once
};

} // namespace

// A face marked progressive is measured from the tick origin, other faces from the position
// origin, so the two distances of one point can differ.
void ProfileDimensionPlan::addWallDimension(
    const QString& faceId, const QString& edgeId, const gp_Pnt& point, int axis, const QString& key)
{
    const gp_Dir direction = worldAxis(axis);
    if (progressiveFaceIds.contains(faceId)) {
        axisEntry(axis).ticks.push_back({ faceId, edgeId, point, distanceAlong(direction, point, tickOrigin), key });
        return;
    }
    ProfilePositionDimension position;
    position.faceId = faceId;
    position.edgeId = edgeId;
    position.origin = positionOrigin;
    position.point = point;
    position.direction = direction;
    position.axis = axis;
    position.distance = distanceAlong(direction, point, positionOrigin);
    position.key = key;
    positions.push_back(position);
}

// Finds the list for an axis or adds one with the plan's tick origin and normal, so these must be
// set beforehand. Adding can move the entries, which ends the validity of references returned
// earlier.
ProfileAxisTicks& ProfileDimensionPlan::axisEntry(int axis)
{
    for (ProfileAxisTicks& entry : axes) {
        if (slotOf(entry.axis) == slotOf(axis))
            return entry;
    }
    ProfileAxisTicks entry;
    entry.origin = tickOrigin;
    entry.direction = worldAxis(axis);
    entry.axis = axis;
    entry.normal = normal;
    axes.push_back(entry);
    return axes.back();
}

DominantAxis dominantAxisCode(const gp_Dir& direction)
{
    const double x = std::abs(direction.X());
    const double y = std::abs(direction.Y());
    const double z = std::abs(direction.Z());
    // The larger-or-equal tests settle ties in the order X, Y, Z: a direction halfway between X
    // and Y gives 1.
    const int code = x >= y && x >= z ? 1 : (y >= z ? 2 : 3);
    return { code, worldAxis(code) };
}

// Treats both walls as endless lines and returns the point on the first that is nearest to the
// second, which is their crossing when they lie in one plane.
std::optional<gp_Pnt> closestPointOnLine(const ProfileWall& a, const ProfileWall& b)
{
    const gp_Vec dA(a.start, a.end);
    const gp_Vec dB(b.start, b.end);
    if (dA.Magnitude() < kDegenerateLength || dB.Magnitude() < kDegenerateLength)
        return std::nullopt;
    const gp_Vec m = dA.Crossed(dB);
    const double mm = m.SquareMagnitude();
    if (mm <= kParallelCrossSquared)
        return std::nullopt;
    const gp_Vec w(a.start, b.start);
    // The parameter is not limited to 0 to 1, since a sharp corner lies beyond the wall's end. For
    // a from (0,0) to (10,0) and b from (20,5) to (20,15), m is 100 along Z and w crossed with dB
    // is 200, so t is 20000 / 10000 = 2 and the point is (20,0).
    const double t = w.Crossed(dB).Dot(m) / mm;
    return gp_Pnt(a.start.XYZ() + t * dA.XYZ());
}

ProfileDimensionPlan planProfileDimensions(const ProfileRecognition& recognition, const QStringList& wallFilter,
    const QSet<QString>& progressiveFaceIds, const gp_Pnt& positionOrigin, const gp_Pnt& tickOrigin)
{
    ProfileDimensionPlan plan;
    plan.normal = recognition.normal;
    plan.progressiveFaceIds = progressiveFaceIds;
    plan.positionOrigin = positionOrigin;
    plan.tickOrigin = tickOrigin;
    // The empty plan still carries its normal, origins and progressive faces, so addWallDimension
    // works on it.
    if (recognition.walls.empty())
        return plan;

    const QSet<QString> filter(wallFilter.begin(), wallFilter.end());
    const int normalAxis = dominantAxisCode(recognition.normal).code;
    // The two axes other than the normal's, in rising order: normal 1 gives 2 and 3, normal 2
    // gives 1 and 3, normal 3 gives 1 and 2.
    const int firstAxis = normalAxis == 1 ? 2 : 1;
    const int secondAxis = normalAxis == 3 ? 2 : 3;
    Planner planner(plan, recognition.walls, firstAxis, secondAxis);
    for (const ProfileWall& wall : recognition.walls) {
        // An empty filter means every wall. The planner still sees the full wall list, so corners
        // and neighbours outside the filter count.
        if (filter.isEmpty() || filter.contains(wall.faceId))
            planner.planWall(wall);
    }
    for (ProfileAxisTicks& entry : plan.axes) {
        // Ticks are added in wall order, so they are put in order of distance here; the stable
        // sort keeps wall order among equal distances.
        std::stable_sort(entry.ticks.begin(), entry.ticks.end(),
            [](const ProfileTick& x, const ProfileTick& y) { return x.distance < y.distance; });
    }
    return plan;
}

} // namespace velto
