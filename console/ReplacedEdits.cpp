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
        DimensionStyle format = earlier.style;
        format.toleranceType = made->style.toleranceType;
        format.upperTolerance = made->style.upperTolerance;
        format.lowerTolerance = made->style.lowerTolerance;
        format.toleranceClass = made->style.toleranceClass;
        format.prefix = made->style.prefix;
        format.suffix = made->style.suffix;
        format.aboveText = made->style.aboveText;
        format.belowText = made->style.belowText;
        format.valueOverride = made->style.valueOverride;
        format.valueSymbol = made->style.valueSymbol;
        format.quantity = made->style.quantity;
        format.referenceParentheses = made->style.referenceParentheses;
        format.name = made->style.name;
        if (!(format == made->style) || earlier.precision != made->precision)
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
