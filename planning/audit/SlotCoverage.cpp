/*
 * Decides which dimension records cover the required slots of a part's features and outline walls,
 * and reports slots left missing and dimensions that are redundant. prepareAuditPartData and
 * prepareAuditFeatureData first gather reference keys such as "F3" or "E14", bend runs, step
 * lengths and hole edges. evaluateFeatureSlot then offers each valid record to the try function
 * for the feature's kind, which covers the slot on matching value, direction and referenced
 * geometry. The same part and feature data must be passed on from slot to slot, because they
 * remember dimensions already used up. Outline walls take the shorter path through
 * evaluateProfileSlot.
 */
#include "planning/audit/SlotCoverage.h"

#include "core/DatumRecords.h"
#include "core/DimensionRecord.h"
#include "core/GeometryTolerances.h"
#include "core/PartExtremes.h"
#include "core/PartIndex.h"
#include "core/ReferenceIds.h"
#include "core/SubShapeId.h"
#include "planning/DatumManager.h"
#include "planning/audit/DimensionAuditReport.h"
#include "planning/shaft/ShaftSteps.h"
#include "recognition/graph/FeatureGraph.h"
#include "recognition/steel/BentSheet.h"
#include "recognition/steel/ProfileHelpers.h"

#include <cmath>
#include <optional>
#include <set>

namespace velto {

namespace {

constexpr double kValueTolerance = 0.05; // model length units
constexpr double kAngularTolerance = kRecognitionAngleTolerance;
constexpr double kAxisOffsetTolerance = 0.01;
// Grid on which vertex positions are compared: a coordinate of 12.34567 becomes 123457 steps, so
// end points that differ only by rounding noise normally get the same key.
constexpr double kVertexKeyStep = 0.0001;

bool near(double a, double b)
{
    return std::abs(a - b) <= kValueTolerance;
}

bool isLength(const DimensionRecord& d)
{
    return isLengthDimensionType(static_cast<int>(d.type));
}

QChar distanceLetter(const DimensionRecord& d)
{
    return axisLetter(static_cast<int>(d.distanceAxis));
}

// Built the same way for part vertices and edge ends, since collectReferenceKeys finds an edge's
// vertices by looking up this text.
QString vertexKey(const gp_Pnt& p)
{
    return QStringLiteral("%1,%2,%3")
        .arg(std::llround(p.X() / kVertexKeyStep))
        .arg(std::llround(p.Y() / kVertexKeyStep))
        .arg(std::llround(p.Z() / kVertexKeyStep));
}

// An absent or non-numeric parameter reads as 0, which is why callers test for a value above 0
// before relying on it.
double parameter(const Feature& feature, const QString& name)
{
    return feature.params.value(name).toDouble(0.0);
}

// A straight edge of some length whose first-to-last direction is parallel
// to the given one.
bool firstEdgeRunsAlong(const DimensionRecord& dimension, const PartIndex& part, const gp_Dir& direction)
{
    // Reading the front of an empty reference list would be undefined.
    if (dimension.references.empty())
        return false;
    const EdgeRecord* edge = findReferencedEdge(part, dimension.references.front());
    if (!edge || edge->curveKind != CurveKind::Line)
        return false;
    // The limit is a squared length, so edges up to 1e-7 long are refused; a direction cannot be
    // built from coinciding end points.
    if (edge->firstPoint.SquareDistance(edge->lastPoint) <= 1e-14)
        return false;
    return parallelEitherSense(gp_Dir(gp_Vec(edge->firstPoint, edge->lastPoint)), direction, kAngularTolerance);
}

// Everything one slot evaluation reads and changes.
struct SlotRun {
    const PartIndex& part;
    const ModelIndex& model;
    const FeatureGraph& graph;
    AuditPartData& partData;
    const Feature& feature;
    // Not const: tryAngle records here which dimensions it has used, and the next slot of the
    // feature must see that.
    AuditFeatureData& featureData;
    FeatureSlot& slot;
    const DatumManager* datums;
    DimensionAuditReport& report;
    // The feature parameter with the slot's own name, for example "legA"; 0 when the feature has
    // none.
    double expected = 0.0;
    // Edge and direction pairs that already cover this position slot, for example "E14/x".
    QSet<QString> positionKeys {};
    // Hole spacings are set aside here and judged only after the last record, when the position
    // keys are complete.
    std::vector<SpacingCandidate> spacing {};

    void cover(const DimensionRecord& d) { markSlotCovered(slot, d.id); }
};

// The overall feature's extent along the world axis: the body's exact
// extent. A distance between vertices that falls short of it (a round side,
// a seam vertex on a hole wall) is some other length, not the overall one.
bool nearOverallExtent(const SlotRun& run, double value, QChar world)
{
    return near(value, parameter(run.feature, QString(world)));
}

// Covers an overall slot in one of three ways: along a world axis when no coordinate system is
// found, along the world axis a frame axis coincides with, or along an oblique frame axis using
// the extent computed for that direction.
void tryOverall(SlotRun& run, const DimensionRecord& d)
{
    if (!isLength(d) || dimensionOwnerPart(d, run.model) != run.part.id || run.slot.name.isEmpty())
        return;
    const QChar letter = run.slot.name.front();

    // An overall plan names its axis in the intent key; a tagged dimension
    // whose key names another axis measures something else.
    bool hasIntentAxis = false;
    QChar intentAxis;
    if (!d.coordinateSystemId.isEmpty()
        && (d.intentKey.startsWith(QLatin1String("overall/length/"))
            || d.intentKey.contains(QLatin1String("/overall/length/")))) {
        // The text after the last slash is the axis: "overall/length/X" gives "x". A key ending in
        // a slash names no axis and is treated like an untagged one.
        const QString tail = d.intentKey.mid(d.intentKey.lastIndexOf(QLatin1Char('/')) + 1).toLower();
        if (!tail.isEmpty()) {
            hasIntentAxis = true;
            intentAxis = tail.front();
        }
    }
    if (hasIntentAxis && intentAxis != letter)
        return;

    std::optional<CoordinateSystemRecord> system;
    if (run.datums && !d.coordinateSystemId.isEmpty())
        system = run.datums->findCoordinateSystem(d.coordinateSystemId);
    // Without a frame the slot letter is taken directly as a world axis.
    if (!system) {
        if (!nearOverallExtent(run, d.modelValue, letter))
            return;
        // A key that names the axis replaces the check of the measuring direction; the value must
        // match the extent in both cases.
        if (hasIntentAxis || measuresAlongWorldAxis(d, run.part, letter))
            run.cover(d);
        return;
    }

    const gp_Dir axis = letter == QLatin1Char('x') ? system->xDir
        : letter == QLatin1Char('y')               ? system->yDir
                                                   : system->zDir;
    // The slot letter belongs to the frame, while the overall parameters are stored by world axis.
    // If the frame's x runs along world z, slot "x" is compared with parameter "z".
    const QChar world = worldAxisLetter(axis);
    if (world != QLatin1Char('?')) {
        if (!nearOverallExtent(run, d.modelValue, world))
            return;
        if (hasIntentAxis || measuresAlongWorldAxis(d, run.part, world))
            run.cover(d);
        return;
    }

    // A frame axis off the world axes: the body's exact extent along it.
    const PartExtremes extremes = partExtremesAlong(run.part, axis);
    const double extent = extremes.ok ? extremes.extent() : 0.0;
    if (!near(d.modelValue, extent))
        return;
    // A known placement direction has to agree even when the intent key names the axis. A
    // dimension without one passes on to the next test.
    if (d.placement.hasDirection && !parallelEitherSense(d.placement.direction, axis, kAngularTolerance))
        return;
    // Here both letters are compared as they stand, so the distance axis is matched with the
    // frame's letter and not with a world axis.
    if (!hasIntentAxis && distanceLetter(d) != letter)
        return;
    run.cover(d);
}

// Handles the radius, thickness and flange slots of a bend. Radius is judged by type and touched
// geometry alone; thickness also by value; a flange by direction and touched faces, with no
// expected length.
void tryBend(SlotRun& run, const DimensionRecord& d)
{
    const QString& name = run.slot.name;
    if (name == QLatin1String("radius")) {
        // The reference keys cover all bends of the part, so a radius placed on another bend still
        // fills the slot of the bend that carries it.
        if ((d.type == DimensionKind::Radius || d.type == DimensionKind::Leader)
            && dimensionTouchesSubShapes(run.part, d, run.partData.bendReferenceKeys))
            run.cover(d);
        return;
    }
    if (name == QLatin1String("thickness")) {
        if (isLength(d) && near(d.modelValue, run.expected)
            && dimensionTouchesSubShapes(run.part, d, run.partData.allRunFaces))
            run.cover(d);
        return;
    }
    if (!name.startsWith(QLatin1String("flange-F")))
        return;

    // A flange length equal to the sheet thickness is the thickness measured
    // across the flange, not its length.
    const double thickness = parameter(run.feature, QStringLiteral("thickness"));
    // A thickness of 0 means the parameter is absent, and the test is then skipped.
    if (thickness > 0.0 && near(d.modelValue, thickness))
        return;
    // Drops the 8 characters of "flange-F", so "flange-F12" gives 12, the inner face number that
    // identifies the run.
    const int face = name.mid(8).toInt();
    const BentSheetRun* flange = nullptr;
    for (const BentSheetRun& candidate : run.partData.runs) {
        if (candidate.innerFace == face) {
            flange = &candidate;
            break;
        }
    }
    if (!flange || !isLength(d))
        return;
    const bool along = d.placement.hasDirection
        ? parallelEitherSense(d.placement.direction, flange->direction, kAngularTolerance)
        : false;
    const QChar runLetter = worldAxisLetter(flange->direction);
    // Either the placement direction or the distance axis may show that the dimension follows the
    // run. The '?' test keeps an oblique run from matching a dimension that has no distance axis.
    if (!along && !(runLetter != QLatin1Char('?') && runLetter == distanceLetter(d)))
        return;
    const auto faces = run.partData.runFaceSets.find(face);
    if (faces != run.partData.runFaceSets.end() && dimensionTouchesSubShapes(run.part, d, faces->second))
        run.cover(d);
}

// Covers the legs, thickness or length of an angle section. Value and touched geometry must match,
// and a dimension is used for one slot of the feature only, because equal legs cannot be told
// apart by value.
void tryAngle(SlotRun& run, const DimensionRecord& d)
{
    if (run.featureData.usedAngleDimensions.contains(d.id))
        return;
    if (!isLength(d) || !near(d.modelValue, run.expected)
        || !dimensionTouchesSubShapes(run.part, d, run.featureData.referenceKeys))
        return;
    const gp_Dir& axis = run.partData.axisDirection;
    const int distanceAxis = static_cast<int>(d.distanceAxis);
    // The range check on the distance axis matters: without it an unknown axis and an oblique
    // section axis would both read '?' and count as equal.
    const bool alongAxis = run.graph.hasAxis
        && ((d.placement.hasDirection && parallelEitherSense(d.placement.direction, axis, kAngularTolerance))
            || (distanceAxis >= 1 && distanceAxis <= 3 && axisLetter(distanceAxis) == worldAxisLetter(axis)));
    // Dimensions along the section axis go to the length slot only, and those across it to the
    // other slots only.
    if (alongAxis != (run.slot.name == QLatin1String("length")))
        return;
    // Slots are filled in order, each from every dimension: without this an
    // equal-leg angle's second leg dimension would go to the first leg as a
    // duplicate and leave the second leg missing. A covered slot leaves a
    // dimension to a later cross-section slot of the same value.
    if (run.slot.missing == 0 && !alongAxis) {
        // For legs of 50 and 50 with thickness 5, the first 50 covers legA. The second one reaches
        // legA when it is already covered, finds legB with the same value and is left for it. A
        // third 50 finds no later match at legB and is added there as a duplicate. The name list
        // must follow the slot order.
        bool later = false;
        for (const char* name : { "legA", "legB", "thickness" }) {
            const QString slotName = QString::fromLatin1(name);
            if (later && near(d.modelValue, parameter(run.feature, slotName)))
                return;
            later = later || slotName == run.slot.name;
        }
    }
    run.cover(d);
    run.featureData.usedAngleDimensions.insert(d.id);
}

// Covers a size slot from a radius or diameter dimension, or, for a shaft step, from a length
// measured across the axis. Only the first reference is looked at.
void trySize(SlotRun& run, const DimensionRecord& d)
{
    const bool isStep = run.feature.kind == FeatureKind::Step;
    const double diameter = run.featureData.diameter;
    if (d.type == DimensionKind::Radius || d.type == DimensionKind::Diameter
        || d.type == DimensionKind::DiameterLeader) {
        if (d.references.empty())
            return;
        QString key;
        const bool local = partLocalReferenceKey(run.part, d.references.front(), key);
        // A reference to one of the feature's own edges is enough to cover the slot; the value is
        // not compared in that case.
        const bool inFeature = local && run.featureData.featureEdges.contains(key);
        // A hole's own edge speaks for its group only.
        if (local && run.partData.holeEdgeIds.contains(key)) {
            if (inFeature)
                run.cover(d);
            return;
        }
        const EdgeRecord* edge = findReferencedEdge(run.part, d.references.front());
        // An edge outside the feature counts when its circle has the feature's diameter: radius 10
        // fits diameter 20. For a step the circle must also lie on the shaft axis, or an off-axis
        // circle of equal size would match.
        const bool fits = edge && diameter > 0.0 && near(2.0 * edge->circleRadius, diameter)
            && (!isStep
                || (run.graph.hasAxis && isCircleOnAxis(*edge, run.graph.axis.Location(), run.partData.axisDirection)));
        if (inFeature) {
            run.cover(d);
        } else if (fits && !run.partData.usedSizeDimensions.contains(d.id)) {
            // The used set belongs to the part, so a dimension matched only by diameter fills one
            // size slot and is not claimed again by another feature of the same diameter.
            run.partData.usedSizeDimensions.insert(d.id);
            run.cover(d);
        }
        return;
    }
    if (!isStep)
        return;
    if (!isLength(d) || !run.graph.hasAxis || diameter <= 0.0 || !near(d.modelValue, diameter) || d.references.empty())
        return;
    const EdgeRecord* edge = findReferencedEdge(run.part, d.references.front());
    const gp_Dir& axis = run.partData.axisDirection;
    const QChar letter = distanceLetter(d);
    // With no placement direction, the distance axis must be known and differ from the world axis
    // of the shaft.
    const bool across = d.placement.hasDirection ? isPerpendicular(d.placement.direction, axis, kAngularTolerance)
                                                 : letter != QLatin1Char('?') && letter != worldAxisLetter(axis);
    if (edge && across && near(2.0 * edge->circleRadius, diameter)
        && isCircleOnAxis(*edge, run.graph.axis.Location(), axis))
        run.cover(d);
}

// Covers a position slot from lengths that reference an edge of the feature. Distances between
// centres or axes never cover it; they are collected as spacings.
void tryPosition(SlotRun& run, const DimensionRecord& d)
{
    if (!isLength(d))
        return;
    if (d.type == DimensionKind::CenterDistance || d.type == DimensionKind::AxisDistance) {
        SpacingCandidate candidate { d.id, {} };
        for (const GeometryReference& reference : d.references) {
            QString key;
            if (partLocalReferenceKey(run.part, reference, key) && run.featureData.featureEdges.contains(key))
                candidate.edgeKeys << key;
        }
        // A spacing needs two references within this feature; one to a different feature says
        // nothing about the group's own pattern.
        if (candidate.edgeKeys.size() >= 2)
            run.spacing.push_back(std::move(candidate));
        return;
    }
    QString edgeKey;
    for (const GeometryReference& reference : d.references) {
        QString key;
        if (partLocalReferenceKey(run.part, reference, key) && run.featureData.featureEdges.contains(key)) {
            edgeKey = key;
            break;
        }
    }
    if (edgeKey.isEmpty())
        return;
    // The same edge may be located once per direction: "E14/x" and "E14/y" both cover the slot,
    // while a second "E14/x" is reported as a duplicate at once.
    const QString positionKey = edgeKey + QLatin1Char('/') + dimensionDirectionKey(d);
    if (run.positionKeys.contains(positionKey)) {
        run.report.redundant.push_back(RedundantDimension {
            d.id, QStringLiteral("duplicate %1/position").arg(run.partData.featureKey(run.feature)) });
        return;
    }
    run.positionKeys.insert(positionKey);
    run.cover(d);
}

// Handles the remaining slots by value and touched geometry. An expected value of 0 or less means
// there is nothing to compare with, so no dimension covers the slot.
void tryLength(SlotRun& run, const DimensionRecord& d)
{
    if (!isLength(d) || run.expected <= 0.0)
        return;
    const bool stepLength = run.feature.kind == FeatureKind::Step && run.slot.name == QLatin1String("length");
    if (!near(d.modelValue, run.expected)) {
        // A step length may also match the distance between the step's bounds from findShaftSteps.
        // With a parameter of 28 and bounds 30 apart, dimensions of 28 and of 30 are both
        // accepted.
        const double between = run.partData.stepLengths.value(run.feature.id, 0.0);
        if (!stepLength || between <= 0.0 || !near(between, d.modelValue))
            return;
    }
    if (stepLength && !measuresAlongDirection(d, run.part, run.partData.axisDirection))
        return;
    if (dimensionTouchesSubShapes(run.part, d, run.featureData.referenceKeys))
        run.cover(d);
}

// True when every key of the candidate starts some position key followed by
// "/": the spacing follows from the holes' own positions.
bool spacingDerivable(const SpacingCandidate& candidate, const QSet<QString>& positionKeys)
{
    // An empty candidate would otherwise pass the loop unchecked and count as derivable.
    if (candidate.edgeKeys.isEmpty())
        return false;
    for (const QString& key : candidate.edgeKeys) {
        // The slash keeps "E1" from matching the position key "E12/x".
        const QString prefix = key + QLatin1Char('/');
        bool found = false;
        for (const QString& position : positionKeys) {
            if (position.startsWith(prefix)) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

} // namespace

// Radius, diameter and leader types fall to the default, so the slots that accept them must test
// for those types before asking for a length.
bool isLengthDimensionType(int type)
{
    switch (static_cast<DimensionKind>(type)) {
    case DimensionKind::EdgeLength:
    case DimensionKind::PointDistance:
    case DimensionKind::MinimumDistance:
    case DimensionKind::Coordinate:
    case DimensionKind::BoundingBox:
    case DimensionKind::CenterDistance:
    case DimensionKind::AxisDistance:
    case DimensionKind::ParallelFaceDistance:
        return true;
    default:
        return false;
    }
}

// Reduces a reference to a key such as "E14" within this part. An id containing a slash must name
// this part; an id without one is accepted as it is. On failure the key is left unchanged.
bool partLocalReferenceKey(const PartIndex& part, const GeometryReference& reference, QString& key)
{
    const std::optional<StoredSubShapeId> id = parseStoredSubShapeId(reference.id);
    if (!id || (reference.id.contains(QLatin1Char('/')) && id->partId != part.id))
        return false;
    key = subShapeLetter(id->kind) + QString::number(id->number);
    return true;
}

const EdgeRecord* findReferencedEdge(const PartIndex& part, const GeometryReference& reference)
{
    const std::optional<StoredSubShapeId> id = parseStoredSubShapeId(reference.id);
    if (!id || id->kind != SubShapeKind::Edge || (reference.id.contains(QLatin1Char('/')) && id->partId != part.id))
        return nullptr;
    return edgeByNumber(part, id->number);
}

bool dimensionTouchesSubShapes(const PartIndex& part, const DimensionRecord& dimension, const QSet<QString>& keys)
{
    if (keys.isEmpty())
        return false;
    for (const GeometryReference& reference : dimension.references) {
        QString key;
        if (partLocalReferenceKey(part, reference, key) && keys.contains(key))
            return true;
    }
    return false;
}

// Widens a feature to everything a dimension might be attached to: its faces, their adjacent
// edges, its own edges and the end vertices of all these edges. A dimension between two corner
// points can thus still be traced to the feature.
QSet<QString> collectReferenceKeys(const PartIndex& part, const Feature& feature, const QHash<QString, int>& vertexKeys)
{
    QSet<QString> keys;
    std::set<int> edges;
    const int faceCount = static_cast<int>(part.faces.size());
    const int edgeCount = static_cast<int>(part.edges.size());
    for (const QString& face : feature.faces) {
        const std::optional<StoredSubShapeId> id = parseStoredSubShapeId(face);
        if (!id || id->kind != SubShapeKind::Face || id->number > faceCount)
            continue;
        keys.insert(face);
        const FaceRecord& record = part.faces[static_cast<std::size_t>(id->number - 1)];
        // The set merges an edge shared by two faces of the feature.
        edges.insert(record.adjacentEdges.begin(), record.adjacentEdges.end());
    }
    for (const QString& edge : feature.edges) {
        const std::optional<StoredSubShapeId> id = parseStoredSubShapeId(edge);
        if (id && id->kind == SubShapeKind::Edge)
            edges.insert(id->number);
    }
    for (const int edge : edges) {
        if (edge < 1 || edge > edgeCount)
            continue;
        keys.insert(QStringLiteral("E%1").arg(edge));
        const EdgeRecord& record = part.edges[static_cast<std::size_t>(edge - 1)];
        for (const gp_Pnt& end : { record.firstPoint, record.lastPoint }) {
            // The lookup returns 0 for an end point with no recorded vertex, and no key is added
            // for it.
            const int vertex = vertexKeys.value(vertexKey(end), 0);
            if (vertex > 0)
                keys.insert(QStringLiteral("V%1").arg(vertex));
        }
    }
    return keys;
}

// Gives a world axis letter where possible, otherwise the direction in thousandths. Directions
// (0.6, -0.8, 0) and (-0.6, 0.8, 0) both give "-600,800,0", because the sign is chosen so that the
// largest component is positive.
QString dimensionDirectionKey(const DimensionRecord& dimension)
{
    if (!dimension.placement.hasDirection)
        return QString(distanceLetter(dimension));
    const gp_Dir& direction = dimension.placement.direction;
    const QChar letter = worldAxisLetter(direction);
    if (letter != QLatin1Char('?'))
        return QString(letter);
    double x = direction.X();
    double y = direction.Y();
    double z = direction.Z();
    double largest = x;
    if (std::abs(y) > std::abs(largest))
        largest = y;
    if (std::abs(z) > std::abs(largest))
        largest = z;
    // One key for both senses of a direction.
    if (largest < 0.0) {
        x = -x;
        y = -y;
        z = -z;
    }
    return QStringLiteral("%1,%2,%3")
        .arg(std::llround(x * 1000.0))
        .arg(std::llround(y * 1000.0))
        .arg(std::llround(z * 1000.0));
}

// Point distances, coordinates and bounding boxes are judged by their distance axis, an edge
// length by the edge itself. Other types are refused, since neither source is consulted for them.
bool measuresAlongDirection(const DimensionRecord& dimension, const PartIndex& part, const gp_Dir& direction)
{
    switch (dimension.type) {
    case DimensionKind::PointDistance:
    case DimensionKind::Coordinate:
    case DimensionKind::BoundingBox:
        return worldAxisLetter(direction) == distanceLetter(dimension);
    case DimensionKind::EdgeLength:
        return firstEdgeRunsAlong(dimension, part, direction);
    default:
        return false;
    }
}

bool measuresAlongWorldAxis(const DimensionRecord& dimension, const PartIndex& part, QChar letter)
{
    switch (dimension.type) {
    case DimensionKind::PointDistance:
    case DimensionKind::Coordinate:
    case DimensionKind::BoundingBox:
        return distanceLetter(dimension) == letter;
    case DimensionKind::EdgeLength:
        return firstEdgeRunsAlong(dimension, part,
            letter == QLatin1Char('x')       ? gp::DX()
                : letter == QLatin1Char('y') ? gp::DY()
                                             : gp::DZ());
    default:
        return false;
    }
}

bool isCircleOnAxis(const EdgeRecord& edge, const gp_Pnt& axisPoint, const gp_Dir& axisDirection)
{
    if (!edge.isCircle || !parallelEitherSense(edge.circleAxis.Direction(), axisDirection, kAngularTolerance))
        return false;
    const gp_XYZ offset = edge.circleCenter.XYZ() - axisPoint.XYZ();
    // The direction has unit length, so the cross product's size is the centre's distance from the
    // axis line. An offset of (0.003, 0.004, 40) from a z axis gives 0.005 and passes; the
    // position along the axis does not matter.
    return axisDirection.XYZ().Crossed(offset).Modulus() <= kAxisOffsetTolerance;
}

// Takes the stated owner first, then the prefix of the first reference that has one, then the only
// part of a single-part model. An empty result means the owner is undecided.
QString dimensionOwnerPart(const DimensionRecord& dimension, const ModelIndex& model)
{
    if (!dimension.ownerPartId.isEmpty())
        return dimension.ownerPartId;
    for (const GeometryReference& reference : dimension.references) {
        // Cutting at the last slash keeps a part id that itself contains slashes whole.
        const qsizetype slash = reference.id.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            return reference.id.left(slash);
    }
    if (model.parts.size() == 1)
        return model.parts.front().id;
    return QString();
}

void markSlotCovered(FeatureSlot& slot, const QString& dimensionId)
{
    slot.missing = 0;
    // The order of ids matters: the first is kept as the covering dimension, and later ones may be
    // reported as duplicates.
    if (!slot.coveredBy.contains(dimensionId))
        slot.coveredBy << dimensionId;
}

QString AuditPartData::featureKey(const Feature& feature) const
{
    return keyPrefix + feature.id;
}

AuditPartData prepareAuditPartData(const PartIndex& part, const FeatureGraph& graph, const ModelIndex& model)
{
    AuditPartData data;
    // In an assembly every part has its "overall" and its "hole-group-A":
    // the part's id tells them apart.
    if (model.parts.size() >= 2)
        data.keyPrefix = part.id + QLatin1Char('/');
    for (const VertexRecord& vertex : part.vertices)
        data.vertexKeys.insert(vertexKey(vertex.point), vertex.index);
    // Without an axis the direction keeps its initial value, so users of it check hasAxis or work
    // on features that imply an axis.
    if (graph.hasAxis)
        data.axisDirection = graph.axis.Direction();

    if (graph.archetype == QLatin1String("bent-sheet")) {
        data.runs = buildBentSheetRuns(part, recognizeBentSheet(part, bentSheetCatalog()));
        data.bends = selectAuditBends(graph);
        for (const Feature& feature : graph.features) {
            if (feature.kind == FeatureKind::Bend)
                data.bendReferenceKeys.unite(collectReferenceKeys(part, feature, data.vertexKeys));
        }
        for (const BentSheetRun& run : data.runs) {
            QSet<QString> faces;
            faces.insert(QStringLiteral("F%1").arg(run.innerFace));
            faces.insert(QStringLiteral("F%1").arg(run.outerFace));
            // Face number 0 stands for no tip face and must not enter the set as "F0".
            if (run.tipFace > 0)
                faces.insert(QStringLiteral("F%1").arg(run.tipFace));
            for (const BentSheetRunAttachment& link : run.attachments) {
                // A flange may be dimensioned from the face of the run it joins, so the inner
                // faces of attached runs count as touching it.
                if (link.otherInnerFace > 0)
                    faces.insert(QStringLiteral("F%1").arg(link.otherInnerFace));
            }
            // Must come before the move below, which gives the set's contents away.
            data.allRunFaces.unite(faces);
            data.runFaceSets[run.innerFace] = std::move(faces);
        }
    }

    for (const Feature& feature : graph.features) {
        if (feature.kind == FeatureKind::HoleGroup) {
            for (const QString& edge : feature.edges)
                data.holeEdgeIds.insert(edge);
        }
    }

    if (graph.archetype == QLatin1String("turned-shaft")) {
        for (const ShaftStep& step : findShaftSteps(part, graph)) {
            if (step.isGroove)
                data.grooveStepIds.insert(step.featureId);
            // Stored for grooves too; tryLength uses it as the second accepted length of a step.
            data.stepLengths.insert(step.featureId, step.upperBound - step.lowerBound);
        }
    }
    return data;
}

AuditFeatureData prepareAuditFeatureData(
    const PartIndex& part, const Feature& feature, const QHash<QString, int>& vertexKeys)
{
    AuditFeatureData data;
    data.referenceKeys = collectReferenceKeys(part, feature, vertexKeys);
    // Kept apart from the wider reference keys: size and position slots accept only the feature's
    // own edges, not neighbouring edges or vertices.
    for (const QString& edge : feature.edges)
        data.featureEdges.insert(edge);
    data.diameter = parameter(feature, QStringLiteral("diameter"));
    return data;
}

// Offers the records to one slot, then reports the outcome. Slots of a feature must be evaluated
// in list order with the same featureData, and features of a part with the same partData, or the
// used-dimension sets lose their effect.
void evaluateFeatureSlot(const PartIndex& part, const ModelIndex& model, const FeatureGraph& graph,
    AuditPartData& partData, const Feature& feature, AuditFeatureData& featureData, FeatureSlot& slot,
    const std::vector<DimensionRecord>& records, const DatumManager* datums, DimensionAuditReport& report)
{
    // Initialised by position, so the arguments must stay in the order of the SlotRun fields.
    SlotRun run { part, model, graph, partData, feature, featureData, slot, datums, report,
        parameter(feature, slot.name), {}, {} };

    for (const DimensionRecord& d : records) {
        if (d.state != DimensionState::Valid)
            continue;
        switch (feature.kind) {
        case FeatureKind::Overall:
            tryOverall(run, d);
            break;
        case FeatureKind::Bend:
            tryBend(run, d);
            break;
        case FeatureKind::Angle:
            tryAngle(run, d);
            break;
        default:
            if (slot.name == QLatin1String("size"))
                trySize(run, d);
            else if (slot.name == QLatin1String("position"))
                tryPosition(run, d);
            else
                tryLength(run, d);
            break;
        }
    }

    if (slot.missing != 0) {
        // A relief groove's size and length follow from the steps around it.
        if (!(feature.kind == FeatureKind::Step && partData.grooveStepIds.contains(feature.id)))
            report.missing << QStringLiteral("%1/%2").arg(partData.featureKey(feature), slot.name);
        return;
    }
    if (slot.name == QLatin1String("position") && feature.kind != FeatureKind::Overall
        && feature.kind != FeatureKind::Bend && feature.kind != FeatureKind::Angle) {
        // Runs only for a covered slot and after all records, because a spacing may come before
        // the positions that make it derivable. Several ids in coveredBy are normal here, as holes
        // are located in more than one direction.
        for (const SpacingCandidate& candidate : run.spacing) {
            if (spacingDerivable(candidate, run.positionKeys))
                report.redundant.push_back(RedundantDimension { candidate.dimension,
                    QStringLiteral("hole spacing derivable from %1 positions").arg(partData.featureKey(feature)) });
        }
        return;
    }
    // Starts at 1 to spare the first covering dimension: with ids d3 and d7, only d7 is reported.
    for (qsizetype i = 1; i < slot.coveredBy.size(); ++i)
        report.redundant.push_back(RedundantDimension {
            slot.coveredBy[i], QStringLiteral("duplicate %1/%2").arg(partData.featureKey(feature), slot.name) });
}

// Covers an outline wall with any valid length that references its face and is measured along its
// normal. No value is compared, since a wall slot carries a direction but no expected distance.
void evaluateProfileSlot(const PartIndex& part, const AuditPartData& partData, const ProfileWallSlot& wall,
    FeatureSlot& slot, const std::vector<DimensionRecord>& records, DimensionAuditReport& report)
{
    for (const DimensionRecord& d : records) {
        if (d.state != DimensionState::Valid || !isLength(d))
            continue;
        for (const GeometryReference& reference : d.references) {
            QString key;
            if (!partLocalReferenceKey(part, reference, key) || key != wall.faceKey)
                continue;
            const bool along = d.placement.hasDirection
                ? parallelEitherSense(d.placement.direction, wall.normal, kAngularTolerance)
                : distanceLetter(d) == wall.axis;
            if (along)
                markSlotCovered(slot, d.id);
            // One reference to the wall's face settles the matter, as the direction test depends
            // on the dimension and not on the reference.
            break;
        }
    }
    if (slot.missing != 0) {
        report.missing << QStringLiteral("%1profile/%2").arg(partData.keyPrefix, slot.name);
        return;
    }
    for (qsizetype i = 1; i < slot.coveredBy.size(); ++i)
        report.redundant.push_back(RedundantDimension {
            slot.coveredBy[i], QStringLiteral("duplicate %1profile/%2").arg(partData.keyPrefix, slot.name) });
}

} // namespace velto
