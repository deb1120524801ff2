#include "core/DimensionLimits.h"

#include "core/DimensionPlacement.h"

#include <QCoreApplication>

#include <cmath>

namespace velto {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("velto::DimensionLimits", text);
}

bool pointWithin(const gp_Pnt& point, double limit)
{
    return withinLimit(point.X(), limit) && withinLimit(point.Y(), limit) && withinLimit(point.Z(), limit);
}

QString pointText(const gp_Pnt& point)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(limitNumberText(point.X()), limitNumberText(point.Y()), limitNumberText(point.Z()));
}

// "the <field> <value> lies outside the range from -<limit> to <limit> mm".
QString outside(const QString& field, const QString& value, double limit)
{
    return tr("the %1 %2 lies outside the range from %3 to %4 mm")
        .arg(field, value, limitNumberText(-limit), limitNumberText(limit));
}

// One problem per field, in the order the fields are checked.
QStringList placementProblems(const DimensionPlacement& placement)
{
    QStringList problems;
    if (!pointWithin(placement.textPosition, kMaxModelCoordinate))
        problems << outside(tr("text position"), pointText(placement.textPosition), kMaxModelCoordinate);
    if (!withinLimit(placement.flyout, kMaxModelCoordinate))
        problems << outside(tr("flyout"), limitNumberText(placement.flyout), kMaxModelCoordinate);
    if (!pointWithin(placement.plane.Location(), kMaxModelCoordinate))
        problems << outside(tr("plane origin"), pointText(placement.plane.Location()), kMaxModelCoordinate);
    if (!withinLimit(placement.manualOffset, kMaxViewDistance))
        problems << outside(tr("offset from the view"), limitNumberText(placement.manualOffset), kMaxViewDistance);
    if (!withinLimit(placement.manualShift, kMaxViewDistance))
        problems << outside(tr("shift along the view"), limitNumberText(placement.manualShift), kMaxViewDistance);
    return problems;
}

} // namespace

QString limitNumberText(double value)
{
    // Micrometres at most: a bound computed from a view's box reads "-60",
    // not "-60.0000000001". Huge and non-finite numbers keep their exponent.
    if (!std::isfinite(value) || std::abs(value) >= 1e15)
        return QString::number(value, 'g', 12);
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

bool withinLimit(double value, double limit)
{
    return std::isfinite(value) && std::abs(value) <= limit;
}

QString placementRangeProblem(const DimensionPlacement& placement)
{
    const QStringList problems = placementProblems(placement);
    return problems.isEmpty() ? QString() : problems.front();
}

QStringList dropUnusablePlacement(DimensionPlacement& placement)
{
    const QStringList problems = placementProblems(placement);
    if (problems.isEmpty())
        return problems;
    if (!pointWithin(placement.textPosition, kMaxModelCoordinate)) {
        placement.textPosition = gp_Pnt();
        placement.hasTextPosition = false;
    }
    if (!withinLimit(placement.flyout, kMaxModelCoordinate)) {
        placement.flyout = 0.0;
        placement.hasFlyout = false;
    }
    if (!pointWithin(placement.plane.Location(), kMaxModelCoordinate)) {
        placement.plane = gp_Pln();
        placement.hasPlane = false;
    }
    if (!withinLimit(placement.manualOffset, kMaxViewDistance)
        || !withinLimit(placement.manualShift, kMaxViewDistance)) {
        // A pin without its side placement would hold the dimension where
        // nothing puts it; the layout takes it over instead.
        placement.hasManualPlacement = false;
        placement.manualSide.clear();
        placement.manualOffset = 0.0;
        placement.manualShift = 0.0;
        placement.placementPinned = false;
    }
    return problems;
}

} // namespace velto
