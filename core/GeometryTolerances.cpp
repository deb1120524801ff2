/*
 * Compares directions without regard to sense and maps between axis codes and world axes, using
 * the caller's tolerance.
 */
#include "core/GeometryTolerances.h"

#include <gp.hxx>

#include <cmath>

namespace velto {

bool parallelEitherSense(const gp_Dir& a, const gp_Dir& b, double toleranceRad)
{
    const double angle = a.Angle(b); // in [0, pi]
    return angle <= toleranceRad || angle >= M_PI - toleranceRad;
}

gp_Dir worldAxisDirection(int code, const gp_Dir& otherwise)
{
    switch (code) {
    case 1:
        return gp::DX();
    case 2:
        return gp::DY();
    case 3:
        return gp::DZ();
    default:
        return otherwise;
    }
}

int worldAxisAlong(const gp_Dir& direction, double toleranceRad)
{
    for (int code = 1; code <= 3; ++code) {
        // The codes tried are 1 to 3, so the DZ fallback is never used. Direction (0, 0, -1) gives
        // 3, its angle to +Z being pi.
        if (parallelEitherSense(direction, worldAxisDirection(code, gp::DZ()), toleranceRad))
            return code;
    }
    return 0;
}

} // namespace velto
