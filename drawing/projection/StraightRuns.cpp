/*
 * Grows straight pieces into runs with the help of a position index of line ends. joinStraightRuns
 * files both ends of each usable line in EndIndex, extends each surviving line at either end until
 * no piece fits, and only then drops the absorbed ones. Curves are known by their place in the
 * list, so the list keeps its length until the last step, and the index has to follow each point
 * that moves.
 */
#include "drawing/projection/StraightRuns.h"

#include "drawing/projection/ChordDistance.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velto {
namespace {

bool sameInk(const ViewCurve& a, const ViewCurve& b)
{
    return a.visibility == b.visibility && a.role == b.role && a.sourcePartId == b.sourcePartId;
}

// The line ends, found by position: a grid of cells as wide as the
// tolerance, so that ends within it lie in neighbouring cells.
class EndIndex {
public:
    explicit EndIndex(double tolerance)
        : m_cell(tolerance)
    {
    }

    void add(const QPointF& p, int curve) { m_cells[cellOf(p)].push_back(curve); }

    // `p` must be the position given to add, so call this before the point changes. Both entries
    // of a short line that fell into one cell go at once.
    void remove(const QPointF& p, int curve)
    {
        std::vector<int>& list = m_cells[cellOf(p)];
        list.erase(std::remove(list.begin(), list.end(), curve), list.end());
    }

    // Offers candidates only: with cells 0.01 wide, a point at x = 0.019 also gets ends near x =
    // 0. The caller measures the distance, and must not add or remove while the lists are being
    // walked.
    template <typename Visit> void near(const QPointF& p, Visit&& visit) const
    {
        const auto [x, y] = cellOf(p);
        for (long long dx = -1; dx <= 1; ++dx) {
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto it = m_cells.constFind({ x + dx, y + dy });
                if (it == m_cells.constEnd())
                    continue;
                for (const int curve : *it)
                    visit(curve);
            }
        }
    }

private:
    // Clamped before the conversion: far out (a model of kilometres at a
    // fine tolerance) the cell number does not fit.
    std::pair<long long, long long> cellOf(const QPointF& p) const
    {
        auto cell = [this](double at) { return (long long)std::clamp(std::floor(at / m_cell), -1e15, 1e15); };
        return { cell(p.x()), cell(p.y()) };
    }

    double m_cell;
    QHash<std::pair<long long, long long>, std::vector<int>> m_cells;
};

} // namespace

void joinStraightRuns(QList<ViewCurve>& curves, double tolerance)
{
    // Written as a negation so that NaN is turned away too; the tolerance becomes the divisor in
    // cellOf.
    if (!(tolerance > 0.0) || !std::isfinite(tolerance))
        return;
    std::vector<bool> gone(std::size_t(curves.size()), false);
    // The points each run passes through between its ends.
    std::vector<std::vector<QPointF>> joints(std::size_t(curves.size()));
    EndIndex ends(tolerance);
    auto isLine = [&curves](qsizetype i) {
        const ViewCurve& c = curves[i];
        return c.kind == ViewCurve::Kind::Line && c.points.size() == 2 && std::isfinite(c.points[0].x())
            && std::isfinite(c.points[0].y()) && std::isfinite(c.points[1].x()) && std::isfinite(c.points[1].y());
    };
    for (qsizetype i = 0; i < curves.size(); ++i) {
        if (isLine(i)) {
            ends.add(curves[i].points[0], int(i));
            ends.add(curves[i].points[1], int(i));
        }
    }
    for (qsizetype i = 0; i < curves.size(); ++i) {
        if (gone[std::size_t(i)] || !isLine(i))
            continue;
        ViewCurve& run = curves[i];
        std::vector<QPointF>& through = joints[std::size_t(i)];
        // Grows the run at either end while a piece goes on from there.
        for (bool grew = true; grew;) {
            // Each join moves an end, so the search restarts from end 0; it stops because each
            // join uses up one curve. Pieces 0-10, 10-20 and 20-30 on one axis grow the first to
            // 0-20, then 0-30.
            grew = false;
            for (int end = 0; end < 2 && !grew; ++end) {
                const QPointF joint = run.points[end];
                const QPointF far = run.points[1 - end];
                int found = -1;
                QPointF beyond;
                ends.near(joint, [&](int j) {
                    if (found >= 0 || j == int(i) || gone[std::size_t(j)] || !sameInk(run, curves[j]))
                        return;
                    const ViewCurve& piece = curves[j];
                    const int at = planeDistance(piece.points[0], joint) <= tolerance
                        ? 0
                        : (planeDistance(piece.points[1], joint) <= tolerance ? 1 : -1);
                    if (at < 0)
                        return;
                    const QPointF other = piece.points[1 - at];
                    // On along the line: the joint lies between the two far
                    // ends, within the tolerance of the line through them,
                    // as does every point the two runs passed through.
                    auto off = [&](const QPointF& p) { return distanceToChord(p, far, other) > tolerance; };
                    const std::vector<QPointF>& theirs = joints[std::size_t(j)];
                    // A copy of the run has its other end at `far`, which leaves no chord to
                    // measure against. With far (0,0), joint (10,0), other (20,1) and tolerance
                    // 0.01, the chord passes about 0.5 from the joint: refused. Earlier joints are
                    // tested again because many slight bends could otherwise add up to a curve.
                    if (planeDistance(far, other) <= tolerance || off(joint) || off(piece.points[at])
                        || std::any_of(through.begin(), through.end(), off)
                        || std::any_of(theirs.begin(), theirs.end(), off))
                        return;
                    found = j;
                    beyond = other;
                });
                if (found < 0)
                    continue;
                // Done after the search, as it changes the lists that near walks, and before the
                // run's point moves, as remove looks entries up by position.
                ends.remove(run.points[0], int(i));
                ends.remove(run.points[1], int(i));
                ends.remove(curves[found].points[0], found);
                ends.remove(curves[found].points[1], found);
                gone[std::size_t(found)] = true;
                through.push_back(joint);
                through.insert(through.end(), joints[std::size_t(found)].begin(), joints[std::size_t(found)].end());
                run.points[end] = beyond;
                ends.add(run.points[0], int(i));
                ends.add(run.points[1], int(i));
                grew = true;
            }
        }
    }
    QList<ViewCurve> kept;
    kept.reserve(curves.size());
    for (qsizetype i = 0; i < curves.size(); ++i) {
        if (!gone[std::size_t(i)])
            kept.append(std::move(curves[i]));
    }
    curves = std::move(kept);
}

} // namespace velto
