/*
 * Turns a finished drawing report into its JSON form, its one-line text and the notes that qualify
 * a successful sheet. The text takes its notes from drawingReportNotes, which in turn uses the
 * dimension and view finders and names the dimensions they return. These read the collisions and
 * counters that the dimension layout left in the report, so they describe the state after that
 * layout. The dimension finders return pointers into the report itself: it must stay alive, with
 * its dimension list unchanged, while they are used.
 */
#include "drawing/DrawingReport.h"

#include "drawing/layout/SheetGeometry.h"

#include <QJsonArray>

namespace velto {
namespace {

// A value named in a one-line note is cut to this many characters: a text
// long enough to run off the sheet would otherwise fill the whole reply.
constexpr qsizetype kNamedValueLength = 40;

// The projected dimensions that findings of `kind` name first, each once,
// in the order of the findings.
QList<const ProjectedDimension*> dimensionsNamedBy(const DrawingReport& report, QLatin1String kind)
{
    QList<const ProjectedDimension*> found;
    if (!report.success)
        return found;
    // Held as a const reference, so that looping over the lists neither copies nor detaches them:
    // the addresses collected below must be those of the report's own elements.
    const DimensionLayoutResult& dimensions = report.projectedDimensions;
    for (const LayoutCollision& finding : dimensions.solver.collisions) {
        if (finding.kind != kind)
            continue;
        for (const ProjectedDimension& dimension : dimensions.dimensions) {
            // A finding carries only a source id, so it stands for the first projected dimension
            // with that id; entries that were not projected are passed over and the search goes
            // on. A second finding for the same dimension adds nothing, and an id without a
            // projected dimension is dropped silently.
            if (dimension.isProjected() && dimension.sourceDimensionId == finding.a) {
                if (!found.contains(&dimension))
                    found.append(&dimension);
                break;
            }
        }
    }
    return found;
}

// "<value> (<id>), ...": each by its value and by as much of its id as a
// command needs, so that whoever reads the reply can find each one.
QString namedValues(const QList<const ProjectedDimension*>& dimensions)
{
    QStringList named;
    for (const ProjectedDimension* dimension : dimensions) {
        QString value = dimension->text.simplified();
        // The dots count toward the limit: a text of 50 characters keeps its first 37 and ends up
        // exactly 40 long, while one of 40 stays whole.
        if (value.size() > kNamedValueLength)
            value = value.left(kNamedValueLength - 3) + QStringLiteral("...");
        // Both values go in through one arg() call, which replaces the markers in a single pass: a
        // dimension text that itself contains "%2" is printed as it stands instead of swallowing
        // the id.
        named.append(QStringLiteral("%1 (%2)").arg(value, dimension->sourceDimensionId.left(8)));
    }
    return named.join(QStringLiteral(", "));
}

} // namespace

void DrawingReport::addWarnings(const QStringList& more)
{
    for (const QString& warning : more) {
        // The check runs against the growing list, so a warning repeated within the added list is
        // dropped too, not just one held before.
        if (!warnings.contains(warning))
            warnings.append(warning);
    }
}

QJsonObject DrawingReport::toJson() const
{
    QJsonArray views;
    for (const ProjectedView& view : projectedViews)
        views.append(view.toJson());

    QJsonObject json;
    json.insert(QStringLiteral("success"), success);
    if (!error.isEmpty())
        json.insert(QStringLiteral("error"), error);
    json.insert(QStringLiteral("layout"), layout.toJson());
    json.insert(QStringLiteral("projectedViews"), views);
    json.insert(QStringLiteral("projectedDimensions"), projectedDimensions.toJson());
    json.insert(QStringLiteral("textLineWeightMm"), textLineWeightMm);
    json.insert(QStringLiteral("dimensionLineWeightMm"), dimensionLineWeightMm);
    json.insert(QStringLiteral("visibleLineWeightMm"), visibleLineWeightMm);
    json.insert(QStringLiteral("hiddenLineWeightMm"), hiddenLineWeightMm);
    if (!warnings.isEmpty())
        json.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings));
    return json;
}

QString drawingReportText(const DrawingReport& report)
{
    if (!report.success)
        return report.error;

    const SheetLayout& sheet = report.layout.sheetLayout;
    const DimensionLayoutResult& dimensions = report.projectedDimensions;
    QString text = QStringLiteral("Drawing report: %1 %2 scale %3; views %4; projected dimensions %5; omitted "
                                  "dimensions %6")
                       .arg(sheet.sheetRects.sheet.paperName(), orientationName(sheet.sheetRects.sheet.orientation),
                           scaleLabel(sheet.scale))
                       .arg(sheet.views.size())
                       .arg(dimensions.projectedCount)
                       .arg(dimensions.omittedCount);
    // The bracket explains omissions; warnings alone are in the JSON form.
    if (dimensions.omittedCount > 0 && !dimensions.warnings.isEmpty())
        text += QStringLiteral(" [") + dimensions.warnings.join(QStringLiteral(", ")) + QLatin1Char(']');
    for (const QString& note : drawingReportNotes(report))
        text += QStringLiteral("; ") + note;
    return text;
}

QList<const ProjectedDimension*> dimensionsOffSheet(const DrawingReport& report)
{
    return dimensionsNamedBy(report, QLatin1String("offSheet"));
}

QList<const ProjectedDimension*> dimensionsCrossedByLines(const DrawingReport& report)
{
    return dimensionsNamedBy(report, QLatin1String("lineText"));
}

QStringList viewsOffSheet(const DrawingReport& report)
{
    QStringList ids;
    const SheetLayout& sheet = report.layout.sheetLayout;
    // Both rectangles are normalized before the comparison, so that one stored with a negative
    // width or height is still compared by the area it covers.
    const QRectF inner = sheet.sheetRects.innerRect.normalized();
    for (const DrawingViewPlacement& view : sheet.views) {
        const QRectF placed = view.sheetBoundsMm.normalized();
        if (!containsRect(inner, placed))
            ids.append(view.id);
    }
    return ids;
}

QStringList drawingReportNotes(const DrawingReport& report)
{
    QStringList notes;
    if (!report.success)
        return notes;
    // The number is the solver's own count, while the names come from its findings, so the two
    // need not agree. When no finding leads to a projected dimension, the note ends after the
    // number, without a colon.
    if (const int offSheet = report.projectedDimensions.solver.offSheetRemaining; offSheet > 0) {
        QString note = QStringLiteral("texts off the sheet %1").arg(offSheet);
        if (const QString named = namedValues(dimensionsOffSheet(report)); !named.isEmpty())
            note += QStringLiteral(": ") + named;
        notes.append(note);
    }
    if (const QStringList views = viewsOffSheet(report); !views.isEmpty())
        notes.append(QStringLiteral("views off the sheet: %1").arg(views.join(QStringLiteral(", "))));
    const int overlaps = report.projectedDimensions.solver.textOverlapsRemaining;
    if (overlaps > 0)
        notes.append(QStringLiteral("overlapping texts %1").arg(overlaps));
    // A line through a value ties it to that line's dimension: a workshop
    // reads the wrong size, so each one is named.
    if (const QList<const ProjectedDimension*> crossed = dimensionsCrossedByLines(report); !crossed.isEmpty())
        notes.append(QStringLiteral("values crossed by lines %1: %2").arg(crossed.size()).arg(namedValues(crossed)));
    if (const int away = report.projectedDimensions.solver.textsAwayFromLines; away > 0)
        notes.append(QStringLiteral("texts away from their lines %1").arg(away));
    if (const int shared = report.projectedDimensions.solver.sharedLeaders; shared > 0)
        notes.append(QStringLiteral("shared leaders %1").arg(shared));
    if (!report.meshViewIds.isEmpty())
        notes.append(QStringLiteral("views drawn from a mesh: %1").arg(report.meshViewIds.join(QStringLiteral(", "))));
    return notes;
}

} // namespace velto
