#pragma once

#include <QString>

#include <gp_XYZ.hxx>

namespace velto {

// A number in fixed notation with `decimals` decimals, as replies print
// values. A value that rounds to zero prints as zero: "-0.00" would read as
// a sign the value does not have.
QString formatFixed(double value, int decimals);

// "(x, y, z)" in fixed notation with 3 decimals: how replies print
// directions and precise points.
QString formatPoint3(double x, double y, double z);
QString formatPoint3(const gp_XYZ& xyz);

// The same with 2 decimals, for positions.
QString formatPoint2(double x, double y, double z);
QString formatPoint2(const gp_XYZ& xyz);

} // namespace velto
