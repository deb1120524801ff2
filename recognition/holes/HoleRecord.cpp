/*
 * Supplies names, centre lines and thread suggestions for recognised holes. Each function works
 * from its arguments or the record alone and keeps no state. The thread suggestion compares a
 * diameter with tap drill sizes derived from a fixed table in millimetres.
 */
#include "recognition/holes/HoleRecord.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

struct MetricThread {
    const char* designation;
    double nominal;
    double pitch;
};

// ISO metric coarse series, searched in this order.
constexpr MetricThread kCoarseThreads[] = {
    { "M1.6", 1.6, 0.35 },
    { "M2", 2.0, 0.4 },
    { "M2.5", 2.5, 0.45 },
    { "M3", 3.0, 0.5 },
    { "M3.5", 3.5, 0.6 },
    { "M4", 4.0, 0.7 },
    { "M5", 5.0, 0.8 },
    { "M6", 6.0, 1.0 },
    { "M8", 8.0, 1.25 },
    { "M10", 10.0, 1.5 },
    { "M12", 12.0, 1.75 },
    { "M14", 14.0, 2.0 },
    { "M16", 16.0, 2.0 },
    { "M18", 18.0, 2.5 },
    { "M20", 20.0, 2.5 },
    { "M22", 22.0, 2.5 },
    { "M24", 24.0, 3.0 },
    { "M27", 27.0, 3.0 },
    { "M30", 30.0, 3.5 },
};

// Neighbouring tap drill sizes in the table differ by at least 0.35, so with this tolerance no
// diameter can match two threads.
constexpr double kTapDrillMatch = 0.1;
// Decimal sizes such as 5.1 against 5.0 must not fall out on binary rounding.
constexpr double kRoundingSlack = 1e-9;

} // namespace

QString holeKindName(HoleKind kind)
{
    switch (kind) {
    case HoleKind::Plain:
        return QStringLiteral("plain");
    case HoleKind::Counterbored:
        return QStringLiteral("counterbored");
    case HoleKind::Countersunk:
        return QStringLiteral("countersunk");
    case HoleKind::Tapered:
        return QStringLiteral("tapered");
    case HoleKind::MultiStep:
        return QStringLiteral("multi-step");
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return QStringLiteral("hole");
}

QString holePatternKindName(HolePatternKind kind)
{
    switch (kind) {
    case HolePatternKind::Linear:
        return QStringLiteral("linear");
    case HolePatternKind::Circular:
        return QStringLiteral("circular");
    }
    return QStringLiteral("pattern");
}

double HoleRecord::centerlineOverhang() const
{
    // The quarter takes over above a diameter of 8: a 6 hole gets 2, a 20 hole gets 5.
    return std::max(2.0, 0.25 * diameter);
}

HoleCenterline holeCenterline(const HoleRecord& hole, double overhang)
{
    const double reach = std::max(0.0, overhang);
    // The last segment is used because depth leaves out a drill tip. With depth 20, a tip ending
    // at 23 and an overhang of 2, the line runs from -2 to 25.
    const double length = hole.segments.empty() ? hole.depth : hole.segments.back().endDepth;
    const gp_Vec along(hole.direction);
    return HoleCenterline { hole.entryPoint.Translated(-reach * along),
        hole.entryPoint.Translated((length + reach) * along) };
}

std::optional<ThreadSuggestion> tapDrillThread(double diameter)
{
    for (const MetricThread& thread : kCoarseThreads) {
        // For M6 this is 6.0 - 1.0 = 5.0, so diameters from 4.9 to 5.1 suggest it.
        const double tapDrill = thread.nominal - thread.pitch;
        if (std::abs(tapDrill - diameter) <= kTapDrillMatch + kRoundingSlack)
            return ThreadSuggestion { QString::fromLatin1(thread.designation), thread.pitch, tapDrill };
    }
    return std::nullopt;
}

} // namespace velto
