#include "core/LeaderNoteLayout.h"

#include "core/AnnotationGeometry.h"
#include "core/DimensionStyle.h"
#include "core/GeometryTolerances.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <stdexcept>

namespace velto {

LeaderNoteLayout layoutLeaderNote(const gp_Pnt& tip, const gp_Pnt& knee, const gp_Dir& normal,
    const DimensionStyle& style, double scale, const QString& text, const QString& viewId, double textWidth)
{
    scale = layoutScale(scale);
    const gp_Vec d(knee, tip);
    const double length = d.Magnitude();
    if (!(length > kCoincidentPointTolerance))
        throw std::invalid_argument("leader note is too short");
    const gp_Vec towardsTip = d / length;

    LeaderNoteLayout layout;
    layout.tip = tip;
    layout.knee = knee;
    layout.leaderDirection = gp_Dir(towardsTip);
    const double arrow = std::min(0.35 * length, std::max(1.0, style.arrowSizePixels) * scale);
    layout.arrowLength = arrow;
    layout.arrowHalfWidth = std::max(kTiny, kArrowHalfAngleTangent * arrow);
    layout.arrowBase = tip.Translated(towardsTip * -arrow);

    const gp_Dir x = inPlaneDirection(normal, gp_Dir(1.0, 0.0, 0.0));
    layout.textDirection = x;
    layout.landingDirection = gp_Vec(tip, knee).Dot(gp_Vec(x)) < 0.0 ? x.Reversed() : x;

    const double h = std::max(1.0, style.textHeightPixels);
    layout.textHeight = h;
    const bool estimated = textWidth < 0.0;
    const double width = estimated ? std::max(double(textCharacterCount(text)) * h * 0.55, 1.8 * h) : textWidth;

    gp_Vec preferred(0.0, 0.0, 1.0);
    if (viewId == QLatin1String("top"))
        preferred = gp_Vec(0.0, 1.0, 0.0);
    else if (viewId == QLatin1String("bottom"))
        preferred = gp_Vec(0.0, -1.0, 0.0);
    const gp_Vec n(normal);
    const gp_Vec xv(x);
    gp_Vec up = preferred - n * n.Dot(preferred);
    up -= xv * xv.Dot(up);
    if (isShortVector(up))
        up = n.Crossed(xv);
    if (isShortVector(up))
        up = gp_Vec(0.0, 1.0, 0.0);
    up.Normalize();

    const gp_Pnt baseline = knee.Translated(up * (-0.35 * h * scale));
    const double before
        = std::max(arrow, std::min(0.35 * h, std::max(0.0, style.leaderLandingBeforeTextPixels)) * scale);
    const double padding
        = estimated ? std::min(0.25 * h, std::max(0.0, style.leaderLandingAfterTextPaddingPixels)) : 0.0;
    const gp_Vec landing(layout.landingDirection);
    layout.landingStart = baseline.Translated(landing * -before);
    layout.landingEnd = baseline.Translated(landing * ((width + padding) * scale));
    layout.textNormal = up.Dot(n.Crossed(xv)) < 0.0 ? normal.Reversed() : normal;
    return layout;
}

} // namespace velto
