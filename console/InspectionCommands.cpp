/*
 * Answers the console's query, show and view commands from word lists that still carry the command
 * name in front. Query and show, like view face, first resolve the typed id into a part, a kind
 * and an index counted from 1; query then formats the matching record as text, while the other two
 * pass a shape or direction to the host. The index is dereferenced without a test, so it has to be
 * set before an id is looked up. The host may be null, and show and view each deal with that
 * themselves. Bad input leaves through fail() with a usage line or the resolver's error.
 */
#include "console/CommandHost.h"
#include "console/CommandInterpreter.h"
#include "core/DisplayText.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "recognition/PointText.h"
#include "recognition/features/RecognitionHelpers.h"

#include <array>

using velto::SubShapeKind;
using velto::SubShapeRef;

namespace {

QString twoDecimals(double value)
{
    return velto::formatFixed(value, 2);
}

QString viewUsage()
{
    return CommandInterpreter::tr(
        "Usage: view front|back|top|bottom|left|right|axo|fit | view face <F id> | view focus on|off");
}

// Expects a resolved reference: the part must be set and the index must lie between 1 and the
// number of faces. Radius and axis are appended only when the record's flags say they hold values.
QString queryFace(const SubShapeRef& ref, const QString& unit)
{
    // Ids count from 1 and the vector from 0, so F3 reads faces[2].
    const velto::FaceRecord& face = ref.part->faces[static_cast<std::size_t>(ref.index - 1)];
    // All values go into one arg() call, which substitutes in a single pass. With chained calls, a
    // part name containing "%3" would have that text replaced by a later value.
    QString reply = CommandInterpreter::tr("F%1 (%2): %3, area %4 %5\u00B2")
                        .arg(QString::number(face.index), velto::escapeControlCharacters(ref.part->name),
                            velto::surfaceKindName(face.surfaceKind), twoDecimals(face.area()), unit);
    if (face.hasRadius)
        reply += CommandInterpreter::tr(", radius %1 %2").arg(twoDecimals(face.radius), unit);
    reply += CommandInterpreter::tr(", centroid %1").arg(velto::formatPoint2(face.centroid().XYZ()));
    if (face.hasAxis) {
        // A plane's direction is its normal, and a normal is read as the one
        // pointing out of the material.
        const gp_Dir direction
            = face.surfaceKind == velto::SurfaceKind::Plane ? velto::orientedPlaneNormal(face) : face.axisDirection;
        reply += CommandInterpreter::tr(", axis %1 dir %2")
                     .arg(velto::formatPoint2(face.axisOrigin.XYZ()), velto::formatPoint3(direction.XYZ()));
    }
    reply
        += CommandInterpreter::tr(", edges: %1").arg(CommandInterpreter::joinIds(QLatin1Char('E'), face.adjacentEdges));
    return reply;
}

QString queryEdge(const SubShapeRef& ref, const QString& unit)
{
    const velto::EdgeRecord& edge = ref.part->edges[static_cast<std::size_t>(ref.index - 1)];
    QString reply = CommandInterpreter::tr("E%1 (%2): %3, length %4 %5")
                        .arg(QString::number(edge.index), velto::escapeControlCharacters(ref.part->name),
                            velto::curveKindName(edge.curveKind), twoDecimals(edge.length), unit);
    // Circle and closed are tested separately, so an open arc reports its radius and center as
    // well as both end points.
    if (edge.isCircle) {
        reply += CommandInterpreter::tr(", radius %1 %2, center %3")
                     .arg(twoDecimals(edge.circleRadius), unit, velto::formatPoint2(edge.circleCenter.XYZ()));
    }
    // A closed edge ends where it starts, so the word replaces two equal points.
    if (edge.closed) {
        reply += CommandInterpreter::tr(", closed");
    } else {
        reply += CommandInterpreter::tr(", from %1 to %2")
                     .arg(velto::formatPoint2(edge.firstPoint.XYZ()), velto::formatPoint2(edge.lastPoint.XYZ()));
    }
    reply
        += CommandInterpreter::tr(", faces: %1").arg(CommandInterpreter::joinIds(QLatin1Char('F'), edge.adjacentFaces));
    return reply;
}

QString queryVertex(const SubShapeRef& ref)
{
    const velto::VertexRecord& vertex = ref.part->vertices[static_cast<std::size_t>(ref.index - 1)];
    return CommandInterpreter::tr("V%1 (%2): %3")
        .arg(QString::number(vertex.index), velto::escapeControlCharacters(ref.part->name),
            velto::formatPoint2(vertex.point.XYZ()));
}

} // namespace

// Indices 1 and 4 with the letter E give "E1 E4"; an empty list gives an empty string.
QString CommandInterpreter::joinIds(QChar letter, const std::vector<int>& indices)
{
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(indices.size()));
    for (const int index : indices)
        ids << QString(letter) + QString::number(index);
    return ids.join(QLatin1Char(' '));
}

QString CommandInterpreter::runQuery(const QStringList& words) const
{
    if (words.size() != 2)
        return fail(tr("Usage: query <id>"));
    SubShapeRef ref;
    QString error;
    if (!velto::resolveSubShapeRef(*modelIndex, words[1], ref, error))
        return fail(error);
    switch (ref.kind) {
    case SubShapeKind::Face:
        return queryFace(ref, modelIndex->units);
    case SubShapeKind::Edge:
        return queryEdge(ref, modelIndex->units);
    // Vertices leave the switch and are answered by the final return, which also gives the
    // function a result on every path.
    case SubShapeKind::Vertex:
        break;
    }
    return queryVertex(ref);
}

QString CommandInterpreter::runShow(const QStringList& words)
{
    if (words.size() != 2)
        return fail(tr("Usage: show <id> | show off"));
    // Tested before the lookup, so "off" in any case is never resolved as an id.
    if (words[1].compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
        // A missing host is no failure here. The highlight is cleared even when the viewer is not
        // ready; only the redraw waits for that.
        if (host) {
            host->clearHighlight();
            if (host->isViewerReady())
                host->redraw();
        }
        return tr("Highlight removed");
    }
    SubShapeRef ref;
    QString error;
    if (!velto::resolveSubShapeRef(*modelIndex, words[1], ref, error))
        return fail(error);
    if (host)
        host->highlightShape(subShapeOf(ref), ref.kind == SubShapeKind::Face);
    return tr("Highlighted %1 (show off to remove)").arg(velto::escapeControlCharacters(words[1]));
}

QString CommandInterpreter::runView(const QStringList& words)
{
    if (words.size() < 2)
        return fail(viewUsage());
    // This test covers every branch below, including viewFace, which uses the host without
    // checking it again. The word count comes first, so a bare "view" gets the usage text even
    // without a host.
    if (!host)
        return fail(tr("Viewer is not ready"));
    const QString verb = words[1].toLower();

    if (verb == QLatin1String("fit")) {
        if (host->isViewerReady())
            host->fitView();
        return tr("View fitted to the model");
    }
    if (verb == QLatin1String("focus")) {
        // Any count other than three leaves the state empty, which matches neither word, so both
        // "view focus" and "view focus on now" end at the usage line.
        const QString state = words.size() == 3 ? words[2].toLower() : QString();
        if (state == QLatin1String("on")) {
            host->setViewFocus(true);
            return tr("Dimension view focus on \u2014 each standard view shows only its own dimensions");
        }
        if (state == QLatin1String("off")) {
            host->setViewFocus(false);
            return tr("Dimension view focus off");
        }
        return fail(tr("Usage: view focus on|off"));
    }
    if (verb == QLatin1String("face"))
        return viewFace(words);

    static const std::array<QLatin1String, 8> standardViews { QLatin1String("front"), QLatin1String("back"),
        QLatin1String("top"), QLatin1String("bottom"), QLatin1String("left"), QLatin1String("right"),
        QLatin1String("axo"), QLatin1String("iso") };
    // Only listed words reach the host, already in lower case, and the host can still refuse one
    // by returning false.
    for (const QLatin1String& name : standardViews) {
        if (verb == name) {
            return host->setStandardView(verb) ? tr("View set to %1").arg(verb)
                                               : fail(tr("Unknown view \"%1\"").arg(velto::shownValue(verb)));
        }
    }
    return fail(viewUsage());
}

// Call this only after the host has been checked, as runView does. The words arrive unshortened,
// so the id is the third one.
QString CommandInterpreter::viewFace(const QStringList& words)
{
    if (words.size() != 3)
        return fail(tr("Usage: view face <F id>"));
    const QString& typed = words[2];
    SubShapeRef ref;
    QString error;
    if (!velto::resolveSubShapeRef(*modelIndex, typed, ref, error))
        return fail(error);
    const QString shown = velto::escapeControlCharacters(typed);
    // The resolver also accepts edges and vertices. Their indices count in other lists, so the
    // kind must be settled before the index is used on faces.
    if (ref.kind != SubShapeKind::Face)
        return fail(tr("%1 is not a face \u2014 view face needs an F<n> id").arg(shown));
    const velto::FaceRecord& face = ref.part->faces[static_cast<std::size_t>(ref.index - 1)];
    if (!face.hasAxis)
        return fail(tr("Face %1 has no usable normal \u2014 pick a planar or cylindrical face").arg(shown));
    host->viewAlongDirection(face.axisDirection, typed);
    return tr("Viewing %1 head-on").arg(shown);
}
