/*
 * Computes the points and directions of a leader note in two steps. The first turns the normal,
 * style, scale, text and view into a frame of axes and pixel sizes that do not depend on the tip
 * or the knee. The second places the arrowhead, leader and landing for one tip and knee,
 * multiplying the frame's pixel sizes by its scale. The overload that takes the style runs both in
 * turn.
 */
#include "core/LeaderNoteLayout.h"

#include "core/AnnotationGeometry.h"
#include "core/DimensionStyle.h"
#include "core/GeometryTolerances.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <stdexcept>

namespace velto {

LeaderNoteFrame leaderNoteFrame(const gp_Dir& normal, const DimensionStyle& style, double scale, const QString& text,
    const QString& viewId, double textWidth)
{
    LeaderNoteFrame frame;
    frame.scale = layoutScale(scale);
    const gp_Dir x = inPlaneDirection(normal, gp_Dir(1.0, 0.0, 0.0));
    frame.textDirection = x;
    frame.arrowSize = std::max(1.0, style.arrowSizePixels);

    const double h = std::max(1.0, style.textHeightPixels);
    frame.textHeight = h;
    const bool estimated = textWidth < 0.0;
    // Without a given width a character counts as 0.55 of the text height, with a floor of 1.8
    // heights: at h = 10, three characters give 18 rather than 16.5, and four give 22.
    frame.textWidth = estimated ? std::max(double(textCharacterCount(text)) * h * 0.55, 1.8 * h) : textWidth;

    gp_Vec preferred(0.0, 0.0, 1.0);
    if (viewId == QLatin1String("top"))
        preferred = gp_Vec(0.0, 1.0, 0.0);
    else if (viewId == QLatin1String("bottom"))
        preferred = gp_Vec(0.0, -1.0, 0.0);
    const gp_Vec n(normal);
    const gp_Vec xv(x);
    // Up is the preferred direction less its parts along the normal and the text axis. Nothing is
    // left when the preferred direction runs along the normal; the cross product then steps in.
    gp_Vec up = preferred - n * n.Dot(preferred);
    up -= xv * xv.Dot(up);
    if (isShortVector(up))
        up = n.Crossed(xv);
    if (isShortVector(up))
        up = gp_Vec(0.0, 1.0, 0.0);
    up.Normalize();
    frame.up = up;

    frame.landingBefore = std::min(0.35 * h, std::max(0.0, style.leaderLandingBeforeTextPixels));
    frame.padding = estimated ? std::min(0.25 * h, std::max(0.0, style.leaderLandingAfterTextPaddingPixels)) : 0.0;
    frame.textNormal = up.Dot(n.Crossed(xv)) < 0.0 ? normal.Reversed() : normal;
    return frame;
}

LeaderNoteLayout layoutLeaderNote(const gp_Pnt& tip, const gp_Pnt& knee, const LeaderNoteFrame& frame)
{
    const double scale = frame.scale;
    const gp_Vec d(knee, tip);
    const double length = d.Magnitude();
    // Written as a negation so that a NaN length is refused too, before the division below.
    if (!(length > kCoincidentPointTolerance))
        throw std::invalid_argument("leader note is too short");
    const gp_Vec towardsTip = d / length;

    LeaderNoteLayout layout;
    layout.tip = tip;
    layout.knee = knee;
    layout.leaderDirection = gp_Dir(towardsTip);
    // A leader 10 long with a 12 pixel arrow at scale 0.5 gets min(3.5, 6) = 3.5.
    const double arrow = std::min(0.35 * length, frame.arrowSize * scale);
    layout.arrowLength = arrow;
    layout.arrowHalfWidth = std::max(kSmallestPositive, kArrowHalfAngleTangent * arrow);
    layout.arrowBase = tip.Translated(towardsTip * -arrow);

    const gp_Dir& x = frame.textDirection;
    layout.textDirection = x;
    layout.landingDirection = gp_Vec(tip, knee).Dot(gp_Vec(x)) < 0.0 ? x.Reversed() : x;

    const double h = frame.textHeight;
    layout.textHeight = h;
    const gp_Pnt baseline = knee.Translated(frame.up * (-0.35 * h * scale));
    const double before = std::max(arrow, frame.landingBefore * scale);
    const gp_Vec landing(layout.landingDirection);
    layout.landingStart = baseline.Translated(landing * -before);
    layout.landingEnd = baseline.Translated(landing * ((frame.textWidth + frame.padding) * scale));
    layout.textNormal = frame.textNormal;
    return layout;
}

LeaderNoteLayout layoutLeaderNote(const gp_Pnt& tip, const gp_Pnt& knee, const gp_Dir& normal,
    const DimensionStyle& style, double scale, const QString& text, const QString& viewId, double textWidth)
{
    return layoutLeaderNote(tip, knee, leaderNoteFrame(normal, style, scale, text, viewId, textWidth));
}

} // namespace velto
