#include "console/ReplacedEdits.h"

#include "core/DimensionStyle.h"
#include "core/DisplayText.h"

#include <QCoreApplication>

namespace velto {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CommandInterpreter", text);
}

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

// What the earlier record had that the new one does not. Without a new
// record to compare with, a style of its own counts as an edit: the run
// cannot tell whether it made that style itself.
QStringList lostEdits(const DimensionRecord& earlier, const DimensionRecord* made)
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
    } else {
        if (earlier.styleOverride)
            lost << tr("own style");
        if (!earlier.visible)
            lost << tr("hidden");
    }
    if (earlier.placement.placementPinned && !(made && made->placement.placementPinned))
        lost << tr("pinned");
    return lost;
}

} // namespace

QStringList replacedEdits(const std::vector<DimensionRecord>& removed, const DimensionList& current)
{
    QStringList lines;
    for (const DimensionRecord& earlier : removed) {
        const DimensionRecord* made = nullptr;
        if (!earlier.intentKey.isEmpty()) {
            for (const DimensionRecord& record : current) {
                if (record.intentKey == earlier.intentKey) {
                    made = &record;
                    break;
                }
            }
        }
        const QStringList lost = lostEdits(earlier, made);
        if (lost.isEmpty())
            continue;
        const QString replacement = made ? QStringLiteral("-> %1").arg(made->id.left(8)) : tr("(not made again)");
        lines << tr("%1 %2 %3: %4")
                     .arg(earlier.id.left(8), replacement, escapeControlCharacters(earlier.intentKey),
                         lost.join(QStringLiteral(", ")));
    }
    return lines;
}

} // namespace velto
