#pragma once

#include "drawing/Bounds2d.h"
#include "drawing/PlanarTextMetrics.h"
#include "drawing/arrangement/DimensionSides.h"

#include <QLineF>
#include <QPointF>
#include <QString>

#include <algorithm>
#include <array>
#include <map>
#include <utility>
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

// The placed dimensions of one view, gathered once, for the questions a lane
// search asks of every candidate: what a candidate label's segments and texts
// run into (the conflict counts), and whether a candidate on a lane collides
// with a placed text, finds its lane held, or has its extension lines cut
// through placed dimension lines. Each answer is the one a plain scan over
// the placed list gives (collidesWithPlaced, countSideCrossings,
// countLayoutConflicts, a walk over every placed lane); the index only passes
// over placed dimensions that cannot change it, so one candidate costs about
// the few placed dimensions near it instead of all of them. The placed list
// must outlive the index and stay as it was, but for dimensions appended to it
// and then taken in with growTrials.
class PlacedLayoutIndex {
public:
    // What the index gathers: the line work for the conflict counts, the
    // texts, lanes and side placements for the lane trials.
    enum Parts { Conflicts = 1, Trials = 2, All = Conflicts | Trials };

    PlacedLayoutIndex(const std::vector<PlacedDimension>& placed, const QString& viewId,
        const PlanarTextMetrics& metrics, Parts parts = Conflicts);

    const QString& viewId() const { return m_viewId; }
    // The placed list the index was made of.
    const std::vector<PlacedDimension>& placed() const { return *m_placed; }

    // Takes in for the lane trials the dimensions appended to the placed list
    // since the index was made or last grew, answering from then on as an
    // index made of the whole list. Only an index made with Trials alone may
    // grow: the conflict counts would not see them.
    void growTrials();

    // The lane trials (Trials). Geometry of another view is answered by the
    // plain scan.
    bool collides(const DrawingDimensionGeometry& geometry) const;
    // Whether a lane-based dimension placed on `side`, of any view, already
    // holds `lane` over an extent that overlaps this one by more than 1e-6.
    bool laneOccupied(DimensionSide side, double extentMin, double extentMax, int lane) const;
    int sideCrossings(const ViewSidePlacement& placement, const QString& viewId) const;
    // Whether `placement` lies beyond every dimension line placed on its side
    // of this view (more than 1e-6 farther out), so that its extension lines
    // cut the same ones on every lane farther out.
    bool beyondEverySideLine(const ViewSidePlacement& placement) const;

    // The side crossings of one dimension's extension lines as its line
    // moves out lane by lane: its side, ends and span stay, its offset
    // changes. Made once, each count is a pair of binary searches.
    class SideCrossings {
    public:
        // Whether `placement` has the side, ends and span this was made for.
        bool fits(const ViewSidePlacement& placement) const;
        // sideCrossings of the placement at this offset.
        int at(double offset) const;

    private:
        friend class PlacedLayoutIndex;
        ViewSidePlacement m_from;
        std::vector<double> m_offsets; // each placed line's offset, ascending
        std::vector<double> m_raised; // each placed line's offset + 1e-6, in the same order
        std::vector<int> m_below; // crossings, by its own ends, of the lines before each place
        std::vector<int> m_above; // crossings, by their ends, of the lines from each place on
    };
    SideCrossings sideCrossingsFrom(const ViewSidePlacement& placement) const;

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
    // One placed dimension line beside a side of the view.
    struct SideLine {
        double offset = 0.0;
        double spanMin = 0.0;
        double spanMax = 0.0;
        double end1 = 0.0;
        double end2 = 0.0;
    };
    // Boxes by their smallest x, with the widest of them: a box that reaches
    // past x starts no farther left than x less the widest.
    // Boxes added since the last sort stand unsorted after the sorted ones.
    struct SortedBoxes {
        std::vector<Bounds2d> boxes;
        std::size_t sorted = 0;
        double widest = 0.0;
        void add(const Bounds2d& box);
        void sort();
        bool anyOverlaps(const Bounds2d& box, double margin) const;
    };
    struct LaneExtent {
        double min = 0.0;
        double max = 0.0;
    };
    struct LaneExtents {
        std::vector<LaneExtent> extents; // by their smallest value, as SortedBoxes
        std::size_t sorted = 0;
        double widest = 0.0;
        void sort();
    };

    void gatherConflicts(const std::vector<PlacedDimension>& placed);
    // Takes in the placed dimensions from m_taken on.
    void gatherTrials(const std::vector<PlacedDimension>& placed);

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

    const std::vector<PlacedDimension>* m_placed = nullptr;
    std::size_t m_taken = 0; // placed dimensions taken in for the lane trials
    SortedBoxes m_allBounds; // every placed dimension's bounds, for a candidate without texts
    SortedBoxes m_textBoxes; // the texts of placed dimensions that have any
    SortedBoxes m_textlessBounds; // the bounds of placed dimensions without texts
    std::map<std::pair<int, int>, LaneExtents> m_lanes; // by side and lane
    std::array<std::vector<SideLine>, 4> m_sideLines; // by side
    std::array<bool, 4> m_sideLineWithoutOffset {}; // an offset that is not a number
    std::array<double, 4> m_farthestRaisedSideLine {}; // the largest offset + 1e-6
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
