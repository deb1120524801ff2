#include "console/CommandInterpreter.h"

#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DimensionValueText.h"
#include "core/DisplayText.h"
#include "recognition/PointText.h"

namespace {

// The part a record belongs to, as far as its first reference tells:
// everything before the last "/" of that reference's id.
QString partLabel(const velto::DimensionRecord& record)
{
    if (record.references.empty())
        return QStringLiteral("-");
    const QString& refId = record.references.front().id;
    const qsizetype slash = refId.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? refId : refId.left(slash);
}

} // namespace

QString CommandInterpreter::runDimensionCommand(const QStringList& words)
{
    if (!dimensionService)
        return fail(tr("Viewer is not ready"));

    if (words.front().compare(QLatin1String("dimensions"), Qt::CaseInsensitive) == 0) {
        if (words.size() == 2 && words[1].compare(QLatin1String("list"), Qt::CaseInsensitive) == 0)
            return listDimensions();
        return fail(tr("Usage: dimensions list"));
    }

    const qsizetype count = words.size();
    const QString sub = count > 1 ? words[1].toLower() : QString();

    // Sub-commands that do not act on one selected record come first; any
    // other word is a verb on the record named by word 2.
    if (sub == QLatin1String("pin") || sub == QLatin1String("unpin")) {
        if (count != 3)
            return fail(tr("Usage: dimension %1 <id>").arg(sub));
        return pinDimension(words);
    }
    if (sub == QLatin1String("delete") && count >= 4)
        return deleteDimensionList(words);
    if (sub == QLatin1String("style-global") && count == 3)
        return setGlobalDimensionStyle(words);
    if (sub == QLatin1String("auto-arrange"))
        return runAutoArrangeCommand(words);
    if (sub == QLatin1String("group"))
        return runDimensionGroupCommand(words);
    if (sub == QLatin1String("export"))
        return exportDimensions(words);
    if (sub == QLatin1String("feature"))
        return dimensionFeature(words);
    if (sub == QLatin1String("validate"))
        return validateDimensionSet();
    if (sub == QLatin1String("assembly"))
        return runDimensionAssemblyCommand(words);
    if (sub == QLatin1String("overall"))
        return dimensionOverall(words);
    if (count < 3)
        return fail(tr("Usage: dimension show|hide|delete|set|convert|reset <id> ..."));

    const DimensionSelection selection = resolveDimensionSelector(words[2]);
    if (!selection.record)
        return fail(selection.error);
    return runDimensionVerb(words, selection);
}

QString CommandInterpreter::listDimensions() const
{
    const velto::DimensionList& records = dimensionService->records();
    if (records.empty())
        return tr("No dimensions");

    QStringList lines;
    lines.reserve(static_cast<qsizetype>(records.size()));
    for (const velto::DimensionRecord& record : records) {
        const velto::DimensionPlacement& placement = record.placement;
        QString viewText = placement.viewId.isEmpty() ? tr("(no view)") : placement.viewId;
        if (placement.hasTextPosition)
            viewText += QStringLiteral(" @") + velto::formatPoint2(placement.textPosition.XYZ());
        if (placement.placementPinned)
            viewText += QLatin1Char(' ') + tr("pinned");
        // One line per record, and no escape code reaches a terminal, even
        // from a text an older version stored or a note of several lines.
        lines << QStringLiteral("%1  %2  %3  %4  %5  %6")
                     .arg(record.id.left(8), velto::dimensionKindId(record.type),
                         velto::escapeControlCharacters(velto::formatDimensionValue(record)), partLabel(record),
                         record.visible ? tr("visible") : tr("hidden"), viewText);
        // The value of a record not attached to the model was measured on
        // geometry the model may no longer have: the line says so last, so
        // that the fields before keep their places.
        if (record.state == velto::DimensionState::Dangling)
            lines.last()
                += QStringLiteral("  ") + tr("dangling: not attached to the model, the value is the last one measured");
        else if (record.state != velto::DimensionState::Valid)
            lines.last() += QStringLiteral("  ") + tr("invalid");
    }
    return lines.join(QLatin1Char('\n'));
}
