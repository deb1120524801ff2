/*
 * Turns three loosely given axes into a unit right-handed frame by removing from Y its part along
 * X and rebuilding Z from the two. The work is done on local vectors that are written back only
 * after the last check, so a refusal leaves the caller's axes alone.
 */
#include "planning/CoordinateSystemAxes.h"

namespace velto {

namespace {

// Compared with squared lengths, so it stands for a length of 1e-6.
constexpr double kZeroSquaredLength = 1e-12;

// Written as "not longer than" so that NaN counts as zero length and a
// non-finite vector never reaches a stored frame.
bool isZero(const gp_XYZ& v)
{
    return !(v.SquareModulus() > kZeroSquaredLength);
}

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

bool validateCoordinateSystemAxes(gp_XYZ& x, gp_XYZ& y, gp_XYZ& z, QString* error)
{
    const QString collinear = QStringLiteral("Coordinate system axes are collinear");
    if (isZero(x) || isZero(y))
        return fail(error, QStringLiteral("Coordinate system axes must be non-zero"));

    const gp_XYZ unitX = x.Normalized();
    // For x = (2, 0, 0) and y = (1, 3, 0) this leaves (0, 3, 0), and the frame becomes the
    // standard one.
    gp_XYZ yPart = y - unitX * y.Dot(unitX);
    if (isZero(yPart)) {
        if (isZero(z))
            return fail(error, collinear);
        // The order of the factors keeps the frame right-handed: (0, 0, 1) crossed with (1, 0, 0)
        // is (0, 1, 0). A `z` that is parallel to X as well gives zero and fails below.
        yPart = z.Normalized().Crossed(unitX);
    }
    if (isZero(yPart))
        return fail(error, collinear);

    const gp_XYZ unitY = yPart.Normalized();
    const gp_XYZ zPart = unitX.Crossed(unitY);
    if (isZero(zPart))
        return fail(error, collinear);

    x = unitX;
    y = unitY;
    z = zPart.Normalized();
    return true;
}

bool validateCoordinateSystemAxes(CoordinateSystemRecord& record, QString* error)
{
    gp_XYZ x = record.xDir.XYZ();
    gp_XYZ y = record.yDir.XYZ();
    gp_XYZ z = record.zDir.XYZ();
    if (!validateCoordinateSystemAxes(x, y, z, error))
        return false;
    record.xDir = gp_Dir(x);
    record.yDir = gp_Dir(y);
    record.zDir = gp_Dir(z);
    return true;
}

} // namespace velto
