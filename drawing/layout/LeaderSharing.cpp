#include "drawing/layout/LeaderSharing.h"

#include "drawing/layout/SheetGeometry.h"

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

// sin of the widest angle at which two lines still read as one.
constexpr double kParallelSine = 0.1;
// Run along another line over more than this, in sheet mm.
constexpr double kSharedRunLength = 1.0;

double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

bool passesOver(const SheetSegment& segment, const QPointF& point)
{
    return distanceToSegment(point, segment.start, segment.end) <= kSharedLeaderTolerance;
}

} // namespace

bool segmentRunsAlong(const SheetSegment& a, const SheetSegment& b)
{
    const QPointF da = a.end - a.start;
    const QPointF db = b.end - b.start;
    const double la = std::hypot(da.x(), da.y());
    const double lb = std::hypot(db.x(), db.y());
    if (la <= kSharedRunLength || lb <= 1e-9) {
        return false;
    }
    const QPointF u = da / la;
    if (std::abs(cross(u, db / lb)) > kParallelSine) {
        return false;
    }
    // Along a, the part of b's span that lies within the tolerance across:
    // b's offset across a changes linearly along it.
    const double s0 = QPointF::dotProduct(b.start - a.start, u);
    const double s1 = QPointF::dotProduct(b.end - a.start, u);
    const double c0 = cross(u, b.start - a.start);
    const double c1 = cross(u, b.end - a.start);
    double low = std::max(std::min(s0, s1), 0.0);
    double high = std::min(std::max(s0, s1), la);
    if (high <= low) {
        return false;
    }
    if (std::abs(s1 - s0) > 1e-12) {
        // c(s) = c0 + (c1 - c0) (s - s0) / (s1 - s0); keep |c(s)| <= tolerance.
        const double slope = (c1 - c0) / (s1 - s0);
        if (std::abs(slope) > 1e-12) {
            const double a0 = s0 + (-kSharedLeaderTolerance - c0) / slope;
            const double a1 = s0 + (kSharedLeaderTolerance - c0) / slope;
            low = std::max(low, std::min(a0, a1));
            high = std::min(high, std::max(a0, a1));
        } else if (std::abs(c0) > kSharedLeaderTolerance) {
            return false;
        }
    } else if (std::min(std::abs(c0), std::abs(c1)) > kSharedLeaderTolerance) {
        return false;
    }
    return high - low > kSharedRunLength;
}

int sharedLeaderHits(const QList<SheetSegment>& own, const QList<SheetSegment>& others)
{
    int hits = 0;
    for (const SheetSegment& s : own) {
        const bool shared = std::any_of(others.begin(), others.end(), [&s](const SheetSegment& q) {
            return q.kind == SheetSegmentKind::Leader
                && (segmentRunsAlong(s, q) || segmentRunsAlong(q, s) || passesOver(s, q.start) || passesOver(s, q.end));
        });
        hits += shared ? 1 : 0;
    }
    return hits;
}

bool leadersShareALine(
    const QList<SheetSegment>& a, const QRectF& aText, const QList<SheetSegment>& b, const QRectF& bText)
{
    auto throughText = [](const QList<SheetSegment>& segments, const QRectF& text) {
        return !text.isEmpty() && std::any_of(segments.begin(), segments.end(), [&text](const SheetSegment& s) {
            return segmentTouchesRect(s.start, s.end, text);
        });
    };
    return sharedLeaderHits(a, b) > 0 || sharedLeaderHits(b, a) > 0 || throughText(a, bText) || throughText(b, aText);
}

} // namespace velto
