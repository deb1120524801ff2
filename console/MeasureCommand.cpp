/*
 * Turns a "measure ..." line into a dimension. measure() splits the line; runMeasureCommand()
 * strips the "cs:" words, picks a row of the measureForms() table by type and word count, resolves
 * the row's ids into a MeasureCall and runs the row's builder, which works through the dimension
 * service. Unless the builder refused the line, the result is then linked to its coordinate
 * system, shown and redrawn. resolveElement() and applyDistanceView() dereference modelIndex and
 * host without a check, so runMeasureCommand() has to test them first.
 */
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

#include <algorithm>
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

// Anything but 1 and 2 gives "z", so a caller must rule out 0 (no axis) before asking.
QString axisLetter(int axis)
{
    return axis == 1 ? QStringLiteral("x") : axis == 2 ? QStringLiteral("y") : QStringLiteral("z");
}

// Takes the numbering of worldAxisNumber(), but counts along the frame's own axes. As in
// axisLetter(), 0 would pass for z.
gp_Dir systemAxis(const velto::CoordinateSystemRecord& system, int axis)
{
    return axis == 1 ? system.xDir : axis == 2 ? system.yDir : system.zDir;
}

// Indices in a SubShapeRef start at 1 and the vectors at 0, so index 1 reads edges[0]. Neither
// kind nor range is checked here: the reference must have been resolved as an edge. The result
// refers into the part's index and lives no longer than that does.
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

// Returns 0 for a word that names no axis. measureDistanceLine() relies on this to tell an axis
// option from a view name.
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
    // The id and the value text may carry anything a STEP name or an older
    // project carried, so every placeholder is filled in one pass, and the
    // value (whose texts above and below stand on lines of their own) keeps
    // to the reply's one line.
    const QString line = tr("%1: %2 [dimension %3]")
                             .arg(velto::dimensionKindDisplayName(result.record.type),
                                 velto::escapeControlCharacters(velto::formatDimensionValue(result.record)),
                                 velto::escapeControlCharacters(result.record.id));
    // A volume or area carries the note that its part's shape is broken.
    const bool partValue = result.record.type == velto::DimensionKind::PartVolume
        || result.record.type == velto::DimensionKind::FaceArea;
    // For other kinds a warning in the result is left out of the reply.
    return partValue && !result.warning.isEmpty() ? line + QLatin1Char('\n') + result.warning : line;
}

MeasurementResult CommandInterpreter::measure(const QString& line)
{
    // simplified() turns tabs and runs of blanks into single spaces, so the word count that
    // selects a form does not depend on spacing. There is no quoting: an id with a space in it
    // becomes two words.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || words.front().toLower() != QLatin1String("measure"))
        return usageFailure();
    return runMeasureCommand(words);
}

// An empty expected kind accepts any element. When the kind is wrong, ref has already been filled
// in, so callers must go by the return value and not by ref.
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

// Built from the resolved reference and not from the typed text, so two words that resolve to the
// same element get the same id. The duplicate check in measureWireLine() rests on that.
QString CommandInterpreter::elementId(const SubShapeRef& ref)
{
    return velto::scopedSubShapeId(*ref.part, ref.kind, ref.index);
}

// Returning a face or edge as a plain TopoDS_Shape loses nothing: the derived classes add no data,
// and the copy shares the underlying geometry.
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
    // Reached only for a value outside the three kinds; the shape is then null.
    return {};
}

// Maps a frame axis to the world axis it runs along. In a frame turned 90 degrees about world Z, x
// runs along world Y, so axis 1 gives 2. On false worldAxis keeps its old value, which
// measureCoordinateLine() uses as its default.
bool CommandInterpreter::alignedAxisIndex(const velto::CoordinateSystemRecord& system, int axis, int& worldAxis)
{
    const int found = worldAxisAlong(systemAxis(system, axis));
    if (found == 0)
        return false;
    worldAxis = found;
    return true;
}

// Completes the placement of a distance record that is not stored yet. Failed results and other
// kinds pass through untouched with true; false comes only with error set, and the caller then
// drops the record.
bool CommandInterpreter::applyDistanceView(MeasurementResult& result, const QString& viewName, QString& error)
{
    velto::DimensionRecord& record = result.record;
    if (!result.ok || record.type != velto::DimensionKind::PointDistance)
        return true;

    gp_Ax3 plane;
    // A plane that cannot be resolved is no error; the record simply goes on without one.
    if (velto::resolveDimensionPlane(record, *modelIndex, plane)) {
        record.placement.plane = gp_Pln(plane);
        record.placement.hasPlane = true;
    }

    // Only 1, 2 and 3 are projections on an axis. For any other value there is no single direction
    // to test a view against, so a named view is refused and none is picked by default.
    const int axis = static_cast<int>(record.distanceAxis);
    if (axis < 1 || axis > 3) {
        if (viewName.isEmpty())
            return true;
        error = tr("A view can only be set on an axis-projected distance \u2014 pass axis x|y|z as well");
        return false;
    }

    const gp_Dir direction = velto::axisDirection(axis);
    const velto::DrawingViewSet& views = host->drawingViews();
    // With no view named, one that shows the axis at true length is taken if the set has it.
    // Finding none still succeeds and leaves viewId as it was.
    if (viewName.isEmpty()) {
        if (const velto::DrawingView* view = views.findViewShowingTrueLength(direction, direction))
            record.placement.viewId = view->id;
        return true;
    }
    const velto::DrawingView* view = views.findView(viewName);
    if (!view) {
        error = tr("Unknown view \"%1\"").arg(velto::shownValue(viewName));
        return false;
    }
    // Both directions are unit vectors, so the dot product is the cosine of the angle between
    // them. An x distance seen along x gives 1 and is refused; seen along y it gives 0 and is
    // accepted. The limit of 0.01 lets the axis tilt about 0.57 degrees out of the view plane.
    if (std::abs(direction.Dot(view->direction())) > kInViewPlane) {
        error = tr("View \"%1\" cannot show a %2-axis distance").arg(viewName, axisLetter(axis));
        return false;
    }
    record.placement.viewId = view->id;
    return true;
}

// Adds a warning to a successful result and leaves its value alone. The volume and area builders
// call this, the two kinds for which formatMeasurement() prints the warning.
void CommandInterpreter::noteInvalidShape(MeasurementResult& result, const QString& partId)
{
    velto::PartIndex* part = velto::findPart(*modelIndex, partId);
    if (!result.ok || !part || velto::isPartShapeValid(*part))
        return;
    result.warning = tr("Warning: the shape of part \"%1\" is invalid; this value may be wrong")
                         .arg(velto::escapeControlCharacters(part->name));
}

// What one line hands from runMeasureCommand() to its builder. words and system refer to locals of
// that function, so a call must not be kept beyond it.
struct CommandInterpreter::MeasureCall {
    const QStringList& words; // without "cs:" words
    std::vector<SubShapeRef> refs; // the row's ids, resolved in order
    gp_Dir viewDirection;
    // Null when the line has no "cs:" word.
    const velto::CoordinateSystemRecord* system = nullptr;
    // Separates a refused line from a measurement that failed: both carry an error, but only the
    // failed measurement is still passed to the host.
    bool refused = false;

    // An argument error: the line ends here, without display or redraw.
    MeasurementResult refuse(const QString& error)
    {
        refused = true;
        return MeasurementResult::failure(error);
    }
};

// One kind of measurement: its type word, the word counts it takes
// ("measure" and the type included), the kinds of the ids resolved before
// the builder (an empty kind accepts any) and the builder.
struct CommandInterpreter::MeasureForm {
    // Must be lower case, since the typed word is lowered before the comparison.
    QLatin1StringView type;
    // Must not be empty, and with moreWords the largest count must stand last, because takes()
    // compares against back().
    std::vector<qsizetype> counts;
    bool moreWords = false; // any count above the last one too
    // Each count in the row must be at least 2 plus the number of ids: the resolving loop reads
    // words[2 + i] without a check of its own.
    std::vector<std::optional<SubShapeKind>> ids;
    MeasurementResult (*build)(CommandInterpreter&, MeasureCall&);

    // With counts { 4 } and moreWords set, 4, 5 and 9 words are taken but 3 are not. With { 4, 7 }
    // and moreWords off, 4 and 7 are taken but 5 and 8 are not.
    bool takes(qsizetype count) const
    {
        return std::find(counts.begin(), counts.end(), count) != counts.end() || (moreWords && count > counts.back());
    }
};

// The table is built on the first call and shared by all interpreters. Its lambdas capture
// nothing, which lets them convert to the plain function pointer in MeasureForm; whatever belongs
// to one line must reach them through self and m.
const std::vector<CommandInterpreter::MeasureForm>& CommandInterpreter::measureForms()
{
    using Call = MeasureCall;
    using Self = CommandInterpreter;
    constexpr std::optional<SubShapeKind> any;
    constexpr std::optional<SubShapeKind> edge = SubShapeKind::Edge;
    constexpr std::optional<SubShapeKind> face = SubShapeKind::Face;
    constexpr std::optional<SubShapeKind> vertex = SubShapeKind::Vertex;
    static const std::vector<MeasureForm> forms {
        { QLatin1StringView("edge"), { 3 }, false, { edge },
            [](Self& self, Call& m) {
                return self.dimensionService->addStraightEdgeLength(
                    edgeOf(m.refs[0]), elementId(m.refs[0]), m.viewDirection);
            } },
        // Its vertices are resolved by the builder, after the options.
        { QLatin1StringView("distance"), { 4 }, true, {},
            [](Self& self, Call& m) { return self.measureDistanceLine(m); } },
        { QLatin1StringView("radius"), { 3 }, false, { edge },
            [](Self& self, Call& m) {
                return self.dimensionService->addRadius(edgeOf(m.refs[0]), elementId(m.refs[0]));
            } },
        { QLatin1StringView("diameter"), { 3 }, false, { edge },
            [](Self& self, Call& m) {
                return self.dimensionService->addDiameter(edgeOf(m.refs[0]), elementId(m.refs[0]));
            } },
        { QLatin1StringView("angle"), { 4 }, false, { edge, edge },
            [](Self& self, Call& m) {
                return self.dimensionService->addEdgeAngle(
                    edgeOf(m.refs[0]), elementId(m.refs[0]), edgeOf(m.refs[1]), elementId(m.refs[1]));
            } },
        { QLatin1StringView("minimum"), { 4 }, false, { any, any },
            [](Self& self, Call& m) {
                return self.dimensionService->measureMinimumDistance(subShapeOf(m.refs[0]), elementId(m.refs[0]),
                    subShapeOf(m.refs[1]), elementId(m.refs[1]), m.viewDirection);
            } },
        { QLatin1StringView("smart"), { 4 }, false, { any, any },
            [](Self& self, Call& m) {
                return self.chooseSmartMeasurement(
                    subShapeOf(m.refs[0]), elementId(m.refs[0]), subShapeOf(m.refs[1]), elementId(m.refs[1]));
            } },
        { QLatin1StringView("face-angle"), { 4 }, false, { face, face },
            [](Self& self, Call& m) {
                return self.dimensionService->measureFaceAngle(
                    faceOf(m.refs[0]), elementId(m.refs[0]), faceOf(m.refs[1]), elementId(m.refs[1]));
            } },
        { QLatin1StringView("edge-face"), { 4 }, false, { edge, face },
            [](Self& self, Call& m) {
                return self.dimensionService->measureEdgeFaceAngle(
                    edgeOf(m.refs[0]), elementId(m.refs[0]), faceOf(m.refs[1]), elementId(m.refs[1]));
            } },
        { QLatin1StringView("three-point"), { 5 }, false, { vertex, vertex, vertex },
            [](Self& self, Call& m) {
                return self.dimensionService->measureThreePointAngle(pointOf(m.refs[0]), elementId(m.refs[0]),
                    pointOf(m.refs[1]), elementId(m.refs[1]), pointOf(m.refs[2]), elementId(m.refs[2]));
            } },
        { QLatin1StringView("arc"), { 3 }, false, { edge },
            [](Self& self, Call& m) {
                return self.dimensionService->measureArcLength(edgeOf(m.refs[0]), elementId(m.refs[0]));
            } },
        // Any number of edges, each resolved and checked by the builder.
        { QLatin1StringView("wire"), { 3 }, true, {}, [](Self& self, Call& m) { return self.measureWireLine(m); } },
        { QLatin1StringView("coordinate"), { 4, 7 }, false, { vertex },
            [](Self& self, Call& m) { return self.measureCoordinateLine(m); } },
        { QLatin1StringView("area"), { 3 }, false, { face },
            [](Self& self, Call& m) {
                MeasurementResult result
                    = self.dimensionService->measureFaceArea(faceOf(m.refs[0]), elementId(m.refs[0]));
                self.noteInvalidShape(result, m.refs[0].part->id);
                return result;
            } },
        // A part id, looked up exactly.
        { QLatin1StringView("volume"), { 3 }, false, {},
            [](Self& self, Call& m) {
                const velto::PartIndex* part = velto::findPart(*self.modelIndex, m.words[2]);
                if (!part)
                    return m.refuse(tr("Unknown part \"%1\"").arg(velto::shownValue(m.words[2])));
                MeasurementResult result = self.dimensionService->measurePartVolume(part->shape, part->id);
                self.noteInvalidShape(result, part->id);
                return result;
            } },
        { QLatin1StringView("center"), { 4 }, false, { any, any },
            [](Self& self, Call& m) {
                // The row accepts any kind so that this check can answer with its own message; an
                // edge kind in the row would fail earlier, with the general text of
                // resolveElement().
                if (m.refs[0].kind != SubShapeKind::Edge || m.refs[1].kind != SubShapeKind::Edge)
                    return m.refuse(tr("Center distance requires two circular edge ids"));
                return self.dimensionService->measureCenterDistance(
                    edgeOf(m.refs[0]), elementId(m.refs[0]), edgeOf(m.refs[1]), elementId(m.refs[1]), m.viewDirection);
            } },
        { QLatin1StringView("axis"), { 4 }, false, { any, any },
            [](Self& self, Call& m) {
                return self.dimensionService->measureAxisDistance(subShapeOf(m.refs[0]), elementId(m.refs[0]),
                    subShapeOf(m.refs[1]), elementId(m.refs[1]), m.viewDirection);
            } },
        { QLatin1StringView("plane-distance"), { 4 }, false, { face, face },
            [](Self& self, Call& m) {
                return self.dimensionService->measureParallelFaceDistance(
                    faceOf(m.refs[0]), elementId(m.refs[0]), faceOf(m.refs[1]), elementId(m.refs[1]), m.viewDirection);
            } },
    };
    return forms;
}

// Outside an oblique frame axis the work is done in stages: measurePointOffset() computes a
// record, applyDistanceView() settles its plane and view, and commitMeasurement() stores it. Every
// refusal on that path comes before the commit.
MeasurementResult CommandInterpreter::measureDistanceLine(MeasureCall& call)
{
    const QStringList& words = call.words;
    const qsizetype count = words.size();
    // A line longer than the longest accepted form answers with the
    // distance usage, which shows the options, rather than the general one.
    if (count > 6)
        return call.refuse(tr("Usage: measure distance <V> <V> [x|y|z] [view]"));
    QString error;
    SubShapeRef a;
    SubShapeRef b;
    if (!resolveElement(words[2], SubShapeKind::Vertex, a, error)
        || !resolveElement(words[3], SubShapeKind::Vertex, b, error))
        return call.refuse(error);
    int axis = 0;
    QString viewName;
    // Options may come in either order: "X Top" and "Top X" both give axis 1 and view "top". A
    // later axis word replaces an earlier one, and "aligned" sets the axis back to 0. A second
    // word that is no axis has no place left and is refused. The axis words and "aligned" are
    // tested first, so they cannot serve as view names.
    for (qsizetype i = 4; i < count; ++i) {
        const QString option = words[i].toLower();
        if (option == QLatin1String("aligned"))
            axis = 0;
        else if (const int number = worldAxisNumber(option))
            axis = number;
        else if (viewName.isEmpty())
            viewName = option;
        else
            return call.refuse(tr("Usage: measure distance <V> <V> [x|y|z] [view]"));
    }

    // A view that does not exist is the fault whatever the vertices give:
    // said first, it is not hidden behind a distance the axis cannot take.
    if (!viewName.isEmpty() && host && !host->drawingViews().findView(viewName))
        return call.refuse(tr("Unknown view \"%1\"").arg(velto::shownValue(viewName)));
    const gp_Pnt& pointA = pointOf(a);
    const gp_Pnt& pointB = pointOf(b);
    const velto::CoordinateSystemRecord* system = call.system;
    // With a frame, the letter names one of the frame's axes and not a world axis, so it has to be
    // translated before the view handling below can use it.
    if (system) {
        if (axis == 0)
            return call.refuse(tr("Specify x, y or z to measure distance in a coordinate system"));
        int worldAxis = 0;
        if (!alignedAxisIndex(*system, axis, worldAxis)) {
            // An oblique frame axis has no drawing view of its own to snap to.
            return dimensionService->measureDirectionalDistance(pointA, elementId(a), pointB, elementId(b),
                call.viewDirection, static_cast<DistanceAxis>(axis), systemAxis(*system, axis));
        }
        // From here on the frame axis is handled as the world axis it matches; in the frame turned
        // 90 degrees about Z, x goes on as axis 2.
        axis = worldAxis;
    } else if (axis == 0 && pointA.Distance(pointB) > velto::kCoincidentPointTolerance) {
        // With no axis given, points that lie along a world axis get that axis: (0,0,0) and
        // (0,0,25) give 3, while (0,0,0) and (10,10,0) stay at 0, an aligned distance. The
        // distance test must come first, because gp_Dir throws on a vector of zero length.
        axis = worldAxisAlong(gp_Dir(gp_Vec(pointA, pointB)));
    }

    // The view is settled before the record is stored, so that the new
    // dimension is one undo step and a refused view stores nothing.
    MeasurementResult result = velto::measurePointOffset(
        pointA, elementId(a), pointB, elementId(b), call.viewDirection, static_cast<DistanceAxis>(axis));
    // Returned without refuse(), so the host still gets to show the failed measurement.
    if (!result.ok)
        return result;
    if (!applyDistanceView(result, viewName, error))
        return call.refuse(error);
    return dimensionService->commitMeasurement(std::move(result.record));
}

// edges and ids are filled in step, so entry i of one belongs to entry i of the other. A bad word
// refuses the line before the service is called; whether the edges join up is not tested here.
MeasurementResult CommandInterpreter::measureWireLine(MeasureCall& call)
{
    std::vector<TopoDS_Edge> edges;
    QStringList ids;
    QSet<QString> named;
    QString error;
    for (qsizetype i = 2; i < call.words.size(); ++i) {
        SubShapeRef ref;
        if (!resolveElement(call.words[i], SubShapeKind::Edge, ref, error))
            return call.refuse(error);
        // A wire runs through each edge once; a repeat would count its
        // length again.
        const QString id = elementId(ref);
        if (named.contains(id))
            return call.refuse(tr("Edge \"%1\" is named twice; a wire names each edge once").arg(call.words[i]));
        named.insert(id);
        edges.push_back(edgeOf(ref));
        ids << id;
    }
    return dimensionService->measureWireLength(edges, ids);
}

// The origin comes from one of three places: the frame named by "cs:", the three numbers of the
// seven-word form, or else the world origin.
MeasurementResult CommandInterpreter::measureCoordinateLine(MeasureCall& call)
{
    const QStringList& words = call.words;
    const SubShapeRef& a = call.refs[0];
    const int axis = worldAxisNumber(words[3]);
    if (const velto::CoordinateSystemRecord* system = call.system) {
        if (words.size() == 7)
            return call.refuse(tr("cs:<id> cannot be combined with an explicit origin"));
        // Must be refused before systemAxis() is called, which would take 0 for z.
        if (axis == 0)
            return call.refuse(tr("Coordinate axis must be x, y or z"));
        // The return value can be ignored because code starts as the frame's own axis number and
        // changes only when that axis runs along a world axis. Frame x along world Y gives 2;
        // frame x between world axes stays 1. The true direction is passed separately in both
        // cases.
        int code = axis;
        alignedAxisIndex(*system, axis, code);
        return dimensionService->measureCoordinateInView(pointOf(a), elementId(a), static_cast<DistanceAxis>(code),
            system->origin, systemAxis(*system, axis), call.viewDirection);
    }
    gp_Pnt origin(0.0, 0.0, 0.0);
    if (words.size() == 7) {
        double xyz[3] = { 0.0, 0.0, 0.0 };
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            xyz[i] = words[4 + i].toDouble(&ok);
            // "nan" and "inf" convert too, but no coordinate is measured
            // from them.
            if (!ok || !std::isfinite(xyz[i]))
                return call.refuse(tr("Coordinate origin must contain three numbers"));
        }
        origin.SetCoord(xyz[0], xyz[1], xyz[2]);
    }
    return dimensionService->measureCoordinate(
        pointOf(a), elementId(a), static_cast<DistanceAxis>(axis), origin, call.viewDirection);
}

// words is taken by value because the "cs:" words are removed from it. The counts in the table
// apply to what remains.
MeasurementResult CommandInterpreter::runMeasureCommand(QStringList words)
{
    if (!dimensionService || !host || !modelIndex || !host->isViewerReady())
        return MeasurementResult::failure(tr("Viewer is not ready"));

    // "cs:<id>" may stand anywhere; the last one counts.
    std::optional<QString> systemWord;
    // Going backwards, the first match is the last one typed, and a removal does not shift the
    // words still to be visited. "measure cs:A coordinate V1 x cs:B" leaves four words and the
    // system "B". Index 0 is the command word and is not looked at.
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
            // A bare "cs:" and "cs:active" both mean the active system, so a system with the id
            // "active" cannot be picked by that id.
            if (systemId.isEmpty() || systemId.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0)
                system = datumManager->activeCoordinateSystem();
            else
                system = datumManager->findCoordinateSystem(systemId);
        }
        // Also reached when there is no datum manager. Going on without the system would measure
        // in world axes although the line asked for a frame.
        if (!system) {
            return MeasurementResult::failure(systemId.isEmpty()
                    ? tr("No active coordinate system \u2014 use cs active <csId>")
                    : tr("Unknown coordinate system \"%1\" \u2014 use cs list").arg(velto::shownValue(systemId)));
        }
    }

    // Counted after the removal: "measure edge cs:A" has two words left and ends here. The test
    // also makes words[1] readable below.
    if (words.size() < 3)
        return usageFailure();

    host->updatePixelScale();
    const gp_Dir viewDirection = host->viewDirection();
    const QString type = words[1].toLower();
    if (system && type != QLatin1String("coordinate") && type != QLatin1String("distance"))
        return MeasurementResult::failure(tr("cs:<id> applies only to measure coordinate/distance"));

    // call refers to words and system, so neither may change from here on.
    MeasureCall call { words, {}, viewDirection, system ? &*system : nullptr };
    const MeasureForm* form = nullptr;
    for (const MeasureForm& candidate : measureForms()) {
        // Type and count must both fit. "measure radius" with two ids has four words where the row
        // takes three, so it finds no row and gets the general usage.
        if (type == candidate.type && candidate.takes(words.size())) {
            form = &candidate;
            break;
        }
    }
    if (!form)
        return usageFailure();
    // Ids are resolved in the order written; the first that fails ends the
    // command with its error.
    QString error;
    for (std::size_t i = 0; i < form->ids.size(); ++i) {
        SubShapeRef ref;
        // Word 2 is the first id; a count accepted by takes() guarantees that the word exists. A
        // failure here returns before anything is measured or shown.
        if (!resolveElement(words[2 + static_cast<qsizetype>(i)], form->ids[i], ref, error))
            return MeasurementResult::failure(error);
        call.refs.push_back(ref);
    }
    MeasurementResult result = form->build(*this, call);
    // A line the builder refused commits, displays and redraws nothing.
    if (call.refused)
        return result;

    // The service calls take no coordinate system id, so the link is added afterwards, both to the
    // service's record and to this copy; otherwise the result shown and returned would lack it.
    // Without a record id there is nothing to link.
    if (system && result.ok && !result.record.id.isEmpty()) {
        dimensionService->assignCoordinateSystem(result.record.id, system->id, system->ownerId);
        result.record.coordinateSystemId = system->id;
        result.record.ownerPartId = system->ownerId;
    }
    // Failed measurements get here too; only refusals and the early returns above bypass the host.
    host->showMeasurementResult(result);
    host->redraw();
    return result;
}
