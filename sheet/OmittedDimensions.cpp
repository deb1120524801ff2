/*
 * Sorts the dimensions of a drawing report into three lists: those missing from the sheet, those
 * drawn off the sheet or with overlapping values, and those whose value a line crosses. The first
 * takes only dimensions that are not projected, the other two only projected ones, and the third
 * leaves out the ids found by the second, so no entry stands in two lists. Each entry carries a
 * reason code, which omittedReasonText turns into words. A report without success gives empty
 * lists.
 */
#include "sheet/OmittedDimensions.h"

#include "drawing/DrawingReport.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace velto {
namespace {

// Must match the context spelled out in each QT_TRANSLATE_NOOP below. That macro only marks a
// literal for extraction, and a lookup under another context would not find the translation.
constexpr const char* kContext = "velto::OmittedDimensions";

// text holds the untranslated source, which is also the key for the lookup, so it must reach
// translate() unaltered.
struct ReasonText {
    const char* code;
    const char* text;
};

// One row per reason the drawing gives for leaving a dimension off.
const ReasonText kReasonTexts[] = {
    { "hiddenDimension",
        QT_TRANSLATE_NOOP("velto::OmittedDimensions", "Hidden: show it again to put it on the sheet") },
    { "danglingReference",
        QT_TRANSLATE_NOOP(
            "velto::OmittedDimensions", "Its geometry is no longer in the model: reattach it or delete it") },
    { "unassignedView",
        QT_TRANSLATE_NOOP("velto::OmittedDimensions",
            "Measured in a view the sheet does not draw (such as the axonometric view): measure it in the front, "
            "top or right view") },
    { "viewNotFound", QT_TRANSLATE_NOOP("velto::OmittedDimensions", "Its drawing view is not on this sheet") },
    { "missingGeometry",
        QT_TRANSLATE_NOOP("velto::OmittedDimensions", "None of its points can be placed in its drawing view") },
    { "duplicateDimension",
        QT_TRANSLATE_NOOP("velto::OmittedDimensions", "The same size is already on the sheet in this view") },
    { "offSheet",
        QT_TRANSLATE_NOOP("velto::OmittedDimensions",
            "It stands past the sheet's frame and no other paper or scale tried had room for it: move it, or "
            "choose a larger paper or a smaller scale") },
    { "textOverlap",
        QT_TRANSLATE_NOOP(
            "velto::OmittedDimensions", "Its value lies on another dimension's value: move one of them") },
    { "lineText",
        QT_TRANSLATE_NOOP("velto::OmittedDimensions",
            "A line runs through its value, which may be misread or read as another dimension's: move the value "
            "or what the line belongs to") },
};

} // namespace

QList<OmittedDimension> omittedDimensions(const DrawingReport& report)
{
    QList<OmittedDimension> omitted;
    if (!report.success)
        return omitted;
    for (const ProjectedDimension& dimension : report.projectedDimensions.dimensions) {
        // Dimensions with the Hidden status are passed over too, so the list holds only those
        // neither drawn nor marked hidden.
        if (dimension.isProjected() || dimension.status == ProjectedDimensionStatus::Hidden)
            continue;
        omitted.append(OmittedDimension { dimension.sourceDimensionId, dimension.text, dimension.omittedReason });
    }
    return omitted;
}

QList<OmittedDimension> unreadableDimensions(const DrawingReport& report)
{
    QList<OmittedDimension> unreadable;
    if (!report.success)
        return unreadable;
    const DimensionLayoutResult& layout = report.projectedDimensions;
    // One reason for each source id. Off-sheet findings go in first and overlaps never overwrite,
    // so offSheet wins: with A off the sheet and A and B overlapping, A keeps offSheet and B gets
    // textOverlap.
    QHash<QString, QString> reasons;
    for (const LayoutCollision& finding : layout.solver.collisions) {
        // Only a is read here, whereas an overlap concerns both a and b.
        if (finding.kind == QLatin1String("offSheet"))
            reasons.insert(finding.a, finding.kind);
    }
    auto overlapping = [&reasons](const QString& id) {
        if (!id.isEmpty() && !reasons.contains(id))
            reasons.insert(id, QStringLiteral("textOverlap"));
    };
    for (const LayoutCollision& finding : layout.solver.collisions) {
        if (finding.kind == QLatin1String("textOverlap")) {
            overlapping(finding.a);
            overlapping(finding.b);
        }
    }
    // Across views a pair is "<a>|<b>"; "<a>|view:<id>" is a text on
    // another view's lines, not on a value.
    for (const QString& pair : layout.crossViewCollisions) {
        // A string that does not split into exactly two parts is ignored. "A|B" gives both a
        // reason, unless one already has offSheet.
        const QStringList ids = pair.split(QLatin1Char('|'));
        if (ids.size() == 2 && !ids[1].startsWith(QLatin1String("view:"))) {
            overlapping(ids[0]);
            overlapping(ids[1]);
        }
    }
    // Going through the dimensions rather than the hash keeps the report's order, which a QHash
    // would not. Findings whose id belongs to no projected dimension drop out here.
    for (const ProjectedDimension& dimension : layout.dimensions) {
        if (!dimension.isProjected())
            continue;
        const auto found = reasons.constFind(dimension.sourceDimensionId);
        if (found != reasons.constEnd())
            unreadable.append(OmittedDimension { dimension.sourceDimensionId, dimension.text, *found });
    }
    return unreadable;
}

QList<OmittedDimension> crossedDimensions(const DrawingReport& report)
{
    QList<OmittedDimension> crossed;
    if (!report.success)
        return crossed;
    // Worked out again from the same report, so that a dimension already listed as off the sheet
    // or overlapping is not listed a second time for a line.
    QSet<QString> unreadable;
    for (const OmittedDimension& dimension : unreadableDimensions(report))
        unreadable.insert(dimension.id);
    // Only the ids are kept, which merges repeated ones; the loop below then restores the report's
    // order.
    QSet<QString> ids;
    for (const ProjectedDimension* dimension : dimensionsCrossedByLines(report)) {
        if (!unreadable.contains(dimension->sourceDimensionId))
            ids.insert(dimension->sourceDimensionId);
    }
    for (const ProjectedDimension& dimension : report.projectedDimensions.dimensions) {
        if (dimension.isProjected() && ids.contains(dimension.sourceDimensionId))
            crossed.append(
                OmittedDimension { dimension.sourceDimensionId, dimension.text, QStringLiteral("lineText") });
    }
    return crossed;
}

QString omittedReasonText(const QString& code)
{
    // Translated on each call and not when the table is built, so a translator installed later
    // still takes effect.
    for (const ReasonText& row : kReasonTexts)
        if (code == QLatin1String(row.code))
            return QCoreApplication::translate(kContext, row.text);
    // An unknown code comes back as it is, so a reason without a row in the table still shows
    // something.
    return code;
}

} // namespace velto
