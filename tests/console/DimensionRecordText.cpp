/*
 * Turns dimension styles, dimension records and the state of a whole service into text that tests
 * can compare. Small helpers write numbers, flags, points, directions and shapes; styleText() and
 * recordText() join the fields with bars, and recordText() embeds the style's text in its own.
 * serviceState() puts the current style first and adds one string per record. Shapes are written
 * by memory address, so texts are comparable only within one run of the program.
 */
#include "tests/console/DimensionRecordText.h"

#include "core/DimensionRecord.h"
#include "core/DimensionService.h"

#include <QJsonDocument>

namespace velto::test {
namespace {

// Seventeen significant digits are enough to tell any two different doubles apart: 0.1 becomes
// 0.10000000000000001, so a change in the last bit still shows.
QString real(double value)
{
    return QString::number(value, 'g', 17);
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString point(const gp_Pnt& p)
{
    return QStringLiteral("(%1,%2,%3)").arg(real(p.X()), real(p.Y()), real(p.Z()));
}

QString direction(const gp_Dir& d)
{
    return QStringLiteral("<%1,%2,%3>").arg(real(d.X()), real(d.Y()), real(d.Z()));
}

// Writes the underlying integer, so a new enumerator needs no table of names here.
template <typename Enum> QString number(Enum value)
{
    return QString::number(static_cast<int>(value));
}

// Names the shape object itself, so a reference pointed at another
// sub-shape never compares equal to the old one.
QString shapeIdentity(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return QStringLiteral("null");
    // The address alone is not enough, because the same underlying shape can be used with another
    // orientation or at another location.
    return QStringLiteral("%1/%2/%3")
        .arg(QString::number(reinterpret_cast<quintptr>(shape.TShape().get()), 16),
            QString::number(static_cast<int>(shape.Orientation())),
            QString::number(static_cast<qulonglong>(shape.Location().HashCode(INT_MAX))));
}

} // namespace

QString styleText(const DimensionStyle& s)
{
    // A field missing from this list could change without any comparison noticing, so a new member
    // of DimensionStyle has to be added here too.
    const QStringList fields {
        s.name,
        number(s.lengthUnit),
        number(s.angleUnit),
        QString::number(s.precision),
        flag(s.leadingZero),
        flag(s.trailingZeros),
        flag(s.showUnitSuffix),
        s.prefix,
        s.suffix,
        s.aboveText,
        s.belowText,
        s.valueOverride,
        flag(s.dualDimensions),
        number(s.dualUnit),
        QString::number(s.dualPrecision),
        number(s.toleranceType),
        real(s.upperTolerance),
        real(s.lowerTolerance),
        s.toleranceClass,
        QString::number(s.quantity),
        s.valueSymbol,
        flag(s.referenceParentheses),
        real(s.firstLineOffset),
        real(s.lineSpacing),
        real(s.textHeightMm),
        real(s.arrowSizeMm),
        real(s.toleranceTextHeightMm),
        real(s.toleranceTextHeightPixels),
        s.fontFamily,
        real(s.textHeightPixels),
        real(s.arrowSizePixels),
        real(s.extensionSizePixels),
        real(s.progressiveOvershootPixels),
        real(s.leaderLandingBeforeTextPixels),
        real(s.leaderLandingAfterTextPaddingPixels),
        real(s.textLineWeightMm),
        real(s.dimensionLineWeightMm),
        real(s.visibleLineWeightMm),
        real(s.hiddenLineWeightMm),
        real(s.dxfTextHeight),
        real(s.dxfArrowSize),
        real(s.dxfExtensionLineOffset),
        real(s.dxfExtensionLineExtension),
        real(s.dxfDimensionLineGap),
    };
    return fields.join(QLatin1Char('|'));
}

QString recordText(const DimensionRecord& r)
{
    QStringList fields { r.id, number(r.type), number(r.state) };
    // References and measurement points vary in number, so each entry carries its own mark,
    // "ref[...]" or "mp(...)", which shows where one list ends and the next begins.
    for (const GeometryReference& ref : r.references) {
        // All seven values go into one arg() call, which fills the places in a single pass; a
        // percent sign inside an id or the JSON text is not taken for another place.
        fields << QStringLiteral("ref[%1 %2 %3 %4 %5 %6 %7]")
                      .arg(ref.id, number(ref.type), shapeIdentity(ref.shape), point(ref.point), flag(ref.hasPoint),
                          QString::fromUtf8(QJsonDocument(ref.signature).toJson(QJsonDocument::Compact)),
                          flag(ref.resolved));
    }
    for (const gp_Pnt& p : r.measurementPoints)
        fields << QStringLiteral("mp") + point(p);
    fields << flag(r.hasCornerExtension) << point(r.apex) << point(r.leg0) << point(r.leg1) << real(r.modelValue)
           << r.modelUnit << r.styleName << styleText(r.style) << flag(r.styleOverride);

    // The flags are written beside the values they qualify, so an unset position and one set to
    // the same coordinates give different texts.
    const DimensionPlacement& p = r.placement;
    fields << point(p.plane.Location()) << direction(p.plane.Axis().Direction())
           << direction(p.plane.XAxis().Direction()) << direction(p.direction) << point(p.textPosition)
           << real(p.flyout) << flag(p.hasPlane) << flag(p.hasDirection) << flag(p.hasTextPosition) << flag(p.hasFlyout)
           << p.viewId << flag(p.placementPinned) << flag(p.hasManualPlacement) << p.manualSide << real(p.manualOffset)
           << real(p.manualShift) << flag(p.hasSideEndPoints) << point(p.sideStartPoint) << point(p.sideEndPoint);

    fields << number(r.distanceAxis) << flag(r.projectedAlongDirection) << QString::number(r.precision)
           << flag(r.visible) << number(r.arrowMode) << r.groupId << number(r.groupType)
           << QString::number(r.groupOrder) << r.intentKey << r.featureId << r.ownerPartId << r.coordinateSystemId
           << r.datumId << r.rationale << r.source;
    return fields.join(QLatin1Char('|'));
}

// Four records give five entries. The order is kept, so an undo that restored the same records in
// another order would compare as different.
QStringList serviceState(const DimensionService& service)
{
    QStringList state { styleText(service.currentStyle()) };
    for (const DimensionRecord& record : service.records())
        state << recordText(record);
    return state;
}

} // namespace velto::test
