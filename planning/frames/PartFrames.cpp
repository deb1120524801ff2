/*
 * Turns a part's body geometry into a right-handed frame and keeps that frame in the DatumManager
 * under a stable id. ensurePartCoordinateSystem drives the part path: makePartCoordinateSystem
 * computes the axes and the origin, partCoordinateSystemId then settles which id the record goes
 * under, and the record is added or updated. The geometry helpers only read the PartIndex, so what
 * lasts between calls lives in the manager. The assembly frame takes a shorter path, with no
 * geometry involved.
 */
#include "planning/frames/PartFrames.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "core/ReferenceIds.h"
#include "planning/DatumManager.h"

#include <gp_Lin.hxx>
#include <gp_Vec.hxx>
#include <gp_XYZ.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velto {

namespace {

// Largest distance, in model units, from a face's axis origin to a group's axis line at which the
// two cylinders still count as coaxial.
constexpr double kCoaxialDistance = 0.01;
constexpr double kDominantShare = 0.25;
// Compared with squared lengths, so a vector up to 1e-6 long counts as zero.
constexpr double kZeroSquared = 1e-12;

const QString kPartFramePrefix = QStringLiteral("cs-part-");

// The component of `vector` across `axis`, normalised, when it is not zero.
std::optional<gp_Dir> across(const gp_XYZ& vector, const gp_Dir& axis)
{
    // Taking away the share along the axis leaves what is square to it: (3, 0, 4) across Z leaves
    // (3, 0, 0), returned as (1, 0, 0).
    const gp_XYZ rest = vector - axis.XYZ() * vector.Dot(axis.XYZ());
    // gp_Dir throws when built from a zero vector, so a vector parallel to the axis has to leave
    // here.
    if (rest.SquareModulus() <= kZeroSquared)
        return std::nullopt;
    return gp_Dir(rest);
}

gp_Dir crossed(const gp_Dir& z, const gp_Dir& x)
{
    // Z cross X, in this order, gives the Y of a right-handed frame: (0, 0, 1) and (1, 0, 0) give
    // (0, 1, 0). Swapping the operands would flip Y.
    return gp_Dir(z.XYZ().Crossed(x.XYZ()));
}

// The lowest corner of the body vertices' box measured in the frame's own
// axes, or `fallback` without vertices. A loose wireframe's corner is no
// corner of the part.
gp_Pnt lowestCorner(const PartIndex& part, const gp_Dir& x, const gp_Dir& y, const gp_Dir& z, const gp_Pnt& fallback)
{
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double minZ = minX;
    bool any = false;
    for (const VertexRecord& vertex : part.vertices) {
        if (!vertex.inBody)
            continue;
        any = true;
        const gp_XYZ p = vertex.point.XYZ();
        minX = std::min(minX, p.Dot(x.XYZ()));
        minY = std::min(minY, p.Dot(y.XYZ()));
        minZ = std::min(minZ, p.Dot(z.XYZ()));
    }
    if (!any)
        return fallback;
    // The minima are coordinates along the frame's axes; as those axes are orthonormal, summing
    // axis times minimum turns them back into a world point. It need not be a vertex: (0, 5, 0)
    // and (3, 0, 0) on world axes give (0, 0, 0).
    return gp_Pnt(x.XYZ() * minX + y.XYZ() * minY + z.XYZ() * minZ);
}

// Id suffixes a colliding part frame may carry: "-<n>" with n from 2.
bool isSuffixedId(const QString& id, const QString& base)
{
    if (!id.startsWith(base + QLatin1Char('-')))
        return false;
    bool ok = false;
    const int n = id.mid(base.size() + 1).toInt(&ok);
    // Rebuilding the id from the number admits only the spelling partCoordinateSystemId produces:
    // "-02" parses as 2 but is rejected, and "-1" fails the lower limit.
    return ok && n >= 2 && id == base + QLatin1Char('-') + QString::number(n);
}

} // namespace

QString sanitizeIdToken(const QString& text)
{
    QString token;
    // Whole code points, not UTF-16 units, so a letter stored as a surrogate pair is judged as one
    // character instead of becoming two dashes.
    const QList<uint> codePoints = text.trimmed().toUcs4();
    for (const uint codePoint : codePoints) {
        const auto c = static_cast<char32_t>(codePoint);
        if (QChar::isLetter(c) || QChar::isDigit(c))
            token += QString::fromUcs4(&c, 1);
        else
            token += QLatin1Char('-');
    }
    // One replace pass only halves a long run ("----" gives "--"), hence the loop. Afterwards a
    // single dash at most is left at either end: "Plate (2)" goes through "Plate--2-" and
    // "Plate-2-" to "plate-2".
    while (token.contains(QLatin1String("--")))
        token.replace(QLatin1String("--"), QLatin1String("-"));
    if (token.startsWith(QLatin1Char('-')))
        token.remove(0, 1);
    if (token.endsWith(QLatin1Char('-')))
        token.chop(1);
    return token.isEmpty() ? QStringLiteral("root") : token.toLower();
}

gp_Dir perpendicularDirection(const gp_Dir& direction)
{
    const gp_Dir world[3] = { gp_Dir(1, 0, 0), gp_Dir(0, 1, 0), gp_Dir(0, 0, 1) };
    int best = 0;
    for (int i = 1; i < 3; ++i) {
        // The strict comparison keeps the earlier axis on a tie, so the result is repeatable: for
        // Z both X and Y score 0 and X wins. The smallest of the three values cannot exceed about
        // 0.577, so the projection below stays far from zero length.
        if (std::abs(world[i].Dot(direction)) < std::abs(world[best].Dot(direction)))
            best = i;
    }
    return across(world[best].XYZ(), direction).value_or(world[0]);
}

std::optional<CylinderAxis> findDominantCylinderAxis(const PartIndex& part)
{
    // The share is taken of the whole body area, bores included, although bores cannot form a
    // group themselves. The check on the total also keeps the later division away from zero.
    double total = 0.0;
    for (const FaceRecord& face : part.faces) {
        if (face.inBody)
            total += face.area();
    }
    if (part.faces.empty() || total <= 0.0)
        return std::nullopt;

    struct Group {
        CylinderAxis axis;
        double area = 0.0;
    };
    std::vector<Group> groups;
    for (const FaceRecord& face : part.faces) {
        // A cylinder with its material outside is a bore, never the axis a
        // part is turned about.
        if (!face.inBody || face.surfaceKind != SurfaceKind::Cylinder || !face.hasAxis || !face.outwardFromAxis)
            continue;
        // Each face joins the first group that fits, measured against the axis of the face that
        // opened the group; that axis is not averaged as faces join. Its sense therefore becomes
        // the sense of the result, and face order can matter near the tolerance.
        auto joined = std::find_if(groups.begin(), groups.end(), [&](const Group& group) {
            return parallelEitherSense(group.axis.direction, face.axisDirection, kRecognitionAngleTolerance)
                && gp_Lin(group.axis.point, group.axis.direction).Distance(face.axisOrigin) <= kCoaxialDistance;
        });
        if (joined != groups.end())
            joined->area += face.area();
        else
            groups.push_back({ { face.axisOrigin, face.axisDirection }, face.area() });
    }
    const Group* best = nullptr;
    for (const Group& group : groups) {
        if (!best || group.area > best->area)
            best = &group;
    }
    // Summing by group lets a stepped shaft qualify: coaxial faces of 15 and 12 out of 100 would
    // each fail alone, but together reach 0.27.
    if (!best || best->area / total < kDominantShare)
        return std::nullopt;
    return best->axis;
}

gp_Dir turnedPartXDirection(const PartIndex& part, const gp_Dir& axisDirection)
{
    const EdgeRecord* longest = nullptr;
    for (const EdgeRecord& edge : part.edges) {
        if (!edge.inBody || edge.curveKind != CurveKind::Line)
            continue;
        const gp_XYZ vector = edge.lastPoint.XYZ() - edge.firstPoint.XYZ();
        // The length test must come first, because gp_Dir cannot take a zero vector. Parallel
        // edges are dropped since they leave no usable direction across the axis.
        if (vector.SquareModulus() <= kZeroSquared
            || parallelEitherSense(gp_Dir(vector), axisDirection, kRecognitionAngleTolerance))
            continue;
        if (!longest || edge.length > longest->length)
            longest = &edge;
    }
    if (longest) {
        if (const auto x = across(longest->lastPoint.XYZ() - longest->firstPoint.XYZ(), axisDirection))
            return *x;
    }
    // Without a usable edge, as on a plain cylinder, X still has to be defined and repeatable, so
    // it comes from a world axis.
    return perpendicularDirection(axisDirection);
}

const EdgeRecord* findExtremeParallelEdge(const PartIndex& part, const gp_Dir& direction, const gp_Dir& acrossDir)
{
    const EdgeRecord* lowest = nullptr;
    double lowestValue = 0.0;
    for (const EdgeRecord& edge : part.edges) {
        if (!edge.inBody || edge.curveKind != CurveKind::Line)
            continue;
        const gp_XYZ vector = edge.lastPoint.XYZ() - edge.firstPoint.XYZ();
        if (vector.SquareModulus() <= kZeroSquared
            || !parallelEitherSense(gp_Dir(vector), direction, kRecognitionAngleTolerance))
            continue;
        // Midpoints are compared so that an edge slightly off parallel is ranked by its middle,
        // not by whichever end is listed first. The edge (0, 2, 0) to (10, 2, 0) scores 2 along Y.
        const double value = ((edge.firstPoint.XYZ() + edge.lastPoint.XYZ()) * 0.5).Dot(acrossDir.XYZ());
        if (!lowest || value < lowestValue) {
            lowest = &edge;
            lowestValue = value;
        }
    }
    // Points into part.edges, so it is valid only as long as that container is left unchanged.
    return lowest;
}

CoordinateSystemRecord makePartCoordinateSystem(const PartIndex& part)
{
    CoordinateSystemRecord record;
    // Provisional: the token alone cannot tell colliding parts apart, so
    // ensurePartCoordinateSystem overwrites this id before storing.
    record.id = kPartFramePrefix + sanitizeIdToken(part.id);
    record.name = part.name.trimmed().isEmpty() ? QStringLiteral("Part %1").arg(part.id) : part.name;
    record.type = CoordinateSystemType::Part;
    record.ownerId = part.id;
    record.source = QStringLiteral("auto");

    const gp_Pnt boxMin = part.hasBodyBounds() ? part.bodyBoundsMin() : gp_Pnt(0.0, 0.0, 0.0);

    // Tried before planar faces, so a shaft with a large end face is still oriented by its axis.
    if (const auto axis = findDominantCylinderAxis(part)) {
        const gp_Dir z = axis->direction;
        const gp_Dir x = turnedPartXDirection(part, z);
        record.zDir = z;
        record.xDir = x;
        record.yDir = crossed(z, x);
        record.origin = axis->point;
        // Heights are measured from the axis point along Z, and the origin slides down the axis by
        // the smallest. With the point at height 10 and vertices from 0 to 40, the smallest is -10
        // and the origin lands at height 0.
        double lowest = std::numeric_limits<double>::infinity();
        for (const VertexRecord& vertex : part.vertices) {
            if (vertex.inBody)
                lowest = std::min(lowest, z.XYZ().Dot(vertex.point.XYZ() - axis->point.XYZ()));
        }
        // Still infinite when no body vertex was seen; the origin then stays at the cylinder's own
        // axis point.
        if (std::isfinite(lowest))
            record.origin = gp_Pnt(axis->point.XYZ() + z.XYZ() * lowest);
        return record;
    }

    const FaceRecord* largest = nullptr;
    for (const FaceRecord& face : part.faces) {
        // The strict comparison lets the first of equally large faces win, so the frame follows
        // face order in a symmetric part.
        if (face.inBody && face.surfaceKind == SurfaceKind::Plane && face.hasAxis
            && (!largest || face.area() > largest->area()))
            largest = &face;
    }
    if (largest) {
        const gp_Dir z = largest->axisDirection;
        const EdgeRecord* longest = nullptr;
        // The list holds edge numbers, which edgeByNumber resolves; a number it cannot resolve is
        // passed over.
        for (const int edgeIndex : largest->adjacentEdges) {
            const EdgeRecord* found = edgeByNumber(part, edgeIndex);
            if (found == nullptr)
                continue;
            const EdgeRecord& edge = *found;
            if (edge.curveKind == CurveKind::Line && (!longest || edge.length > longest->length))
                longest = &edge;
        }
        std::optional<gp_Dir> x;
        if (longest)
            x = across(longest->lastPoint.XYZ() - longest->firstPoint.XYZ(), z);
        record.zDir = z;
        // X is the face's longest straight edge with any share along the normal removed, so it is
        // square to Z. A face bounded only by curves, such as a disc, takes the perpendicular
        // direction instead.
        record.xDir = x.value_or(perpendicularDirection(z));
        record.yDir = crossed(z, record.xDir);
        // Must follow the axis assignments, since the corner is measured along them.
        record.origin = lowestCorner(part, record.xDir, record.yDir, record.zDir, boxMin);
        return record;
    }

    // No planar face to orient by: world axes.
    record.origin = part.hasBodyBounds()
        ? part.bodyBoundsMin()
        : lowestCorner(part, record.xDir, record.yDir, record.zDir, gp_Pnt(0.0, 0.0, 0.0));
    return record;
}

QString partCoordinateSystemId(const DatumManager& manager, const QString& partId)
{
    const QString base = kPartFramePrefix + sanitizeIdToken(partId);
    // The part's own frame, wherever an earlier collision put it, or the
    // automatic frame a reopened project found the part under another id. A
    // dangling frame names a part the model no longer has.
    for (const CoordinateSystemRecord& system : manager.coordinateSystems()) {
        if (system.type == CoordinateSystemType::Part && system.ownerId == partId && !system.dangling
            && (system.id == base || isSuffixedId(system.id, base) || system.source == QLatin1String("auto")))
            return system.id;
    }
    QString id = base;
    // Tests ids alone, so a dangling frame or one of another type also blocks its id. Parts "A 1"
    // and "A-1" both give the token "a-1"; the second gets "cs-part-a-1-2".
    for (int n = 2; manager.findCoordinateSystem(id); ++n)
        id = base + QLatin1Char('-') + QString::number(n);
    return id;
}

std::optional<CoordinateSystemRecord> findPartCoordinateSystem(const DatumManager& manager, const QString& partId)
{
    for (const CoordinateSystemRecord& system : manager.coordinateSystems()) {
        // Neither id nor source is checked, unlike in partCoordinateSystemId, so a part owning
        // several frames may get a different one here.
        if (system.type == CoordinateSystemType::Part && system.ownerId == partId && !system.dangling)
            return system;
    }
    return std::nullopt;
}

QString ensurePartCoordinateSystem(DatumManager& manager, const PartIndex& part, QString* error)
{
    CoordinateSystemRecord record = makePartCoordinateSystem(part);
    record.id = partCoordinateSystemId(manager, part.id);
    const std::optional<CoordinateSystemRecord> stored = manager.findCoordinateSystem(record.id);
    if (!stored) {
        // Copied first, because the record is moved from in the call that follows.
        const QString id = record.id;
        return manager.addCoordinateSystem(std::move(record), error) ? id : QString();
    }
    if (stored->locked)
        return stored->id;
    // The fresh record knows no parent, so without this line a refresh would drop the stored one.
    // Other fields, the name among them, are sent as newly computed.
    record.parentId = stored->parentId;
    const QString id = record.id;
    return manager.updateCoordinateSystem(std::move(record), error) ? id : QString();
}

QString ensureAssemblyCoordinateSystem(DatumManager& manager, const QString& assemblyId)
{
    CoordinateSystemRecord record;
    // A non-blank id made only of punctuation still gives a valid name: "--" becomes
    // "cs-assembly-root".
    record.id = assemblyId.trimmed().isEmpty() ? QStringLiteral("cs-assembly")
                                               : QStringLiteral("cs-assembly-") + sanitizeIdToken(assemblyId);
    record.name = QStringLiteral("Assembly");
    record.type = CoordinateSystemType::Assembly;
    record.ownerId = assemblyId;
    record.source = QStringLiteral("auto");
    const QString id = record.id;
    const std::optional<CoordinateSystemRecord> stored = manager.findCoordinateSystem(id);
    if (!stored)
        manager.addCoordinateSystem(std::move(record));
    else if (!stored->locked)
        manager.updateCoordinateSystem(std::move(record));
    return id;
}

} // namespace velto
