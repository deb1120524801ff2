/*
 * Describes a model as indented JSON text in two forms: the bare geometry of its parts (faces,
 * edges, vertices) and the features recognized on them. Both walk the parts of the model, skip
 * those the filter does not select, build one object per part and wrap the list together with the
 * units. Coordinates and lengths go through one rounding helper. Faces, edges and vertices are
 * named by a letter and their index, which lets the lists of one refer to entries of another.
 * Recognition runs here only if no cache is given.
 */
#include "recognition/ModelDescriptionJson.h"

#include "recognition/cache/FeatureCache.h"
#include "recognition/features/RecognitionHelpers.h"
#include "recognition/graph/FeatureGraph.h"

#include <QJsonDocument>

namespace velto {

namespace {

// Rounded, with a negative zero (a coordinate of -1e-12) written as 0.
double rounded(double value)
{
    // In the default rounding mode -0.0 + 0.0 is +0.0 and other values are unchanged, so the
    // addition is not redundant. It has to follow the rounding, which is what can make -1e-12 a
    // negative zero.
    return roundForJson(value) + 0.0;
}

// QJsonObject keeps its keys sorted, so the order of the inserts here and in the functions below
// has no effect on the text.
QString documentText(const ModelIndex& model, const QJsonArray& parts)
{
    QJsonObject root;
    root.insert(QStringLiteral("parts"), parts);
    root.insert(QStringLiteral("units"), model.units);
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

// Ids are compared exactly. A filter that fits no part is no error: the document then has an empty
// "parts" list.
bool selected(const PartIndex& part, const QString& filter)
{
    return filter.isEmpty() || part.id == filter;
}

QJsonObject faceJson(const FaceRecord& face)
{
    QJsonObject json;
    json.insert(QStringLiteral("area"), rounded(face.area()));
    // Both axis members depend on this flag, so a reader must expect faces without them.
    if (face.hasAxis) {
        // A plane's direction is read as its normal, so it is the one that
        // points out of the material; a turned surface's axis has no side.
        const gp_Dir direction
            = face.surfaceKind == SurfaceKind::Plane ? orientedPlaneNormal(face) : face.axisDirection;
        json.insert(QStringLiteral("axisDir"), pointJsonArray(direction.XYZ()));
        json.insert(QStringLiteral("axisOrigin"), pointJsonArray(face.axisOrigin.XYZ()));
    }
    json.insert(QStringLiteral("centroid"), pointJsonArray(face.centroid().XYZ()));
    json.insert(QStringLiteral("edges"), subShapeIdArray(QLatin1Char('E'), face.adjacentEdges));
    json.insert(QStringLiteral("id"), QStringLiteral("F%1").arg(face.index));
    json.insert(QStringLiteral("kind"), surfaceKindName(face.surfaceKind));
    if (face.hasRadius)
        json.insert(QStringLiteral("radius"), rounded(face.radius));
    return json;
}

QJsonObject edgeJson(const EdgeRecord& edge)
{
    QJsonObject json;
    // Independent of `closed`: an arc has center, axis and radius as well as end points, a full
    // circle has the first three only.
    if (edge.isCircle) {
        json.insert(QStringLiteral("axisDir"), pointJsonArray(edge.circleAxis.Direction().XYZ()));
        json.insert(QStringLiteral("center"), pointJsonArray(edge.circleCenter.XYZ()));
        json.insert(QStringLiteral("radius"), rounded(edge.circleRadius));
    }
    json.insert(QStringLiteral("closed"), edge.closed);
    json.insert(QStringLiteral("faces"), subShapeIdArray(QLatin1Char('F'), edge.adjacentFaces));
    // A closed edge ends where it starts, so two equal points would tell no more than "closed"
    // does.
    if (!edge.closed) {
        json.insert(QStringLiteral("from"), pointJsonArray(edge.firstPoint.XYZ()));
        json.insert(QStringLiteral("to"), pointJsonArray(edge.lastPoint.XYZ()));
    }
    json.insert(QStringLiteral("id"), QStringLiteral("E%1").arg(edge.index));
    json.insert(QStringLiteral("kind"), curveKindName(edge.curveKind));
    json.insert(QStringLiteral("length"), rounded(edge.length));
    return json;
}

// `failure` is the recognition error for this part, empty if there was none. The graph is written
// either way, with whatever it holds.
QJsonObject partFeaturesJson(const PartIndex& part, const FeatureGraph& graph, const QString& failure)
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), part.id);
    json.insert(QStringLiteral("name"), part.name);
    json.insert(QStringLiteral("archetype"), graph.archetype);
    if (graph.hasAxis) {
        QJsonObject axis;
        writeAxisJson(axis, graph.axis.Direction());
        json.insert(QStringLiteral("mainAxis"), axis);
    }
    if (part.hasBounds()) {
        // Subtracted before rounding, so the size is rounded once and not put together from two
        // rounded corners. A box from (-10, 0, 0) to (30, 20, 5) gives x 40, y 20, z 5.
        const gp_XYZ extent = part.boundsMax().XYZ() - part.boundsMin().XYZ();
        json.insert(QStringLiteral("overall"),
            QJsonObject { { QStringLiteral("x"), rounded(extent.X()) }, { QStringLiteral("y"), rounded(extent.Y()) },
                { QStringLiteral("z"), rounded(extent.Z()) } });
    }
    QJsonArray features;
    for (const Feature& feature : graph.features)
        features.append(featureJson(feature));
    json.insert(QStringLiteral("features"), features);
    // Relations are left out when there are none, unlike "features", which is written even as an
    // empty list.
    if (!graph.relations.empty()) {
        QJsonArray relations;
        for (const FeatureRelation& relation : graph.relations) {
            relations.append(QJsonObject { { QStringLiteral("from"), relation.from },
                { QStringLiteral("kind"), relation.kind }, { QStringLiteral("to"), relation.to } });
        }
        json.insert(QStringLiteral("relations"), relations);
    }
    // Without it a part whose recognition failed would read as a part
    // without features.
    if (!failure.isEmpty())
        json.insert(QStringLiteral("recognitionError"), failure);
    return json;
}

} // namespace

// Points of both documents pass through here, which gives their coordinates the same rounding and
// the order x, y, z.
QJsonArray pointJsonArray(double x, double y, double z)
{
    return QJsonArray { rounded(x), rounded(y), rounded(z) };
}

QJsonArray pointJsonArray(const gp_XYZ& xyz)
{
    return pointJsonArray(xyz.X(), xyz.Y(), xyz.Z());
}

// 'E' with 3 and 7 gives ["E3", "E7"]. Order and repeats are kept as they are in `indices`.
QJsonArray subShapeIdArray(QChar letter, const std::vector<int>& indices)
{
    QJsonArray ids;
    for (const int index : indices)
        ids.append(QString(QString(letter) + QString::number(index)));
    return ids;
}

// Works on a copy of the parameters, so the feature itself is not changed by the members added
// here.
QJsonObject featureJson(const Feature& feature)
{
    // The parameters first, so that the four fixed members win over a
    // parameter of the same name.
    QJsonObject json = feature.params;
    if (!feature.edges.isEmpty())
        json.insert(QStringLiteral("edges"), QJsonArray::fromStringList(feature.edges));
    if (!feature.faces.isEmpty())
        json.insert(QStringLiteral("faces"), QJsonArray::fromStringList(feature.faces));
    json.insert(QStringLiteral("id"), feature.id);
    json.insert(QStringLiteral("kind"), featureKindKey(feature.kind));
    return json;
}

// The three lists are present even when empty, whereas the box corners are missing for a part
// without bounds. Edges refer to faces by id and faces to edges, so the letters used here, in
// faceJson and in edgeJson have to stay in step.
QJsonObject partGeometryJson(const PartIndex& part)
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), part.id);
    json.insert(QStringLiteral("name"), part.name);
    if (part.hasBounds()) {
        json.insert(QStringLiteral("bboxMax"), pointJsonArray(part.boundsMax().XYZ()));
        json.insert(QStringLiteral("bboxMin"), pointJsonArray(part.boundsMin().XYZ()));
    }
    QJsonArray faces;
    for (const FaceRecord& face : part.faces)
        faces.append(faceJson(face));
    json.insert(QStringLiteral("faces"), faces);
    QJsonArray edges;
    for (const EdgeRecord& edge : part.edges)
        edges.append(edgeJson(edge));
    json.insert(QStringLiteral("edges"), edges);
    QJsonArray vertices;
    for (const VertexRecord& vertex : part.vertices) {
        vertices.append(QJsonObject { { QStringLiteral("id"), QStringLiteral("V%1").arg(vertex.index) },
            { QStringLiteral("point"), pointJsonArray(vertex.point.XYZ()) } });
    }
    json.insert(QStringLiteral("vertices"), vertices);
    return json;
}

// Reads only what the index already holds; no recognition is run.
QString describeGeometryJson(const ModelIndex& model, const QString& partFilter)
{
    QJsonArray parts;
    for (const PartIndex& part : model.parts) {
        if (selected(part, partFilter))
            parts.append(partGeometryJson(part));
    }
    return documentText(model, parts);
}

// `cache` may be null; recognition then runs afresh for each selected part on every call. Parts
// the filter leaves out are skipped before either path, so they cost no recognition here.
QString describeFeaturesJson(const ModelIndex& model, const QString& partFilter, FeatureCache* cache)
{
    QJsonArray parts;
    for (const PartIndex& part : model.parts) {
        if (!selected(part, partFilter))
            continue;
        if (cache) {
            // Held by reference and used up before the next part is asked for, so nothing here
            // relies on it staying valid across calls for other parts.
            const FeatureGraph& graph = cache->featureGraph(part);
            parts.append(partFeaturesJson(part, graph, cache->featureGraphFailure(part.id)));
        } else {
            // Declared inside the loop, so the error of one part cannot show up on the next. A
            // failure becomes a text in that part's object, and the remaining parts are still
            // described.
            QString failure;
            const FeatureGraph graph = recognizeFeaturesCatching(part, failure);
            parts.append(partFeaturesJson(part, graph, failure));
        }
    }
    return documentText(model, parts);
}

} // namespace velto
