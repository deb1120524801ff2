#include "console/CommandHost.h"
#include "console/CommandInterpreter.h"
#include "core/DatumRecords.h"
#include "core/DimensionService.h"
#include "core/DimensionValueText.h"
#include "core/DisplayText.h"
#include "core/GeometryTolerances.h"
#include "core/LengthMeasurements.h"
#include "core/MeasurementResult.h"
#include "core/PartIndex.h"
#include "core/ShapeCheck.h"
#include "core/SubShapeId.h"
#include "drawing/DimensionPlane.h"
#include "drawing/DrawingViewSet.h"
#include "planning/DatumManager.h"

#include <QSet>

#include <TopoDS_Shape.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <vector>

using velto::DistanceAxis;
using velto::MeasurementResult;
using velto::SubShapeKind;
using velto::SubShapeRef;

namespace {

// |axis · view direction| above this: the view foreshortens the axis.
constexpr double kInViewPlane = 0.01;

// 1, 2 or 3 for a direction along world X, Y or Z (checked in that order),
// else 0: a direction may lean off an axis as far as a recogniser allows.
int worldAxisAlong(const gp_Dir& direction)
{
    return velto::worldAxisAlong(direction, velto::kRecognitionAngleTolerance);
}

QString axisLetter(int axis)
{
    return axis == 1 ? QStringLiteral("x") : axis == 2 ? QStringLiteral("y") : QStringLiteral("z");
}

gp_Dir systemAxis(const velto::CoordinateSystemRecord& system, int axis)
{
    return axis == 1 ? system.xDir : axis == 2 ? system.yDir : system.zDir;
}

const TopoDS_Edge& edgeOf(const SubShapeRef& ref)
{
    return ref.part->edges[static_cast<size_t>(ref.index - 1)].edge;
}

const TopoDS_Face& faceOf(const SubShapeRef& ref)
{
    return ref.part->faces[static_cast<size_t>(ref.index - 1)].face;
}

const gp_Pnt& pointOf(const SubShapeRef& ref)
{
    return ref.part->vertices[static_cast<size_t>(ref.index - 1)].point;
}

MeasurementResult usageFailure()
{
    return MeasurementResult::failure(CommandInterpreter::tr("Usage: measure <type> <id> ..."));
}

} // namespace

int CommandInterpreter::worldAxisNumber(const QString& word)
{
    const QString axis = word.toLower();
    if (axis == QLatin1String("x"))
        return 1;
    if (axis == QLatin1String("y"))
        return 2;
    if (axis == QLatin1String("z"))
        return 3;
    return 0;
}

QString CommandInterpreter::formatMeasurement(const MeasurementResult& result)
{
    if (!result.ok)
        return result.error;
    // The id and the value text may carry anything a STEP name carried, so
    // every placeholder is filled in one pass.
    const QString line = tr("%1: %2 [dimension %3]")
                             .arg(velto::dimensionKindDisplayName(result.record.type),
                                 velto::formatDimensionValue(result.record), result.record.id);
    // A volume or area carries the note that its part's shape is broken.
    const bool partValue = result.record.type == velto::DimensionKind::PartVolume
        || result.record.type == velto::DimensionKind::FaceArea;
    return partValue && !result.warning.isEmpty() ? line + QLatin1Char('\n') + result.warning : line;
}

MeasurementResult CommandInterpreter::measure(const QString& line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || words.front().toLower() != QLatin1String("measure"))
        return usageFailure();
    return runMeasureCommand(words);
}

bool CommandInterpreter::resolveElement(
    const QString& text, std::optional<SubShapeKind> expected, SubShapeRef& ref, QString& error) const
{
    if (!velto::resolveSubShapeRef(*modelIndex, text, ref, error))
        return false;
    if (expected && ref.kind != *expected) {
        error = tr("\"%1\" is not the expected element type for this command").arg(text);
        return false;
    }
    return true;
}

QString CommandInterpreter::elementId(const SubShapeRef& ref)
{
    return velto::scopedSubShapeId(*ref.part, ref.kind, ref.index);
}

TopoDS_Shape CommandInterpreter::subShapeOf(const SubShapeRef& ref)
{
    switch (ref.kind) {
    case SubShapeKind::Face:
        return faceOf(ref);
    case SubShapeKind::Edge:
        return edgeOf(ref);
    case SubShapeKind::Vertex:
        return ref.part->vertices[static_cast<size_t>(ref.index - 1)].vertex;
    }
    return {};
}

bool CommandInterpreter::alignedAxisIndex(const velto::CoordinateSystemRecord& system, int axis, int& worldAxis)
{
    const int found = worldAxisAlong(systemAxis(system, axis));
    if (found == 0)
        return false;
    worldAxis = found;
    return true;
}

bool CommandInterpreter::applyDistanceView(MeasurementResult& result, const QString& viewName, QString& error)
{
    velto::DimensionRecord& record = result.record;
    if (!result.ok || record.type != velto::DimensionKind::PointDistance)
        return true;

    gp_Ax3 plane;
    if (velto::resolveDimensionPlane(record, *modelIndex, plane)) {
        record.placement.plane = gp_Pln(plane);
        record.placement.hasPlane = true;
    }

    const int axis = static_cast<int>(record.distanceAxis);
    if (axis < 1 || axis > 3) {
        if (viewName.isEmpty())
            return true;
        error = tr("A view can only be set on an axis-projected distance \u2014 pass axis x|y|z as well");
        return false;
    }

    const gp_Dir direction = velto::axisDirection(axis);
    const velto::DrawingViewSet& views = host->drawingViews();
    if (viewName.isEmpty()) {
        if (const velto::DrawingView* view = views.findViewShowingTrueLength(direction, direction))
            record.placement.viewId = view->id;
        return true;
    }
    const velto::DrawingView* view = views.findView(viewName);
    if (!view) {
        error = tr("Unknown view \"%1\"").arg(viewName);
        return false;
    }
    if (std::abs(direction.Dot(view->direction())) > kInViewPlane) {
        error = tr("View \"%1\" cannot show a %2-axis distance").arg(viewName, axisLetter(axis));
        return false;
    }
    record.placement.viewId = view->id;
    return true;
}

void CommandInterpreter::noteInvalidShape(MeasurementResult& result, const QString& partId)
{
    velto::PartIndex* part = velto::findPart(*modelIndex, partId);
    if (!result.ok || !part || velto::isPartShapeValid(*part))
        return;
    result.warning = tr("Warning: the shape of part \"%1\" is invalid; this value may be wrong")
                         .arg(velto::escapeControlCharacters(part->name));
}

MeasurementResult CommandInterpreter::runMeasureCommand(QStringList words)
{
    if (!dimensionService || !host || !modelIndex || !host->isViewerReady())
        return MeasurementResult::failure(tr("Viewer is not ready"));

    // "cs:<id>" may stand anywhere; the last one counts.
    std::optional<QString> systemWord;
    for (qsizetype i = words.size() - 1; i >= 1; --i) {
        if (words[i].startsWith(QLatin1String("cs:"), Qt::CaseInsensitive)) {
            if (!systemWord)
                systemWord = words[i].mid(3);
            words.removeAt(i);
        }
    }
    std::optional<velto::CoordinateSystemRecord> system;
    if (systemWord) {
        const QString& systemId = *systemWord;
        if (datumManager) {
            if (systemId.isEmpty() || systemId.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0)
                system = datumManager->activeCoordinateSystem();
            else
                system = datumManager->findCoordinateSystem(systemId);
        }
        if (!system) {
            return MeasurementResult::failure(systemId.isEmpty()
                    ? tr("No active coordinate system \u2014 use cs active <csId>")
                    : tr("Unknown coordinate system \"%1\" \u2014 use cs list").arg(systemId));
        }
    }

    if (words.size() < 3)
        return usageFailure();

    host->updatePixelScale();
    const gp_Dir viewDirection = host->viewDirection();
    const QString type = words[1].toLower();
    if (system && type != QLatin1String("coordinate") && type != QLatin1String("distance"))
        return MeasurementResult::failure(tr("cs:<id> applies only to measure coordinate/distance"));

    const qsizetype count = words.size();
    QString error;
    SubShapeRef a;
    SubShapeRef b;
    // Resolves words[first..] in order; the first failure is the error.
    auto resolve = [&](std::initializer_list<std::pair<SubShapeRef*, std::optional<SubShapeKind>>> wanted) {
        qsizetype i = 2;
        for (const auto& [ref, kind] : wanted) {
            if (!resolveElement(words[i++], kind, *ref, error))
                return false;
        }
        return true;
    };
    constexpr std::optional<SubShapeKind> anyKind;
    constexpr auto edge = SubShapeKind::Edge;
    constexpr auto face = SubShapeKind::Face;
    constexpr auto vertex = SubShapeKind::Vertex;

    MeasurementResult result;
    if (type == QLatin1String("edge") && count == 3) {
        if (!resolve({ { &a, edge } }))
            return MeasurementResult::failure(error);
        result = dimensionService->addStraightEdgeLength(edgeOf(a), elementId(a), viewDirection);
    } else if (type == QLatin1String("distance") && count >= 4) {
        // A line longer than the longest accepted form answers with the
        // distance usage, which shows the options, rather than the general
        // one.
        if (count > 6)
            return MeasurementResult::failure(tr("Usage: measure distance <V> <V> [x|y|z] [view]"));
        if (!resolve({ { &a, vertex }, { &b, vertex } }))
            return MeasurementResult::failure(error);
        int axis = 0;
        QString viewName;
        for (qsizetype i = 4; i < count; ++i) {
            const QString option = words[i].toLower();
            if (option == QLatin1String("aligned"))
                axis = 0;
            else if (const int number = worldAxisNumber(option))
                axis = number;
            else if (viewName.isEmpty())
                viewName = option;
            else
                return MeasurementResult::failure(tr("Usage: measure distance <V> <V> [x|y|z] [view]"));
        }

        const gp_Pnt& pointA = pointOf(a);
        const gp_Pnt& pointB = pointOf(b);
        bool inSystemDirection = false;
        if (system) {
            if (axis == 0)
                return MeasurementResult::failure(tr("Specify x, y or z to measure distance in a coordinate system"));
            int worldAxis = 0;
            if (alignedAxisIndex(*system, axis, worldAxis))
                axis = worldAxis;
            else
                inSystemDirection = true;
        } else if (axis == 0 && pointA.Distance(pointB) > velto::kCoincidentPointTolerance) {
            axis = worldAxisAlong(gp_Dir(gp_Vec(pointA, pointB)));
        }

        if (inSystemDirection) {
            // An oblique frame axis has no drawing view of its own to snap to.
            result = dimensionService->measureDirectionalDistance(pointA, elementId(a), pointB, elementId(b),
                viewDirection, static_cast<DistanceAxis>(axis), systemAxis(*system, axis));
        } else {
            // The view is settled before the record is stored, so that the
            // new dimension is one undo step and a refused view stores nothing.
            result = velto::measurePointOffset(
                pointA, elementId(a), pointB, elementId(b), viewDirection, static_cast<DistanceAxis>(axis));
            if (result.ok) {
                if (!applyDistanceView(result, viewName, error))
                    return MeasurementResult::failure(error);
                result = dimensionService->commitMeasurement(std::move(result.record));
            }
        }
    } else if (type == QLatin1String("radius") && count == 3) {
        if (!resolve({ { &a, edge } }))
            return MeasurementResult::failure(error);
        result = dimensionService->addRadius(edgeOf(a), elementId(a));
    } else if (type == QLatin1String("diameter") && count == 3) {
        if (!resolve({ { &a, edge } }))
            return MeasurementResult::failure(error);
        result = dimensionService->addDiameter(edgeOf(a), elementId(a));
    } else if (type == QLatin1String("angle") && count == 4) {
        if (!resolve({ { &a, edge }, { &b, edge } }))
            return MeasurementResult::failure(error);
        result = dimensionService->addEdgeAngle(edgeOf(a), elementId(a), edgeOf(b), elementId(b));
    } else if (type == QLatin1String("minimum") && count == 4) {
        if (!resolve({ { &a, anyKind }, { &b, anyKind } }))
            return MeasurementResult::failure(error);
        result = dimensionService->measureMinimumDistance(
            subShapeOf(a), elementId(a), subShapeOf(b), elementId(b), viewDirection);
    } else if (type == QLatin1String("smart") && count == 4) {
        if (!resolve({ { &a, anyKind }, { &b, anyKind } }))
            return MeasurementResult::failure(error);
        result = chooseSmartMeasurement(subShapeOf(a), elementId(a), subShapeOf(b), elementId(b));
    } else if (type == QLatin1String("face-angle") && count == 4) {
        if (!resolve({ { &a, face }, { &b, face } }))
            return MeasurementResult::failure(error);
        result = dimensionService->measureFaceAngle(faceOf(a), elementId(a), faceOf(b), elementId(b));
    } else if (type == QLatin1String("edge-face") && count == 4) {
        if (!resolve({ { &a, edge }, { &b, face } }))
            return MeasurementResult::failure(error);
        result = dimensionService->measureEdgeFaceAngle(edgeOf(a), elementId(a), faceOf(b), elementId(b));
    } else if (type == QLatin1String("three-point") && count == 5) {
        SubShapeRef c;
        if (!resolve({ { &a, vertex }, { &b, vertex }, { &c, vertex } }))
            return MeasurementResult::failure(error);
        result = dimensionService->measureThreePointAngle(
            pointOf(a), elementId(a), pointOf(b), elementId(b), pointOf(c), elementId(c));
    } else if (type == QLatin1String("arc") && count == 3) {
        if (!resolve({ { &a, edge } }))
            return MeasurementResult::failure(error);
        result = dimensionService->measureArcLength(edgeOf(a), elementId(a));
    } else if (type == QLatin1String("wire") && count >= 3) {
        std::vector<TopoDS_Edge> edges;
        QStringList ids;
        QSet<QString> named;
        for (qsizetype i = 2; i < count; ++i) {
            SubShapeRef ref;
            if (!resolveElement(words[i], edge, ref, error))
                return MeasurementResult::failure(error);
            // A wire runs through each edge once; a repeat would count its
            // length again.
            const QString id = elementId(ref);
            if (named.contains(id))
                return MeasurementResult::failure(
                    tr("Edge \"%1\" is named twice; a wire names each edge once").arg(words[i]));
            named.insert(id);
            edges.push_back(edgeOf(ref));
            ids << id;
        }
        result = dimensionService->measureWireLength(edges, ids);
    } else if (type == QLatin1String("coordinate") && (count == 4 || count == 7)) {
        if (!resolve({ { &a, vertex } }))
            return MeasurementResult::failure(error);
        const int axis = worldAxisNumber(words[3]);
        if (system) {
            if (count == 7)
                return MeasurementResult::failure(tr("cs:<id> cannot be combined with an explicit origin"));
            if (axis == 0)
                return MeasurementResult::failure(tr("Coordinate axis must be x, y or z"));
            int code = axis;
            alignedAxisIndex(*system, axis, code);
            result = dimensionService->measureCoordinateInView(pointOf(a), elementId(a),
                static_cast<DistanceAxis>(code), system->origin, systemAxis(*system, axis), viewDirection);
        } else {
            gp_Pnt origin(0.0, 0.0, 0.0);
            if (count == 7) {
                double xyz[3] = { 0.0, 0.0, 0.0 };
                for (int i = 0; i < 3; ++i) {
                    bool ok = false;
                    xyz[i] = words[4 + i].toDouble(&ok);
                    // "nan" and "inf" convert too, but no coordinate is
                    // measured from them.
                    if (!ok || !std::isfinite(xyz[i]))
                        return MeasurementResult::failure(tr("Coordinate origin must contain three numbers"));
                }
                origin.SetCoord(xyz[0], xyz[1], xyz[2]);
            }
            result = dimensionService->measureCoordinate(
                pointOf(a), elementId(a), static_cast<DistanceAxis>(axis), origin, viewDirection);
        }
    } else if (type == QLatin1String("area") && count == 3) {
        if (!resolve({ { &a, face } }))
            return MeasurementResult::failure(error);
        result = dimensionService->measureFaceArea(faceOf(a), elementId(a));
        noteInvalidShape(result, a.part->id);
    } else if (type == QLatin1String("volume") && count == 3) {
        const velto::PartIndex* part = velto::findPart(*modelIndex, words[2]);
        if (!part)
            return MeasurementResult::failure(tr("Unknown part \"%1\"").arg(words[2]));
        result = dimensionService->measurePartVolume(part->shape, part->id);
        noteInvalidShape(result, part->id);
    } else if (type == QLatin1String("center") && count == 4) {
        if (!resolve({ { &a, anyKind }, { &b, anyKind } }))
            return MeasurementResult::failure(error);
        if (a.kind != SubShapeKind::Edge || b.kind != SubShapeKind::Edge)
            return MeasurementResult::failure(tr("Center distance requires two circular edge ids"));
        result
            = dimensionService->measureCenterDistance(edgeOf(a), elementId(a), edgeOf(b), elementId(b), viewDirection);
    } else if (type == QLatin1String("axis") && count == 4) {
        if (!resolve({ { &a, anyKind }, { &b, anyKind } }))
            return MeasurementResult::failure(error);
        result = dimensionService->measureAxisDistance(
            subShapeOf(a), elementId(a), subShapeOf(b), elementId(b), viewDirection);
    } else if (type == QLatin1String("plane-distance") && count == 4) {
        if (!resolve({ { &a, face }, { &b, face } }))
            return MeasurementResult::failure(error);
        result = dimensionService->measureParallelFaceDistance(
            faceOf(a), elementId(a), faceOf(b), elementId(b), viewDirection);
    } else {
        return usageFailure();
    }

    if (system && result.ok && !result.record.id.isEmpty()) {
        dimensionService->assignCoordinateSystem(result.record.id, system->id, system->ownerId);
        result.record.coordinateSystemId = system->id;
        result.record.ownerPartId = system->ownerId;
    }
    host->showMeasurementResult(result);
    host->redraw();
    return result;
}
