/*
 * Turns an indexed part into readable text: a header with counts and bounds, then one line per
 * surface kind and one per curve kind that occurs, listing its members. describeModelText picks
 * the parts, partSummaryText builds each block by sorting the records into ordered maps, and the
 * two summary-line functions write the single entries. Nothing is kept between calls.
 */
#include "recognition/ModelDescriptionText.h"

#include "core/DisplayText.h"
#include "recognition/PointText.h"
#include "recognition/features/RecognitionHelpers.h"

#include <QStringList>

#include <map>

namespace velto {

namespace {

// Names reach these texts from STEP files: every substitution below is one
// multi-argument arg() call, so a "%1" inside a name stays as it is.

const QString kTimes = QStringLiteral("\u00D7");

// Goes through formatFixed rather than QString::number so that a tiny negative value prints as
// "0.00" and not "-0.00".
QString length(double value)
{
    return formatFixed(value, 2);
}

// "  plane ×6: F1 (...), F2 (...)".
// Out-of-range kinds join the catch-all group of their family.
int surfaceGroup(SurfaceKind kind)
{
    // A negative value or one past Other lands on Other too, so the cast back to SurfaceKind in
    // partSummaryText meets only values from 0 to Other.
    const int value = static_cast<int>(kind);
    return value >= 0 && value < static_cast<int>(SurfaceKind::Other) ? value : static_cast<int>(SurfaceKind::Other);
}

int curveGroup(CurveKind kind)
{
    const int value = static_cast<int>(kind);
    return value >= 0 && value < static_cast<int>(CurveKind::Other) ? value : static_cast<int>(CurveKind::Other);
}

QString groupLine(const QString& kindName, const QStringList& entries)
{
    return QStringLiteral("  %1 %2%3: %4")
        .arg(kindName, kTimes, QString::number(entries.size()), entries.join(QStringLiteral(", ")));
}

} // namespace

QString faceSummaryLine(const FaceRecord& face, const QString& unit)
{
    // A plane's direction is printed under the word "normal" and taken from orientedPlaneNormal,
    // while other surfaces print the stored axisDirection as it is.
    const bool planar = face.surfaceKind == SurfaceKind::Plane;
    QString text = QStringLiteral("F") + QString::number(face.index) + QStringLiteral(" (");
    if (face.hasRadius)
        text += QStringLiteral("R %1 %2, ").arg(length(face.radius), unit);
    if (face.hasAxis && !planar)
        text += QStringLiteral("axis %1, ").arg(formatPoint3(face.axisDirection.XYZ()));
    if (face.hasAxis && planar)
        text += QStringLiteral("normal %1, ").arg(formatPoint3(orientedPlaneNormal(face).XYZ()));
    text += QStringLiteral("area %1 %2\u00B2)").arg(length(face.area()), unit);
    return text;
}

QString edgeSummaryLine(const EdgeRecord& edge, const QString& unit)
{
    const QString index = QString::number(edge.index);
    // The choice rests on isCircle and not on curveKind, so an edge without that flag shows its
    // length alone, whatever group it is listed in.
    if (!edge.isCircle)
        return QStringLiteral("E%1 (%2 %3)").arg(index, length(edge.length), unit);
    // For a closed circle the radius already fixes the length, so it is left out. An arc needs it:
    // a quarter of a circle with radius 10 prints "R 10.00 mm, arc 15.71 mm".
    const QString extent
        = edge.closed ? QStringLiteral(", closed") : QStringLiteral(", arc %1 %2").arg(length(edge.length), unit);
    return QStringLiteral("E%1 (R %2 %3%4)").arg(index, length(edge.circleRadius), unit, extent);
}

QString partSummaryText(const PartIndex& part, const QString& unit)
{
    QString header = QStringLiteral("Part %1 \"%2\" \u2014 %3 faces, %4 edges, %5 vertices")
                         .arg(part.id, escapeControlCharacters(part.name), QString::number(part.faces.size()),
                             QString::number(part.edges.size()), QString::number(part.vertices.size()));
    // Without bounds the header ends after the counts, and neither corner is read.
    if (part.hasBounds()) {
        // Corners (0, 0, 0) and (10, 20, 5) print as 10.00 × 20.00 × 5.00.
        const gp_XYZ extent = part.boundsMax().XYZ() - part.boundsMin().XYZ();
        header += QStringLiteral("; bounding box %1 \u00D7 %2 \u00D7 %3 %4 (X\u00D7Y\u00D7Z), from %5 to %6")
                      .arg(length(extent.X()), length(extent.Y()), length(extent.Z()), unit,
                          formatPoint2(part.boundsMin().XYZ()), formatPoint2(part.boundsMax().XYZ()));
    }
    header += QLatin1Char('.');

    QStringList lines { header };
    // std::map keeps the kinds in ascending order; entries keep index order.
    std::map<int, QStringList> faceGroups;
    for (const FaceRecord& face : part.faces)
        faceGroups[surfaceGroup(face.surfaceKind)] << faceSummaryLine(face, unit);
    for (const auto& [kind, entries] : faceGroups)
        lines << groupLine(surfaceKindName(static_cast<SurfaceKind>(kind)), entries);

    std::map<int, QStringList> edgeGroups;
    for (const EdgeRecord& edge : part.edges)
        edgeGroups[curveGroup(edge.curveKind)] << edgeSummaryLine(edge, unit);
    for (const auto& [kind, entries] : edgeGroups)
        lines << groupLine(curveKindName(static_cast<CurveKind>(kind)), entries);

    return lines.join(QLatin1Char('\n'));
}

QString describeModelText(const ModelIndex& model, const QString& partFilter)
{
    QStringList blocks;
    for (const PartIndex& part : model.parts) {
        // An empty filter lets every part through; with a filter, more than one block appears only
        // if parts share the id.
        if (!partFilter.isEmpty() && part.id != partFilter)
            continue;
        blocks << partSummaryText(part, model.units);
    }
    return blocks.join(QStringLiteral("\n\n"));
}

} // namespace velto
