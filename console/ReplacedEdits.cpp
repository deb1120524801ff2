#include "console/ReplacedEdits.h"

#include "core/DimensionStyle.h"
#include "core/DisplayText.h"

#include <QCoreApplication>

#include <cmath>

namespace velto {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CommandInterpreter", text);
}

// Nearer than this (millimetres, or radians between directions) a place
// is the same: a run that makes a record again computes its place again.
constexpr double kSamePlacement = 1e-6;

bool sameTolerance(const DimensionStyle& a, const DimensionStyle& b)
{
    return a.toleranceType == b.toleranceType && a.upperTolerance == b.upperTolerance
        && a.lowerTolerance == b.lowerTolerance && a.toleranceClass == b.toleranceClass;
}

bool sameTexts(const DimensionStyle& a, const DimensionStyle& b)
{
    return a.prefix == b.prefix && a.suffix == b.suffix && a.aboveText == b.aboveText && a.belowText == b.belowText
        && a.valueOverride == b.valueOverride && a.valueSymbol == b.valueSymbol && a.quantity == b.quantity
        && a.referenceParentheses == b.referenceParentheses;
}

// The style without its tolerance, its texts and its name: what is left is
// its format (units, decimals, sizes).
DimensionStyle formatOf(DimensionStyle style)
{
    const DimensionStyle blank;
    style.name = blank.name;
    style.toleranceType = blank.toleranceType;
    style.upperTolerance = blank.upperTolerance;
    style.lowerTolerance = blank.lowerTolerance;
    style.toleranceClass = blank.toleranceClass;
    style.prefix = blank.prefix;
    style.suffix = blank.suffix;
    style.aboveText = blank.aboveText;
    style.belowText = blank.belowText;
    style.valueOverride = blank.valueOverride;
    style.valueSymbol = blank.valueSymbol;
    style.quantity = blank.quantity;
    style.referenceParentheses = blank.referenceParentheses;
    return style;
}

bool samePoint(const gp_Pnt& a, const gp_Pnt& b)
{
    return a.Distance(b) <= kSamePlacement;
}

bool sameDirection(const gp_Dir& a, const gp_Dir& b)
{
    return a.IsEqual(b, kSamePlacement);
}

// What the earlier record had that the new one does not. Without a new
// record to compare with, a style of its own counts as an edit: the run
// cannot tell whether it made that style itself. A place counts when the
// record was pinned or placed by the user, and differs from the new one.
QStringList lostEdits(const DimensionRecord& earlier, const DimensionRecord* made, bool placedByUser)
{
    QStringList lost;
    if (made) {
        if (!sameTolerance(earlier.style, made->style))
            lost << tr("tolerance");
        if (!sameTexts(earlier.style, made->style))
            lost << tr("text");
        if (!(formatOf(earlier.style) == formatOf(made->style)) || earlier.precision != made->precision)
            lost << tr("format");
        if (!earlier.visible && made->visible)
            lost << tr("hidden");
        if (earlier.type != made->type)
            lost << tr("kind");
        if (earlier.arrowMode != made->arrowMode)
            lost << tr("arrows");
    } else {
        if (earlier.styleOverride)
            lost << tr("own style");
        if (!earlier.visible)
            lost << tr("hidden");
    }
    if (earlier.placement.placementPinned && !(made && made->placement.placementPinned))
        lost << tr("pinned");
    else if (made && (earlier.placement.placementPinned || placedByUser)
        && !samePlacement(earlier.placement, made->placement))
        lost << tr("placement");
    return lost;
}

// The record that stands for `earlier` after the run: the same record when
// the run kept it under its id, else the one made under its intent key.
const DimensionRecord* successorOf(const DimensionRecord& earlier, const DimensionList& current)
{
    const DimensionRecord* byKey = nullptr;
    for (const DimensionRecord& record : current) {
        if (record.id == earlier.id)
            return &record;
        if (!byKey && !earlier.intentKey.isEmpty() && record.intentKey == earlier.intentKey)
            byKey = &record;
    }
    return byKey;
}

} // namespace

bool samePlacement(const DimensionPlacement& a, const DimensionPlacement& b)
{
    if (a.hasTextPosition != b.hasTextPosition || (a.hasTextPosition && !samePoint(a.textPosition, b.textPosition)))
        return false;
    if (a.hasFlyout != b.hasFlyout || (a.hasFlyout && std::abs(a.flyout - b.flyout) > kSamePlacement))
        return false;
    if (a.hasDirection != b.hasDirection || (a.hasDirection && !sameDirection(a.direction, b.direction)))
        return false;
    if (a.hasPlane != b.hasPlane
        || (a.hasPlane
            && (!samePoint(a.plane.Location(), b.plane.Location())
                || !sameDirection(a.plane.Axis().Direction(), b.plane.Axis().Direction()))))
        return false;
    if (a.hasManualPlacement != b.hasManualPlacement
        || (a.hasManualPlacement
            && (a.manualSide != b.manualSide || std::abs(a.manualOffset - b.manualOffset) > kSamePlacement
                || std::abs(a.manualShift - b.manualShift) > kSamePlacement)))
        return false;
    return a.viewId == b.viewId;
}

QSet<QString> stillArranged(
    const std::vector<DimensionRecord>& earlier, const QHash<QString, DimensionPlacement>& placements)
{
    QSet<QString> ids;
    for (const DimensionRecord& record : earlier) {
        const auto found = placements.constFind(record.id);
        if (!record.placement.placementPinned && found != placements.cend() && samePlacement(record.placement, *found))
            ids.insert(record.id);
    }
    return ids;
}

QStringList replacedEdits(
    const std::vector<DimensionRecord>& earlier, const DimensionList& current, const QSet<QString>& arranged)
{
    QStringList lines;
    for (const DimensionRecord& record : earlier) {
        const DimensionRecord* made = successorOf(record, current);
        const QStringList lost = lostEdits(record, made, !arranged.contains(record.id));
        if (lost.isEmpty())
            continue;
        const QString replacement = made ? QStringLiteral("-> %1").arg(made->id.left(8)) : tr("(not made again)");
        lines << tr("%1 %2 %3: %4")
                     .arg(record.id.left(8), replacement, escapeControlCharacters(record.intentKey),
                         lost.join(QStringLiteral(", ")));
    }
    return lines;
}

} // namespace velto
