#include "recognition/PointText.h"

namespace velto {

namespace {

QString formatPoint(double x, double y, double z, int decimals)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(QString::number(x, 'f', decimals), QString::number(y, 'f', decimals), QString::number(z, 'f', decimals));
}

} // namespace

QString formatPoint3(double x, double y, double z)
{
    return formatPoint(x, y, z, 3);
}

QString formatPoint3(const gp_XYZ& xyz)
{
    return formatPoint(xyz.X(), xyz.Y(), xyz.Z(), 3);
}

QString formatPoint2(double x, double y, double z)
{
    return formatPoint(x, y, z, 2);
}

QString formatPoint2(const gp_XYZ& xyz)
{
    return formatPoint(xyz.X(), xyz.Y(), xyz.Z(), 2);
}

} // namespace velto
