/*
 * Resolves one intent by finding its feature by id, bundling the inputs in a RecipeRun and
 * branching on the feature kind and then the intent kind. Each recipe selects geometry, measures
 * it, has the view accepted and only then stamps the record, because stamping also reports the
 * intent key in the outcome. A failed step sets the outcome's error and returns an empty list, so
 * records gathered earlier in that call are dropped. Recipes share the part's view set and can ask
 * it for a view along a new direction, so a call can change the set as well as return records.
 */
#include "planning/plans/PlanRecipes.h"

#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DisplayText.h"
#include "core/GeometryTolerances.h"
#include "core/LengthMeasurements.h"
#include "core/PartExtremes.h"
#include "core/PartIndex.h"
#include "core/RadiusAngleMeasurements.h"
#include "core/ReferenceIds.h"
#include "core/SubShapeId.h"
#include "drawing/DimensionPlane.h"
#include "drawing/arrangement/DimensionArrangement.h"
#include "planning/DatumManager.h"
#include "planning/holes/HoleDimensionAxes.h"
#include "planning/plans/DimensionPlan.h"
#include "planning/plans/PlanViewChoice.h"

#include <gp_Lin.hxx>

#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace velto {

namespace {

// Everything a recipe works with besides the feature.
struct RecipeRun {
    // The members are references or borrowed pointers, so a run must not outlive the call that
    // built it.
    const DimensionIntent& intent;
    const Feature& feature;
    PlanPartData& data;
    const ModelIndex& model;
    const DimensionService& service;
    const gp_Dir& viewDirection;
    // Null when records are to carry no coordinate system; stamp then leaves the owner part,
    // system and datum of the record alone.
    const CoordinateSystemRecord* system;
    const QString& datumId;
    const DatumManager* datums;
    // Being a reference, the outcome can be written through a const RecipeRun, which is how fail
    // and stamp report.
    PlanIntentResult& outcome;

    const PartIndex& part() const { return *data.part; }
    // The prefix of every intent key made for this feature; recipes append a suffix such as
    // "/size" or "/length".
    QString keyBase() const { return scopedFeatureKey(model, part(), feature.id); }
};

// The global axis (1 X, 2 Y, 3 Z) the direction runs along in either sense,
// or 0.
int globalAxisOf(const gp_Dir& direction)
{
    return worldAxisAlong(direction, kRecognitionAngleTolerance);
}

// Codes other than 1 and 2 give 'z', so the caller has to check the range 1 to 3 first, as
// holeGroupPosition does.
QChar axisLetter(int axis)
{
    return axis == 1 ? QLatin1Char('x') : axis == 2 ? QLatin1Char('y') : QLatin1Char('z');
}

// An axis code outside 1 to 3, such as the 0 of globalAxisOf, selects the aligned distance instead
// of an axis offset.
DistanceAxis distanceAxisOf(int axis)
{
    switch (axis) {
    case 1:
        return DistanceAxis::X;
    case 2:
        return DistanceAxis::Y;
    case 3:
        return DistanceAxis::Z;
    default:
        return DistanceAxis::Aligned;
    }
}

// When no plane can be resolved, the record keeps whatever plane and flag it came with; this is
// not treated as a failure.
void setResolvedPlane(DimensionRecord& record, const ModelIndex& model)
{
    gp_Ax3 plane;
    if (resolveDimensionPlane(record, model, plane)) {
        record.placement.plane = gp_Pln(plane);
        record.placement.hasPlane = true;
    }
}

// Gives the record its identity and origin. Call it after the view is accepted, since it also
// lists the key as produced, and before any tag that should differ from the run's own, since it
// overwrites the system and datum ids.
void stamp(DimensionRecord& record, const QString& key, const RecipeRun& run)
{
    record.intentKey = key;
    record.featureId = run.feature.id;
    record.rationale = run.intent.rationale;
    record.source = QStringLiteral("llm");
    if (run.system) {
        record.ownerPartId = run.part().id;
        record.coordinateSystemId = run.system->id;
        record.datumId = run.datumId;
    }
    run.outcome.intentKeys << key;
}

// The edge number of "E<n>" when it names an edge of the part, else 0.
int edgeNumber(const QString& localId, const PartIndex& part)
{
    // "E12" gives 12 when the part has at least 12 edges; "E0", "E12x" and "F12" give 0. The
    // number starts at 1, so callers subtract one to index the edges.
    if (!localId.startsWith(QLatin1Char('E')))
        return 0;
    bool ok = false;
    const int n = localId.mid(1).toInt(&ok);
    return ok && n >= 1 && n <= static_cast<int>(part.edges.size()) ? n : 0;
}

// Replaces the error but appends to the candidates already there. The result is false in every
// case, and recipes follow a call with an empty list.
bool fail(const RecipeRun& run, const QString& error, const QStringList& candidates = {})
{
    run.outcome.error = error;
    run.outcome.candidates << candidates;
    return false;
}

// The measured record; false once the measurement's error is reported.
bool takeMeasured(MeasurementResult measured, const RecipeRun& run, DimensionRecord& record)
{
    if (!measured.ok) {
        fail(run, measured.error);
        return false;
    }
    record = std::move(measured.record);
    return true;
}

// The hole count, prefix, thread and callout texts of a hole callout, kept
// as the record's own style.
void applyCalloutStyle(DimensionRecord& record, const HoleCallout& callout, const DimensionStyle& current)
{
    // A single plain hole needs no style of its own, so its record is left untouched.
    if (callout.prefix.isEmpty() && callout.suffix.isEmpty() && callout.valueOverride.isEmpty() && callout.count < 2)
        return;
    // Starting from the current style keeps its other settings; only the name, the texts and the
    // quantity are replaced.
    record.style = current;
    record.style.name = QStringLiteral("Custom");
    record.style.prefix = callout.prefix;
    record.style.suffix = callout.suffix;
    record.style.valueOverride = callout.valueOverride;
    // Counts of 0 and 1 both become quantity 1, and a count of 4 stays 4.
    record.style.quantity = callout.count < 2 ? 1 : callout.count;
    // The style name and precision are also held directly on the record, so they are copied to
    // agree with the style just built.
    record.styleName = record.style.name;
    record.precision = record.style.precision;
    record.styleOverride = true;
}

// Produces one record for the whole group, from the first callout whose edge belongs to the
// feature and exists in the part. Later callouts of the same feature are not looked at.
std::vector<DimensionRecord> holeGroupSize(const RecipeRun& run)
{
    const PartIndex& part = run.part();
    const std::set<QString> edgeSet(run.feature.edges.begin(), run.feature.edges.end());
    for (const HoleCallout& callout : run.data.holeDimensioning.callouts) {
        const QString local = localFeatureId(callout.edgeId);
        // The feature lists its edges by local id, so the callout's part-scoped id is reduced
        // before the comparison. A foreign or unreadable edge gives 0 and the search goes on.
        const int n = edgeSet.count(local) ? edgeNumber(local, part) : 0;
        if (n == 0)
            continue;
        MeasurementResult measured = measureDiameter(part.edges[static_cast<std::size_t>(n - 1)].edge, callout.edgeId);
        DimensionRecord record;
        if (!takeMeasured(std::move(measured), run, record))
            return {};
        // The callout's diameter takes the place of the value measured on the edge.
        record.modelValue = callout.diameter;
        setResolvedPlane(record, run.model);
        applyCalloutStyle(record, callout, run.service.currentStyle());

        DimensionViewConstraint constraint;
        // A diameter is tied to the hole axis rather than to a measured direction, so the view
        // test has to use the plane normal.
        constraint.hasPlaneNormal = true;
        constraint.planeNormal = callout.direction;
        DrawingViewSet& views = run.data.views();
        // A view along the hole is requested only when the intent names none; otherwise the set
        // could gain a view that this record does not use.
        const QString automatic = run.intent.view.isEmpty()
            ? views.ensureViewForDirection(callout.direction, callout.edgeId)->id
            : QString();
        if (!applyDimensionView(record, constraint, automatic, run.intent, views, run.model, part.id, run.outcome))
            return {};
        stamp(record, run.keyBase() + QStringLiteral("/size"), run);
        // The arrangement works on a list, so the single record is wrapped in one, after its style
        // and view are settled.
        std::vector<DimensionRecord> records { std::move(record) };
        arrangeDrawingDimensions(records, views, run.service.currentStyle(), QString());
        return records;
    }
    // Reached when no callout matched; the feature's own edges are offered as candidates.
    fail(run, QStringLiteral("hole group has no usable circular edge to dimension"), run.feature.edges);
    return {};
}

// Makes one record for each planned offset of the feature's holes, so a hole located in two
// directions gives two. A single failed measurement or refused view ends the whole intent without
// records.
std::vector<DimensionRecord> holeGroupPosition(const RecipeRun& run)
{
    const PartIndex& part = run.part();
    const std::set<QString> edgeSet(run.feature.edges.begin(), run.feature.edges.end());
    // Only the first letter counts, in lower case: "X" and "x-axis" both select x. An empty axis
    // keeps every direction.
    const QString filter = run.intent.axis.left(1).toLower();
    const DatumVertexTable table = minimumVertices(run.model);
    // Holds a copy of the first assembly system found. It must live as long as the loop below,
    // which points into it.
    std::optional<CoordinateSystemRecord> assemblySystem;
    if (run.datums) {
        for (const CoordinateSystemRecord& system : run.datums->coordinateSystems()) {
            if (system.type == CoordinateSystemType::Assembly) {
                assemblySystem = system;
                break;
            }
        }
    }

    std::vector<DimensionRecord> records;
    for (const HolePositionDimension& entry : run.data.holeDimensioning.positionDimensions) {
        if (!edgeSet.count(localFeatureId(entry.holeEdgeId)))
            continue;
        // A custom axis brings its own letter; codes 1 to 3 give x, y or z and other codes give
        // "a". The letter serves both the filter and the intent key, so two directions of one hole
        // stay apart.
        const QString letter = entry.hasCustomAxis ? QString(entry.customAxisLetter)
            : entry.axis >= 1 && entry.axis <= 3   ? QString(axisLetter(entry.axis))
                                                   : QStringLiteral("a");
        if (!filter.isEmpty() && filter != letter)
            continue;

        // The manager is asked about the hole only for a non-custom axis and when the intent names
        // no coordinate system; in the other cases Common stands.
        HoleDatumRegime regime = HoleDatumRegime::Common;
        if (!entry.hasCustomAxis && run.datums && run.intent.cs.isEmpty())
            regime = run.datums->holeDatumRegime(entry.holeEdgeId);
        // The planned datum is the starting value. It stays for custom axes and for runs without a
        // datum manager, and is replaced below for the rest.
        HoleDatum datum { entry.datumPoint, entry.datumVertexId };
        const CoordinateSystemRecord* system = run.system;
        if (!entry.hasCustomAxis && run.datums) {
            datum = holeDatumVertex(entry, regime == HoleDatumRegime::Local, table);
            if (regime == HoleDatumRegime::Common && assemblySystem)
                system = &*assemblySystem;
        }

        // The hole centre moved along its axis to the datum's level.
        const gp_XYZ a = entry.holeDirection.XYZ();
        // The dot product is the centre's height above the datum along the unit hole axis, and
        // subtracting it leaves an offset purely across the hole. With axis (0,0,1), centre
        // (30,20,10) and datum (0,0,0) the height is 10 and the level point is (30,20,0).
        const gp_XYZ h = entry.holePoint.XYZ();
        const gp_Pnt level(h - a * (h - datum.point.XYZ()).Dot(a));
        MeasurementResult measured = entry.hasCustomAxis
            ? measurePointOffsetInView(datum.point, datum.id, level, entry.holeEdgeId, entry.holeDirection,
                distanceAxisOf(entry.axis), entry.customAxisDirection)
            : measurePointOffset(
                datum.point, datum.id, level, entry.holeEdgeId, entry.holeDirection, distanceAxisOf(entry.axis));
        DimensionRecord record;
        if (!takeMeasured(std::move(measured), run, record))
            return {};

        DimensionViewConstraint constraint;
        constraint.measuredDirection = entry.hasCustomAxis ? entry.customAxisDirection : axisDirection(entry.axis);
        DrawingViewSet& views = run.data.views();
        // A custom axis can have a view along the hole requested for it. Other axes only search
        // the existing views, and if none fits the id stays empty and the record keeps the view it
        // has.
        QString automatic;
        if (run.intent.view.isEmpty()) {
            if (entry.hasCustomAxis) {
                automatic = views.ensureViewForDirection(entry.holeDirection, entry.holeEdgeId)->id;
            } else if (const DrawingView* view
                = views.findViewShowingTrueLength(constraint.measuredDirection, entry.holeDirection)) {
                automatic = view->id;
            }
        }
        if (!applyDimensionView(record, constraint, automatic, run.intent, views, run.model, part.id, run.outcome))
            return {};

        // Hole edge and axis letter are both part of the key, for example ".../position/E12/x",
        // because one feature can give many position records.
        stamp(record, QStringLiteral("%1/position/%2/%3").arg(run.keyBase(), localFeatureId(entry.holeEdgeId), letter),
            run);
        // Has to follow stamp, which has just written the run's own system id; a hole measured in
        // the common regime is tagged with the assembly system instead, if there is one.
        if (run.system && system)
            record.coordinateSystemId = system->id;
        // The assembly has a datum per axis, so the run's single datum id is replaced when one
        // exists for this axis.
        if (!entry.hasCustomAxis && run.datums && regime == HoleDatumRegime::Common) {
            const QString assemblyDatum = run.datums->assemblyDatumId(entry.axis);
            if (!assemblyDatum.isEmpty())
                record.datumId = assemblyDatum;
        }
        records.push_back(std::move(record));
    }
    // The caller takes an empty list as a failure and needs an error to show for it.
    if (records.empty())
        fail(run, QStringLiteral("no hole position could be measured (no datum vertex or every offset is zero)"));
    return records;
}

// Dimensions the first circular edge that has the step's diameter and lies on the part's main
// axis.
std::vector<DimensionRecord> stepSize(const RecipeRun& run)
{
    const FeatureGraph& graph = run.data.featureGraph;
    if (!graph.hasAxis) {
        fail(run, QStringLiteral("step has no main axis"));
        return {};
    }
    const QJsonValue diameterValue = run.feature.params.value(QStringLiteral("diameter"));
    // A missing or non-numeric diameter becomes 0, which no ordinary circle matches, so the recipe
    // ends in the error below.
    const double diameter = diameterValue.isDouble() ? diameterValue.toDouble() : 0.0;
    const gp_Lin axisLine(graph.axis);
    const PartIndex& part = run.part();
    for (const EdgeRecord& edge : part.edges) {
        // All three tests are needed: a hole of equal diameter can be parallel to the axis yet
        // beside it. For a diameter of 40, a radius of 20.02 passes with a difference of 0.04,
        // while 20.03 fails with 0.06.
        if (!edge.isCircle || std::abs(2.0 * edge.circleRadius - diameter) > 0.05
            || !parallelEitherSense(edge.circleAxis.Direction(), graph.axis.Direction(), kRecognitionAngleTolerance)
            || axisLine.Distance(edge.circleCenter) > 0.01)
            continue;
        const QString edgeId = scopedSubShapeId(part, QLatin1Char('E'), edge.index);
        MeasurementResult measured = measureDiameter(edge.edge, edgeId);
        DimensionRecord record;
        if (!takeMeasured(std::move(measured), run, record))
            return {};
        setResolvedPlane(record, run.model);
        DimensionViewConstraint constraint;
        constraint.hasPlaneNormal = true;
        constraint.planeNormal = edge.circleAxis.Direction();
        DrawingViewSet& views = run.data.views();
        const QString automatic = run.intent.view.isEmpty()
            ? views.ensureViewForDirection(edge.circleAxis.Direction(), edgeId)->id
            : QString();
        if (!applyDimensionView(record, constraint, automatic, run.intent, views, run.model, part.id, run.outcome))
            return {};
        stamp(record, run.keyBase() + QStringLiteral("/size"), run);
        return { std::move(record) };
    }
    fail(run,
        QStringLiteral("no circular edge of diameter %1 coaxial with the step").arg(QString::number(diameter, 'f', 2)));
    return {};
}

// Measures between the lowest and highest vertices on the edges of the step's faces, taken along
// the main axis.
std::vector<DimensionRecord> stepLength(const RecipeRun& run)
{
    const FeatureGraph& graph = run.data.featureGraph;
    if (!graph.hasAxis) {
        fail(run, QStringLiteral("step has no main axis"));
        return {};
    }
    const gp_Dir u = graph.axis.Direction();
    const int axis = globalAxisOf(u);
    // The offset below is measured along X, Y or Z; axis code 0 would turn it into an aligned
    // distance, so a tilted step is refused.
    if (axis == 0) {
        fail(
            run, QStringLiteral("step axis is not a global axis; dimension the length manually with measure_distance"));
        return {};
    }

    // The set removes repeated faces, and ids without a readable number are skipped: "F12" gives
    // 12.
    std::set<int> faceNumbers;
    for (const QString& faceId : run.feature.faces) {
        bool ok = false;
        const int n = faceId.mid(1).toInt(&ok);
        if (ok)
            faceNumbers.insert(n);
    }
    const PartIndex& part = run.part();
    // Indexed by vertex number minus one. Neighbouring edges share end points, and the flag keeps
    // a vertex from being weighed twice.
    std::vector<bool> visited(part.vertices.size(), false);
    const VertexRecord* low = nullptr;
    const VertexRecord* high = nullptr;
    double lowS = 0.0;
    double highS = 0.0;
    // Edges supply bare end points, but the measurement needs vertex ids, so each point is matched
    // back to the vertices within 1e-6 of it.
    const auto visitPoint = [&](const gp_Pnt& point) {
        for (const VertexRecord& vertex : part.vertices) {
            const std::size_t slot = static_cast<std::size_t>(vertex.index - 1);
            if (visited[slot] || vertex.point.Distance(point) > 1e-6)
                continue;
            visited[slot] = true;
            // The position along the axis as a plain number; only differences between such values
            // are used.
            const double s = vertex.point.XYZ().Dot(u.XYZ());
            if (!low || s < lowS) {
                low = &vertex;
                lowS = s;
            }
            if (!high || s > highS) {
                high = &vertex;
                highS = s;
            }
        }
    };
    for (const int n : faceNumbers) {
        const FaceRecord* face = faceByNumber(part, n);
        if (face == nullptr)
            continue;
        for (const int edgeIndex : face->adjacentEdges) {
            const EdgeRecord* found = edgeByNumber(part, edgeIndex);
            if (found == nullptr)
                continue;
            const EdgeRecord& edge = *found;
            visitPoint(edge.firstPoint);
            visitPoint(edge.lastPoint);
        }
    }
    const double extent = highS - lowS;
    // Without any vertex both levels are still 0, and the null tests catch that. A tiny extent
    // means that all vertices found lie at one level.
    if (!low || !high || extent < kCoincidentPointTolerance) {
        fail(run, QStringLiteral("could not find the step's end vertices"));
        return {};
    }

    const gp_Pnt p1 = low->point;
    // The second point sits straight above the first, not on the high vertex, so the measured line
    // follows the axis. With axis Z, low (10,0,5) and high (0,8,25), the extent is 20 and p2 is
    // (10,0,25). The id passed is still that of the high vertex.
    const gp_Pnt p2(p1.XYZ() + u.XYZ() * extent);
    MeasurementResult measured = measurePointOffset(p1, scopedSubShapeId(part, QLatin1Char('V'), low->index), p2,
        scopedSubShapeId(part, QLatin1Char('V'), high->index), run.viewDirection, distanceAxisOf(axis));
    DimensionRecord record;
    if (!takeMeasured(std::move(measured), run, record))
        return {};
    setResolvedPlane(record, run.model);
    DimensionViewConstraint constraint;
    constraint.measuredDirection = u;
    DrawingViewSet& views = run.data.views();
    QString automatic;
    // This is only a suggestion: applyDimensionView ignores it when the intent names a view.
    if (const DrawingView* view = views.findViewShowingTrueLength(u, u))
        automatic = view->id;
    if (!applyDimensionView(record, constraint, automatic, run.intent, views, run.model, part.id, run.outcome))
        return {};
    stamp(record, run.keyBase() + QStringLiteral("/length"), run);
    return { std::move(record) };
}

// Measures the body from one extreme to the other along the requested axis, read in the coordinate
// system's frame when the run has one.
std::vector<DimensionRecord> overallLength(const RecipeRun& run)
{
    const QString letterText = run.intent.axis.left(1).toLower();
    const int letterAxis = letterText.isEmpty() ? 0 : axisIndexFromLetter(letterText.front());
    if (letterAxis == 0) {
        fail(run, QStringLiteral("overall length needs an axis: x, y or z"),
            { QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z") });
        return {};
    }

    gp_Dir d = axisDirection(letterAxis);
    int measuringAxis = letterAxis;
    bool alongFrameAxis = false;
    // The letter names a frame axis, which need not be the global axis of that letter. If the
    // frame's x runs along global Y, the measurement uses Y while the intent key still says x. A
    // frame axis that is tilted to the globals is measured along its own direction.
    if (run.system) {
        const gp_Dir frameAxis = letterAxis == 1 ? run.system->xDir
            : letterAxis == 2                    ? run.system->yDir
                                                 : run.system->zDir;
        const int global = globalAxisOf(frameAxis);
        if (global != 0) {
            d = axisDirection(global);
            measuringAxis = global;
        } else {
            d = frameAxis;
            alongFrameAxis = true;
        }
    }

    // The exact extremes of the body, not its extreme vertices: a round side
    // or a hole wall's seam vertex would give a shorter distance.
    const PartIndex& part = run.part();
    const PartExtremes extremes = partExtremesAlong(part, d);
    const double extent = extremes.extent();
    if (!extremes.ok || extent < kCoincidentPointTolerance) {
        fail(run, QStringLiteral("part has no measurable extent along %1").arg(letterText));
        return {};
    }

    // Prefer two extreme points that line up along d; vertices come first
    // among them. Without such a pair the far end is still a point of the
    // far geometry, not the near end moved by the extent: on a drawing that
    // point can lie in the air, and its extension line would end there.
    const double t = extremeLevelTolerance(extent);
    // The first contact at each end is the fallback pair, so both lists must hold at least one
    // entry here.
    const ExtremeContact* a = &extremes.lowContacts.front();
    const ExtremeContact* b = &extremes.highContacts.front();
    gp_Pnt p2 = b->point;
    bool aligned = false;
    for (const ExtremeContact& first : extremes.lowContacts) {
        // The place straight across the part from this low contact. With d along X, an extent of
        // 100 and a low contact (0,0,0), the high contact (100,0,0) matches, while (100,30,0) is
        // 30 away and does not.
        const gp_Pnt target(first.point.XYZ() + d.XYZ() * extent);
        for (const ExtremeContact& second : extremes.highContacts) {
            if (second.point.Distance(target) > t)
                continue;
            a = &first;
            b = &second;
            p2 = second.point;
            aligned = true;
            break;
        }
        // The inner break leaves only the inner loop; without this test a later low contact could
        // replace the pair found.
        if (aligned)
            break;
    }

    const gp_Pnt p1 = a->point;
    const QString idA = scopedSubShapeId(part, a->kind, a->index);
    const QString idB = scopedSubShapeId(part, b->kind, b->index);
    MeasurementResult measured = alongFrameAxis
        ? measurePointOffsetInView(p1, idA, p2, idB, run.viewDirection, distanceAxisOf(letterAxis), d)
        : measurePointOffset(p1, idA, p2, idB, run.viewDirection, distanceAxisOf(measuringAxis));
    DimensionRecord record;
    if (!takeMeasured(std::move(measured), run, record))
        return {};
    // With the fallback pair the line between the points can be slanted, so the measured direction
    // is recorded explicitly.
    record.placement.direction = d;
    record.placement.hasDirection = true;

    DimensionViewConstraint constraint;
    constraint.measuredDirection = d;
    DrawingViewSet& views = run.data.views();
    QString automatic;
    if (const DrawingView* view = views.findViewShowingTrueLength(d, d))
        automatic = view->id;
    if (!applyDimensionView(record, constraint, automatic, run.intent, views, run.model, part.id, run.outcome))
        return {};
    // Looked up after applyDimensionView, because that call may have just changed the record's
    // view.
    if (const DrawingView* view = views.findView(record.placement.viewId)) {
        const gp_Dir normal = view->direction();
        // The double cross product is the part of d that lies in the view plane: for a normal
        // along Z and d along X, the first product is Y and the second X. It becomes the plane's X
        // axis.
        const gp_Vec across = gp_Vec(normal).Crossed(gp_Vec(d)).Crossed(gp_Vec(normal));
        // When the view looks along d, nothing of d is left in its plane, and building a gp_Dir
        // from a zero vector would throw.
        if (across.Magnitude() > 1e-12) {
            record.placement.plane = gp_Pln(gp_Ax3(p1, normal, gp_Dir(across)));
            record.placement.hasPlane = true;
        }
    }
    stamp(record, QStringLiteral("%1/length/%2").arg(run.keyBase(), letterText), run);
    return { std::move(record) };
}

// Offered as candidates when an intent has an unsupported kind, so keep it in step with the switch
// in resolveDimensionIntent.
QStringList acceptedKinds(FeatureKind kind)
{
    switch (kind) {
    case FeatureKind::HoleGroup:
        return { QStringLiteral("size"), QStringLiteral("position") };
    case FeatureKind::Step:
        return { QStringLiteral("size"), QStringLiteral("length") };
    case FeatureKind::Overall:
        return { QStringLiteral("length") };
    default:
        return {};
    }
}

} // namespace

std::vector<DimensionRecord> resolveDimensionIntent(const DimensionIntent& intent, PlanPartData& partData,
    const ModelIndex& model, const DimensionService& service, const gp_Dir& viewDirection,
    const CoordinateSystemRecord* system, const QString& datumId, const DatumManager* datums, PlanIntentResult& outcome)
{
    // Points into the part's feature graph, so the feature list must not change while a recipe
    // runs.
    const Feature* feature = nullptr;
    for (const Feature& candidate : partData.featureGraph.features) {
        if (candidate.id == intent.feature) {
            feature = &candidate;
            break;
        }
    }
    if (!feature) {
        outcome.error = QStringLiteral("unknown feature \"%1\"").arg(shownValue(intent.feature));
        return {};
    }
    // The members are filled by position, so this list has to follow the declaration order of
    // RecipeRun.
    const RecipeRun run { intent, *feature, partData, model, service, viewDirection, system, datumId, datums, outcome };
    const QString& kind = intent.kind;
    const bool size = kind == QLatin1String("size");
    const bool length = kind == QLatin1String("length");
    const bool position = kind == QLatin1String("position");
    switch (feature->kind) {
    case FeatureKind::HoleGroup:
        if (size)
            return holeGroupSize(run);
        if (position)
            return holeGroupPosition(run);
        break;
    case FeatureKind::Step:
        if (size)
            return stepSize(run);
        if (length)
            return stepLength(run);
        break;
    case FeatureKind::Overall:
        // An overall feature has a single recipe; "size" is accepted as another word for "length"
        // and gives the same intent key.
        if (size || length)
            return overallLength(run);
        break;
    default:
        break;
    }
    // Unmatched pairs of kinds leave the switch and end here, so a new recipe has to return from
    // its own case.
    fail(run, QStringLiteral("unsupported intent: %1 has no \"%2\" dimension").arg(featureKindKey(feature->kind), kind),
        acceptedKinds(feature->kind));
    return {};
}

} // namespace velto
