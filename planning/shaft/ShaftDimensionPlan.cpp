/*
 * Turns the steps of a turned shaft into drawing dimensions, diameters across the axis and lengths
 * along it. Relief grooves are set aside with a message, the other steps are grouped by radius,
 * and one step per group is searched for a boundary circle to carry the diameter. Lengths are then
 * taken from the same steps, in axial order, between their widened bounds. Axial positions are dot
 * products measured from the world origin, so they are offset by the axis point's own coordinate
 * before they become points again.
 */
#include "planning/shaft/ShaftDimensionPlan.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "core/ReferenceIds.h"
#include "core/SubShapeId.h"
#include "planning/shaft/ShaftSteps.h"
#include "recognition/graph/FeatureGraph.h"
#include "recognition/steel/ProfileHelpers.h"

#include <Standard_Failure.hxx>
#include <gp_Lin.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <exception>
#include <optional>

namespace velto {

namespace {

constexpr double kSameRadius = 0.001;
constexpr double kCircleRadiusTolerance = 0.001;
constexpr double kCircleCentreOffAxis = 0.001;

double along(const gp_Dir& a, const gp_Pnt& p)
{
    return a.X() * p.X() + a.Y() * p.Y() + a.Z() * p.Z();
}

QString diameterText(double radius)
{
    // The 'g' format keeps six significant digits and drops trailing zeros: radius 12.5 reads 25,
    // radius 12.3456789 reads 24.6914.
    return QString::number(2.0 * radius, 'g');
}

// Steps sharing one radius. The radius stays that of the first member even when a step nearer an
// end replaces the chosen one, so the value later steps are compared with does not drift.
struct DiameterGroup {
    double radius = 0.0;
    const ShaftStep* step = nullptr;
    double endDistance = 0.0;
};

// The circle of the step's own radius, on the axis, nearest the reference
// coordinate; the first found wins ties.
const EdgeRecord* boundaryCircle(const PartIndex& part, const ShaftStep& step, const gp_Ax1& axis, double reference)
{
    const gp_Dir& a = axis.Direction();
    const gp_Lin axisLine(axis);
    const EdgeRecord* best = nullptr;
    double bestDistance = 0.0;
    for (const QString& id : step.faceIds) {
        const FaceRecord* face = faceByRef(part, id);
        if (face == nullptr)
            continue;
        for (int e : face->adjacentEdges) {
            const EdgeRecord* found = edgeByNumber(part, e);
            if (found == nullptr)
                continue;
            const EdgeRecord& edge = *found;
            if (!edge.isCircle || std::abs(edge.circleRadius - step.radius) > kCircleRadiusTolerance)
                continue;
            if (!parallelEitherSense(edge.circleAxis.Direction(), a, kRecognitionAngleTolerance))
                continue;
            // Equal radius and a parallel axis are not enough: a circle beside the shaft axis
            // would pass both tests, so its centre must lie on the axis too.
            if (axisLine.Distance(edge.circleCenter) > kCircleCentreOffAxis)
                continue;
            const double distance = std::abs(along(a, edge.circleCenter) - reference);
            if (best == nullptr || distance < bestDistance) {
                best = &edge;
                bestDistance = distance;
            }
        }
    }
    return best;
}

// Fills the plan in place. A part that is no shaft or has no steps leaves only a message, with
// both lists empty.
void plan(const PartIndex& part, const FeatureGraph& graph, ShaftDimensionPlan& out)
{
    if (graph.archetype != QLatin1String("turned-shaft") || !graph.hasAxis) {
        out.messages << QStringLiteral("part is not a recognized turned shaft");
        return;
    }
    const std::vector<ShaftStep> steps = findShaftSteps(part, graph);
    if (steps.empty()) {
        out.messages << QStringLiteral("no coaxial steps recognized");
        return;
    }

    const gp_Dir a = graph.axis.Direction();
    const gp_Pnt p0 = graph.axis.Location();
    const gp_Vec av(a);
    // Measured across the shaft in a world plane where possible, so the
    // diameters read upright in the usual views.
    const gp_Dir world = std::abs(a.Z()) > 0.9 ? gp_Dir(1.0, 0.0, 0.0) : gp_Dir(0.0, 0.0, 1.0);
    const gp_Vec worldVec(world);
    // Removing the axial part of the world direction leaves the direction square to the axis. The
    // 0.9 switch keeps that remainder well away from zero length, which gp_Dir would reject. An
    // axis along Z gives u = X and the normal Z x X = Y.
    const gp_Dir u(worldVec - av * worldVec.Dot(av));
    const gp_Vec uv(u);
    out.normal = a.Crossed(u);
    // Axial coordinate of the axis point, subtracted below to turn a step's coordinate into an
    // offset from p0.
    const double g0 = along(a, p0);

    // Pointers into `steps`, which is const and outlives both this list and the groups.
    std::vector<const ShaftStep*> working;
    for (const ShaftStep& s : steps) {
        if (s.isGroove) {
            out.messages << QStringLiteral("%1 (Ø%2) is a relief groove — dimension it with a groove callout")
                                .arg(s.featureId, diameterText(s.radius));
        } else {
            working.push_back(&s);
        }
    }
    const double shaftStart = steps.front().axialMin;
    const double shaftEnd = steps.back().axialMax;

    std::vector<DiameterGroup> groups;
    for (const ShaftStep* s : working) {
        // Gap from the step to the nearer shaft end: on a shaft from 0 to 100, a step from 20 to
        // 40 gives min(60, 20) = 20.
        const double endDistance = std::min(shaftEnd - s->axialMax, s->axialMin - shaftStart);
        DiameterGroup* match = nullptr;
        for (DiameterGroup& group : groups) {
            if (std::abs(group.radius - s->radius) <= kSameRadius) {
                match = &group;
                break;
            }
        }
        // The strict comparison keeps the earlier step when two are equally near an end.
        if (match == nullptr)
            groups.push_back(DiameterGroup { s->radius, s, endDistance });
        else if (endDistance < match->endDistance) {
            match->step = s;
            match->endDistance = endDistance;
        }
    }

    for (const DiameterGroup& group : groups) {
        const ShaftStep& w = *group.step;
        // The step from 20 to 40 on a shaft from 0 to 100 has 60 above and 20 below, so it counts
        // as lower: the circle is sought near 20 and the side points against the axis. A step in
        // the exact middle also counts as lower.
        const bool atLowerEnd = (shaftEnd - w.axialMax) >= (w.axialMin - shaftStart);
        const double reference = atLowerEnd ? w.axialMin : w.axialMax;
        const EdgeRecord* circle = boundaryCircle(part, w, graph.axis, reference);
        if (circle == nullptr) {
            out.messages
                << QStringLiteral("%1: no boundary circle of Ø%2 found").arg(w.featureId, diameterText(w.radius));
            continue;
        }
        ShaftDimensionEntry entry;
        entry.id = QStringLiteral("dia-%1").arg(w.featureId);
        entry.featureId = w.featureId;
        entry.firstRefId = scopedSubShapeId(part, SubShapeKind::Edge, circle->index);
        entry.secondRefId = entry.firstRefId;
        // Both ends lie on the diameter through the circle's centre along u, and use the step's
        // radius so that their distance agrees with the value.
        entry.firstPoint = circle->circleCenter.Translated(-uv * w.radius);
        entry.secondPoint = circle->circleCenter.Translated(uv * w.radius);
        entry.direction = u;
        entry.axis = globalAxisIndex(entry.direction);
        entry.value = 2.0 * w.radius;
        entry.isDiameter = true;
        entry.side = atLowerEnd ? a.Reversed() : a;
        entry.hasSide = true;
        out.diameters.push_back(std::move(entry));
    }

    // Grooves are never the first or last step, so the one left out here is the shaft's last step.
    // A shaft with a single step gets no length.
    for (std::size_t i = 0; i + 1 < working.size(); ++i) {
        const ShaftStep& s = *working[i];
        ShaftDimensionEntry entry;
        entry.id = QStringLiteral("len-%1").arg(s.featureId);
        entry.featureId = s.featureId;
        if (!s.faceIds.isEmpty())
            entry.firstRefId = partScopedId(part, s.faceIds.front());
        entry.secondRefId = entry.firstRefId;
        // With the axis point at coordinate 10 and a lower bound of 30, the point lies 20 along
        // the axis from p0, then one radius out along u.
        entry.firstPoint = p0.Translated(av * (s.lowerBound - g0) + uv * s.radius);
        entry.secondPoint = p0.Translated(av * (s.upperBound - g0) + uv * s.radius);
        entry.direction = a;
        entry.axis = globalAxisIndex(entry.direction);
        entry.value = s.upperBound - s.lowerBound;
        entry.isDiameter = false;
        entry.side = u;
        entry.hasSide = true;
        out.lengths.push_back(std::move(entry));
    }
}

} // namespace

// A failure part way through clears both lists, so the caller gets no half-made plan. Messages
// gathered before it are kept, with the failure added last.
ShaftDimensionPlan planShaftDimensions(const PartIndex& part, const FeatureGraph& graph)
{
    ShaftDimensionPlan out;
    try {
        plan(part, graph, out);
    } catch (const Standard_Failure& failure) {
        out.diameters.clear();
        out.lengths.clear();
        out.messages
            << QStringLiteral("shaft dimension plan failed: %1").arg(QString::fromUtf8(failure.GetMessageString()));
    } catch (const std::exception& failure) {
        out.diameters.clear();
        out.lengths.clear();
        out.messages << QStringLiteral("shaft dimension plan failed: %1").arg(QString::fromUtf8(failure.what()));
    }
    return out;
}

} // namespace velto
