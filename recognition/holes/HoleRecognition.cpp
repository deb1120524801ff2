/*
 * Turns the cylindrical and conical faces of a part into measured, classified holes.
 * sampleHoleAxis reduces each inward-facing wall to a step along its own axis; recognizeHoles
 * collects steps with a common axis and rewrites them along the axis of the first. appendHoles
 * then merges split faces, drops partial turns and cuts the remaining steps into runs without
 * axial gaps, and buildHoleRecord converts each run into one record. EndTopology, a view of the
 * part index, lets that last stage tell closed ends from open ones. Patterns come last because
 * they store indices into the finished list of holes.
 */
#include "recognition/holes/HoleRecognition.h"

#include "core/AnalyticFit.h"
#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "recognition/holes/HolePatterns.h"

#include <BRepAdaptor_Surface.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace velto {

namespace {

constexpr std::int32_t kCylinder = 0;
constexpr std::int32_t kCone = 1;

// Compared with the squared length of du x dv, which vanishes where the surface is singular, as at
// the tip of a cone.
constexpr double kSingularNormalSquared = 1e-14;
constexpr double kOnAxis = 0.01; // a point this close to the axis tells nothing about the side of the material
constexpr double kCoaxialDistance = 0.01;
const double kCoaxialCosine = std::cos(0.001);
constexpr double kFlatLength = kCoincidentPointTolerance; // an axial length this short has no slope
// Change of radius per unit of axial length, not an angle.
constexpr double kSlopeMatch = 1e-4;
constexpr double kMergeOverlap = 0.001;
constexpr double kMergeRadius = 0.001;
constexpr double kFullTurnShortfall = 0.02; // rad
constexpr double kRunGap = 0.01;
constexpr double kPointRadius = 0.01; // a cone end this narrow is a tip
constexpr double kEndPosition = 0.01;
constexpr double kEndRadius = 0.05;
constexpr double kSameRadius = 0.001;
constexpr double kCountersinkFit = 0.05;

// Returns 0 for a flat step, which avoids dividing by a length near zero.
double slopeOf(double startRadius, double endRadius, double length)
{
    return length <= kFlatLength ? 0.0 : (endRadius - startRadius) / length;
}

double slopeOf(const AxialStep& step)
{
    return slopeOf(step.startRadius, step.endRadius, step.axialEnd - step.axialStart);
}

// Extends the slope beyond the ends of the step as well; mergeable relies on this when two steps
// are separated by a tiny gap.
double radiusAt(const AxialStep& step, double position)
{
    return step.startRadius + slopeOf(step) * (position - step.axialStart);
}

// Signed distance along the axis: direction has unit length, so the dot product is a length,
// negative behind location.
double axialPosition(const gp_Pnt& point, const gp_Pnt& location, const gp_Dir& direction)
{
    return gp_Vec(location, point).Dot(gp_Vec(direction));
}

double distanceToAxis(const gp_Pnt& point, const gp_Pnt& location, const gp_Dir& direction)
{
    return gp_Lin(location, direction).Distance(point);
}

// Steps at equal starts are ordered by the rest of their geometry, then by
// face number, so one file always gives one order.
bool stepBefore(const AxialStep& a, const AxialStep& b)
{
    if (a.axialStart != b.axialStart)
        return a.axialStart < b.axialStart;
    if (a.axialEnd != b.axialEnd)
        return a.axialEnd < b.axialEnd;
    if (a.startRadius != b.startRadius)
        return a.startRadius < b.startRadius;
    if (a.endRadius != b.endRadius)
        return a.endRadius < b.endRadius;
    if (a.kind != b.kind)
        return a.kind < b.kind;
    const std::int32_t faceA = a.faces.empty() ? 0 : a.faces.front();
    const std::int32_t faceB = b.faces.empty() ? 0 : b.faces.front();
    return faceA < faceB;
}

// The step expressed along the first step of its group.
void reexpress(AxialStep& step, const gp_Pnt& location, const gp_Dir& direction)
{
    // Both ends are turned into points and measured again on the new axis. If that axis runs the
    // other way the ends swap together with their radii: 0 to 10 with radii 5 to 3 becomes -10 to
    // 0 with radii 3 to 5. The old location and direction are needed for this, so they are
    // replaced last.
    const gp_Vec along(step.direction);
    const double t1 = axialPosition(step.location.Translated(step.axialStart * along), location, direction);
    const double t2 = axialPosition(step.location.Translated(step.axialEnd * along), location, direction);
    const double r1 = step.startRadius;
    const double r2 = step.endRadius;
    if (t1 <= t2) {
        step.axialStart = t1;
        step.startRadius = r1;
        step.axialEnd = t2;
        step.endRadius = r2;
    } else {
        step.axialStart = t2;
        step.startRadius = r2;
        step.axialEnd = t1;
        step.endRadius = r1;
    }
    step.location = location;
    step.direction = direction;
}

// Both steps must already be expressed along the same axis, otherwise their positions and slopes
// cannot be compared.
bool mergeable(const AxialStep& m, const AxialStep& s)
{
    if (m.kind != s.kind)
        return false;
    if (std::abs(slopeOf(m) - slopeOf(s)) > kSlopeMatch)
        return false;
    if (s.axialStart > m.axialEnd + kMergeOverlap || m.axialStart - kMergeOverlap > s.axialEnd)
        return false;
    // The middle of the overlap, or of the small gap if the steps only just touch. For 0 to 10 and
    // 10 to 20 it is 10; equal slope and equal radius there mean both lie on the same cylinder or
    // cone.
    const double mid = 0.5 * (std::max(m.axialStart, s.axialStart) + std::min(m.axialEnd, s.axialEnd));
    return std::abs(radiusAt(m, mid) - radiusAt(s, mid)) <= kMergeRadius;
}

void merge(AxialStep& m, const AxialStep& s)
{
    if (s.axialStart < m.axialStart) {
        m.axialStart = s.axialStart;
        m.startRadius = s.startRadius;
    }
    if (s.axialEnd > m.axialEnd) {
        m.axialEnd = s.axialEnd;
        m.endRadius = s.endRadius;
    }
    // Two half cylinders add up to a full turn. Full cylinders split along the axis add up to more
    // than one, so the sum is only useful against a lower limit.
    m.angularSpan += s.angularSpan;
    m.faces.insert(m.faces.end(), s.faces.begin(), s.faces.end());
}

// The part's topology as the closed-end test reads it: the part index has
// already classified every face and edge, fitted circles included.
class EndTopology {
public:
    explicit EndTopology(const PartIndex& part)
        : m_part(part)
    {
    }

    // Face and edge numbers start at 1, so number n is stored at n - 1. A number outside the index
    // gives null, which callers have to check.
    const FaceRecord* face(std::int32_t number) const
    {
        return number >= 1 && static_cast<std::size_t>(number) <= m_part.faces.size()
            ? &m_part.faces[static_cast<std::size_t>(number - 1)]
            : nullptr;
    }

    const EdgeRecord* edge(int number) const
    {
        return number >= 1 && static_cast<std::size_t>(number) <= m_part.edges.size()
            ? &m_part.edges[static_cast<std::size_t>(number - 1)]
            : nullptr;
    }

    // A planar face bounded only by circles about the axis no larger than
    // the hole's end: the bottom of a blind hole.
    bool isFlatBottom(std::int32_t number, const gp_Pnt& location, const gp_Dir& direction, double endRadius) const
    {
        const FaceRecord* bottom = face(number);
        if (!bottom || bottom->surfaceKind != SurfaceKind::Plane || bottom->adjacentEdges.empty())
            return false;
        // One unsuitable edge rules the face out. For a hole of radius 5, a disc bounded by a
        // circle of radius 5 passes, while a shoulder whose outer circle has radius 8 or a plate
        // with straight edges does not.
        for (const int e : bottom->adjacentEdges) {
            const EdgeRecord* c = edge(e);
            if (!c || !c->isCircle || distanceToAxis(c->circleCenter, location, direction) > kEndPosition
                || c->circleRadius > endRadius + kEndRadius)
                return false;
        }
        return true;
    }

private:
    const PartIndex& m_part;
};

// Looks for a floor by walking from the wall faces to their circular edges at this end, and from
// there to the neighbouring faces. An end without such a floor counts as open, unless it is the
// tip of a cone.
bool endClosed(
    const AxialStep& step, bool atStart, const std::unordered_set<std::int32_t>& holeFaces, const EndTopology& topology)
{
    const double position = atStart ? step.axialStart : step.axialEnd;
    const double radius = atStart ? step.startRadius : step.endRadius;
    if (step.kind == kCone && radius < kPointRadius)
        return true;
    for (const std::int32_t number : step.faces) {
        const FaceRecord* face = topology.face(number);
        if (!face)
            continue;
        for (const int e : face->adjacentEdges) {
            const EdgeRecord* c = topology.edge(e);
            // The edge must match the end in axis, axial position and radius; this keeps out the
            // circle at the other end of the same face and the rims of side openings.
            if (!c || !c->isCircle || distanceToAxis(c->circleCenter, step.location, step.direction) > kEndPosition
                || std::abs(axialPosition(c->circleCenter, step.location, step.direction) - position) > kEndPosition
                || std::abs(c->circleRadius - radius) > kEndRadius)
                continue;
            for (const int other : c->adjacentFaces) {
                if (!holeFaces.count(other) && topology.isFlatBottom(other, step.location, step.direction, radius))
                    return true;
            }
        }
    }
    return false;
}

// Expects a run that is not empty, sorted by axial start and expressed along one axis. Every depth
// and radius is then restated from the entry end, and the kind is read from the resulting sequence
// of segments.
HoleRecord buildHoleRecord(const std::vector<AxialStep>& run, const EndTopology& topology)
{
    HoleRecord hole;
    const AxialStep& first = run.front();
    const AxialStep& last = run.back();

    std::unordered_set<std::int32_t> holeFaces;
    for (const AxialStep& step : run)
        holeFaces.insert(step.faces.begin(), step.faces.end());
    const bool startClosed = endClosed(first, true, holeFaces, topology);
    const bool farClosed = endClosed(last, false, holeFaces, topology);

    hole.through = !startClosed && !farClosed;
    bool enterAtStart = true;
    // A through hole is entered at its wider end, so a counterbore comes first. Radii within 0.001
    // of each other count as equal and keep the start.
    if (hole.through)
        enterAtStart = first.startRadius >= last.endRadius - kSameRadius;
    else
        enterAtStart = !(startClosed && !farClosed);

    const double entry = enterAtStart ? first.axialStart : last.axialEnd;
    hole.entryPoint = first.location.Translated(entry * gp_Vec(first.direction));
    hole.direction = enterAtStart ? first.direction : first.direction.Reversed();

    hole.segments.reserve(run.size());
    const auto addSegment = [&](const AxialStep& step) {
        HoleSegment segment;
        segment.kind = step.kind;
        if (enterAtStart) {
            segment.startDepth = step.axialStart - entry;
            segment.endDepth = step.axialEnd - entry;
            segment.startRadius = step.startRadius;
            segment.endRadius = step.endRadius;
        } else {
            // Seen from the far end, positions turn into depths and the two radii swap. With the
            // entry at 30, a step from 25 to 30 covers depths 0 to 5.
            segment.startDepth = entry - step.axialEnd;
            segment.endDepth = entry - step.axialStart;
            segment.startRadius = step.endRadius;
            segment.endRadius = step.startRadius;
        }
        if (step.kind == kCone) {
            const double length = segment.endDepth - segment.startDepth;
            if (length > kFlatLength) {
                // The angle is included, twice that of the wall to the axis: a radius falling from
                // 10 to 5 over a length of 5 has slope 1 and gives 90 degrees.
                const double slope = (segment.endRadius - segment.startRadius) / length;
                segment.coneAngleDeg = 2.0 * std::atan(std::abs(slope)) * 180.0 / M_PI;
            }
        }
        segment.faces = step.faces;
        hole.faces.insert(hole.faces.end(), step.faces.begin(), step.faces.end());
        hole.segments.push_back(std::move(segment));
    };
    if (enterAtStart) {
        for (const AxialStep& step : run)
            addSegment(step);
    } else {
        // Walks backwards so that the segments are stored from the entry inwards, as the
        // classification below expects.
        for (auto it = run.rbegin(); it != run.rend(); ++it)
            addSegment(*it);
    }
    std::sort(hole.faces.begin(), hole.faces.end());
    hole.faces.erase(std::unique(hole.faces.begin(), hole.faces.end()), hole.faces.end());

    // n counts the segments that decide kind and depth. A tip lowers n but stays in the list, so a
    // drilled counterbore is still classified by two segments. A lone pointed cone is no drill
    // point, which keeps n at 1 or more.
    std::size_t n = hole.segments.size();
    if (n >= 2 && hole.segments.back().kind == kCone && hole.segments.back().endRadius < kPointRadius) {
        hole.drillPoint = true;
        --n;
    }
    hole.depth = hole.segments[n - 1].endDepth;

    const HoleSegment& s1 = hole.segments[0];
    if (n == 1 && s1.kind == kCylinder) {
        hole.kind = HoleKind::Plain;
        hole.diameter = 2.0 * s1.startRadius;
        hole.threadSuggestion = tapDrillThread(hole.diameter);
        return hole;
    }
    if (n == 1) {
        hole.kind = HoleKind::Tapered;
        // The narrower end gives the main diameter of a taper.
        hole.diameter = 2.0 * std::min(s1.startRadius, s1.endRadius);
        return hole;
    }
    const bool narrowingCone = s1.kind == kCone && s1.startRadius > s1.endRadius;
    if (n == 2 && hole.segments[1].kind == kCylinder) {
        const HoleSegment& s2 = hole.segments[1];
        // Radii 8 then 5 give a counterbore of diameter 16 over a main diameter of 10.
        if (s1.kind == kCylinder && s1.startRadius > s2.startRadius + kSameRadius) {
            hole.kind = HoleKind::Counterbored;
            hole.diameter = 2.0 * s2.startRadius;
            hole.counterboreDiameter = 2.0 * s1.startRadius;
            hole.counterboreDepth = s1.endDepth - s1.startDepth;
            return hole;
        }
        // The cone has to run into the cylinder without a noticeable ledge; otherwise the hole
        // falls through to the multi-step case.
        if (narrowingCone && std::abs(s1.endRadius - s2.startRadius) < kCountersinkFit) {
            hole.kind = HoleKind::Countersunk;
            hole.diameter = 2.0 * s2.startRadius;
            hole.countersinkDiameter = 2.0 * s1.startRadius;
            hole.countersinkAngleDeg = s1.coneAngleDeg;
            return hole;
        }
    }
    hole.kind = HoleKind::MultiStep;
    double smallest = std::numeric_limits<double>::max();
    // The narrowest radius anywhere except in the tip sets the main diameter. Cylinders of radii
    // 8, 5 and 3 give diameter 6, and the first is still reported as a counterbore of 16.
    for (std::size_t i = 0; i < n; ++i)
        smallest = std::min({ smallest, hole.segments[i].startRadius, hole.segments[i].endRadius });
    hole.diameter = 2.0 * std::max(0.0, smallest);
    if (narrowingCone) {
        hole.countersinkDiameter = 2.0 * s1.startRadius;
        hole.countersinkAngleDeg = s1.coneAngleDeg;
    } else if (s1.kind == kCylinder && 2.0 * s1.startRadius > hole.diameter + kSameRadius) {
        hole.counterboreDiameter = 2.0 * s1.startRadius;
        hole.counterboreDepth = s1.endDepth - s1.startDepth;
    }
    return hole;
}

// The axis is that of the first face found, and all steps are measured along it.
struct CoaxialGroup {
    gp_Pnt location;
    gp_Dir direction;
    std::vector<AxialStep> steps;
};

// The holes of one coaxial group, appended in axial order.
void appendHoles(std::vector<AxialStep> steps, const EndTopology& topology, std::vector<HoleRecord>& holes)
{
    // Sorting first makes the outcome of merging independent of the order in which the faces were
    // listed.
    std::stable_sort(steps.begin(), steps.end(), stepBefore);

    // Faces split along the axis or around it come back together.
    std::vector<AxialStep> merged;
    for (AxialStep& step : steps) {
        auto target
            = std::find_if(merged.begin(), merged.end(), [&step](const AxialStep& m) { return mergeable(m, step); });
        if (target == merged.end())
            merged.push_back(std::move(step));
        else
            merge(*target, step);
    }

    // Partial turns (slot ends, concave blends, open channels) are no hole.
    std::vector<AxialStep> kept;
    for (AxialStep& step : merged) {
        if (step.angularSpan >= 2.0 * M_PI - kFullTurnShortfall) {
            std::sort(step.faces.begin(), step.faces.end());
            kept.push_back(std::move(step));
        }
    }
    // Merging has changed ends and face lists, which stepBefore compares, so the order is
    // established again before steps are chained.
    std::stable_sort(kept.begin(), kept.end(), stepBefore);

    std::vector<AxialStep> run;
    double runEnd = 0.0;
    for (AxialStep& step : kept) {
        // A gap along the axis starts a new hole. Steps at 0 to 10, 10 to 25 and 60 to 80 give two
        // holes, as when one axis passes through two separate walls.
        if (!run.empty() && step.axialStart > runEnd + kRunGap) {
            holes.push_back(buildHoleRecord(run, topology));
            run.clear();
        }
        // The farthest end so far is kept, so a short step inside a longer one does not cause a
        // false gap after it.
        runEnd = run.empty() ? step.axialEnd : std::max(runEnd, step.axialEnd);
        run.push_back(std::move(step));
    }
    if (!run.empty())
        holes.push_back(buildHoleRecord(run, topology));
}

} // namespace

std::optional<AxialStep> sampleHoleAxis(const FaceRecord& record)
{
    if (record.surfaceKind != SurfaceKind::Cylinder && record.surfaceKind != SurfaceKind::Cone)
        return std::nullopt;
    const TopoDS_Face& face = record.face;
    // The second argument limits the surface to the parameter range of the face, so the bounds
    // read below belong to the face and not to the unbounded surface.
    const BRepAdaptor_Surface surface(face, Standard_True);
    const GeomAbs_SurfaceType type = surface.GetType();
    // A cylinder stored as a free-form surface has no cylinder parameters:
    // its angle and axial range are read from samples.
    const bool stored = type == GeomAbs_Cylinder || type == GeomAbs_Cone;

    // The v values of a stored surface count from its own frame, so that frame is used; a
    // free-form face has only the fitted axis of the record.
    const gp_Ax3 frame = type == GeomAbs_Cylinder ? surface.Cylinder().Position()
        : type == GeomAbs_Cone                    ? surface.Cone().Position()
                                                  : gp_Ax3(record.axisOrigin, record.axisDirection);
    const gp_Pnt location = frame.Location();
    const gp_Dir direction = frame.Direction();
    const double umin = surface.FirstUParameter();
    const double umax = surface.LastUParameter();
    const double vmin = surface.FirstVParameter();
    const double vmax = surface.LastVParameter();
    if (!std::isfinite(umin) || !std::isfinite(umax) || !std::isfinite(vmin) || !std::isfinite(vmax))
        return std::nullopt;

    const double u = 0.5 * (umin + umax);
    bool sampled = false;
    // The first usable sample decides. The others serve when the middle falls on a singular point
    // or on the axis, where the normal says nothing about the side of the material.
    for (const double f : { 0.5, 0.25, 0.75 }) {
        gp_Pnt point;
        gp_Vec du;
        gp_Vec dv;
        surface.D1(u, vmin + f * (vmax - vmin), point, du, dv);
        gp_Vec normal = du.Crossed(dv);
        if (normal.SquareMagnitude() < kSingularNormalSquared || distanceToAxis(point, location, direction) < kOnAxis)
            continue;
        // du x dv follows the surface alone; on a reversed face it points into the material and
        // has to be flipped to point out of it.
        if (face.Orientation() == TopAbs_REVERSED)
            normal.Reverse();
        const gp_Pnt foot = location.Translated(axialPosition(point, location, direction) * gp_Vec(direction));
        // A hole wall faces its axis; a boss or shaft faces away from it.
        if (normal.Dot(gp_Vec(point, foot)) <= 0.0)
            return std::nullopt;
        sampled = true;
        break;
    }
    if (!sampled)
        return std::nullopt;

    AxialStep step;
    step.location = location;
    step.direction = direction;
    double t1 = vmin;
    double t2 = vmax;
    double r1 = 0.0;
    double r2 = 0.0;
    // On a stored cylinder or cone u is the angle of revolution, so its range is the turn covered.
    // For a free-form face it is an arbitrary parameter and is replaced below.
    step.angularSpan = umax - umin;
    if (!stored) {
        const std::optional<CylinderSpan> span = cylinderSpan(face, frame);
        if (!span)
            return std::nullopt;
        step.kind = kCylinder;
        t1 = span->axialMin;
        t2 = span->axialMax;
        r1 = r2 = record.radius;
        step.angularSpan = span->angle;
    } else if (type == GeomAbs_Cylinder) {
        step.kind = kCylinder;
        r1 = r2 = surface.Cylinder().Radius();
    } else {
        step.kind = kCone;
        const gp_Cone cone = surface.Cone();
        const double alpha = cone.SemiAngle();
        // On a cone v runs along the slant, so its axial part is v cos(alpha) and the radius
        // changes by v sin(alpha). With reference radius 5 and 45 degrees, v = 4.243 lies 3 along
        // the axis at radius 8. Past the apex the signed radius is negative, hence the absolute
        // value.
        t1 = vmin * std::cos(alpha);
        t2 = vmax * std::cos(alpha);
        r1 = std::abs(cone.RefRadius() + vmin * std::sin(alpha));
        r2 = std::abs(cone.RefRadius() + vmax * std::sin(alpha));
    }
    // Establishes axialStart <= axialEnd, with each radius kept at its own end; the merging and
    // chaining later depend on it.
    if (t1 <= t2) {
        step.axialStart = t1;
        step.startRadius = r1;
        step.axialEnd = t2;
        step.endRadius = r2;
    } else {
        step.axialStart = t2;
        step.startRadius = r2;
        step.axialEnd = t1;
        step.endRadius = r1;
    }
    step.faces.push_back(record.index);
    return step;
}

RecognizedHoles recognizeHoles(const PartIndex& part)
{
    RecognizedHoles result;
    std::vector<CoaxialGroup> groups;
    for (const FaceRecord& face : part.faces) {
        std::optional<AxialStep> step = sampleHoleAxis(face);
        if (!step)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&step](const CoaxialGroup& g) {
            // Axes are compared with the one that founded the group, in either sense, so
            // deviations do not build up from face to face.
            return std::abs(step->direction.Dot(g.direction)) >= kCoaxialCosine
                && distanceToAxis(step->location, g.location, g.direction) < kCoaxialDistance;
        });
        if (group == groups.end()) {
            groups.push_back(CoaxialGroup { step->location, step->direction, {} });
            // push_back may have moved the groups in memory, so the iterator is taken anew.
            group = std::prev(groups.end());
        } else {
            // The founding step needs no conversion, since its own axis is the group's.
            reexpress(*step, group->location, group->direction);
        }
        group->steps.push_back(std::move(*step));
    }

    if (groups.empty())
        return result;
    const EndTopology topology(part);
    for (CoaxialGroup& group : groups)
        appendHoles(std::move(group.steps), topology, result.holes);
    result.patterns = groupHolePatterns(result.holes);
    return result;
}

RecognizedHoles recognizeHoles(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return {};
    // The index lives only during this call; the result holds face numbers and values, not
    // references into it.
    ModelIndex model;
    model.addPart(QString(), QString(), shape);
    return recognizeHoles(model.parts.front());
}

} // namespace velto
