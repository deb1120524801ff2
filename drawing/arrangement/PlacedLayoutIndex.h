#pragma once

#include "drawing/Bounds2d.h"
#include "drawing/PlanarTextMetrics.h"
#include "drawing/arrangement/DimensionSides.h"

#include <QLineF>
#include <QPointF>
#include <QString>

#include <algorithm>
#include <array>
#include <vector>

namespace velto {

// What a candidate label's segments and texts run into.
struct LayoutConflictCounts {
    int textCrossings = 0;
    int labelCrowding = 0;
    int dimensionLineConflicts = 0;
    int extensionCrossings = 0;
    int otherCrossings = 0;
};

// What a candidate's segments are tested against, gathered once from the
// placed dimensions of one view. The conflict counts only ever come from
// pairs whose boxes lie within the proximity of each other, so pairs farther
// apart are passed over without changing any count; the rest are tested
// exactly as written.
class PlacedLayoutIndex {
public:
    PlacedLayoutIndex(
        const std::vector<PlacedDimension>& placed, const QString& viewId, const PlanarTextMetrics& metrics);

    const QString& viewId() const { return m_viewId; }

    // How much a candidate's conflicts may cost before it can no longer win:
    // its score is `base` plus `weight` times the weighted counts, and it wins
    // only below `limit`.
    struct Budget {
        double weight = 0.0;
        double base = 0.0;
        double limit = 0.0;
    };

    LayoutConflictCounts count(const DrawingDimensionGeometry& geometry) const;

    // Counts the conflicts; with a budget it may stop early, returning false,
    // once some conflict is counted (so the candidate is not conflict free)
    // and the score cannot come under the limit any more, counts only growing.
    bool countWithin(
        const DrawingDimensionGeometry& geometry, const Budget* budget, LayoutConflictCounts& counts) const;

    // What ruled out a recent candidate: its neighbours (the next shift, the
    // next lane) are mostly ruled out by the same texts and lines, so these
    // are tried first. Each list holds an item once.
    struct Blockers {
        std::vector<int> texts; // indices of the sorted texts
        std::vector<int> segments; // indices of the sorted segments
        std::vector<int> foundTexts;
        std::vector<int> foundSegments;
    };

    // Whether some of a candidate's lines alone already cost it the budget:
    // its full counts can only be higher, so counting it whole would stop too.
    bool linesBeyondBudget(const std::array<QLineF, 3>& lines, const Budget& budget, Blockers& blockers) const;

private:
    enum class Role { DimensionLine, Extension, Other };
    struct Entry {
        QLineF line;
        double minX = 0.0;
        double maxX = 0.0;
        double minY = 0.0;
        double maxY = 0.0;
        Role role = Role::Other;
    };
    struct Extent {
        double minX = 0.0;
        double maxX = 0.0;
        double minY = 0.0;
        double maxY = 0.0;
        bool finite = false;
    };
    static Extent extentOf(const QLineF& s);

    // Far beyond the rounding of any drawing coordinate: passing over fewer
    // pairs never changes a count, passing over more would.
    static constexpr double kSlack = 1e-3;

    static Role roleOf(const QString& role);

    static bool beyondBudget(const LayoutConflictCounts& counts, const Budget& budget);

    // Each adds the conflicts of one candidate segment and answers true as
    // soon as the budget (when given) is spent.
    // `found`, when given, collects the sorted items that counted, once each.
    bool addTextCrossings(
        const QLineF& s, const Budget* budget, LayoutConflictCounts& counts, std::vector<int>* found = nullptr) const;

    bool addSegmentPairs(
        const QLineF& s, const Budget* budget, LayoutConflictCounts& counts, std::vector<int>* found = nullptr) const;

    template <typename Item>
    static void note(std::vector<int>* found, const Item* item, const std::vector<Item>& sorted)
    {
        if (!found || sorted.empty() || item < sorted.data() || item >= sorted.data() + sorted.size())
            return;
        const int index = static_cast<int>(item - sorted.data());
        if (std::find(found->begin(), found->end(), index) == found->end())
            found->push_back(index);
    }

    // Whether the pair counted.
    bool countPair(const QLineF& s, const Entry& entry, LayoutConflictCounts& counts) const;

    QString m_viewId;
    PlanarTextMetrics m_metrics;
    double m_proximity = 0.5;
    std::vector<Entry> m_segments; // finite ones, by their smallest x
    std::vector<Entry> m_unordered; // with a coordinate that is not a number
    double m_widest = 0.0;
    std::vector<Bounds2d> m_texts; // finite ones, by their smallest x
    std::vector<Bounds2d> m_unorderedTexts;
    double m_widestText = 0.0;
    std::vector<Bounds2d> m_labelTexts;
};

// The conflicts of a candidate with the placed dimensions of its view.
LayoutConflictCounts countLayoutConflicts(const DrawingDimensionGeometry& geometry,
    const std::vector<PlacedDimension>& placed, const PlanarTextMetrics& metrics);

// The 2D helpers of the counts. A proper crossing: segments whose directions'
// cross product is below 1e-12 in magnitude never cross, and both segment
// parameters must lie strictly inside (1e-6, 0.999999), so touching at an end
// does not count. The distance clamps to the segment; a segment whose squared
// length is below 1e-18 counts as its first point.
bool segmentsCross(const QLineF& a, const QLineF& b);
double pointSegmentDistance(const QPointF& point, const QLineF& segment);

} // namespace velto
