#include "recognition/PointText.h"

#include <algorithm>

namespace velto {

namespace {

QString formatPoint(double x, double y, double z, int decimals)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(formatFixed(x, decimals), formatFixed(y, decimals), formatFixed(z, decimals));
}

} // namespace

QString formatFixed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // Judged on the printed digits rather than on the value, so that the
    // rounding that makes the zero is the one that prints it.
    if (text.startsWith(QLatin1Char('-')) && std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) {
            return c == QLatin1Char('0') || c == QLatin1Char('.');
        }))
        text.remove(0, 1);
    return text;
}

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
