/*
 * Answers which segments come near or into a rectangle by filing segment indices in a uniform grid
 * once, at construction. The constructor measures the finite segments, picks a cell size and files
 * each segment under the cells its box covers, or in a separate list when there are too many.
 * Queries collect candidates from both places through near, and anyMeets and countMeeting then run
 * the exact test on those alone. Nothing changes after construction, so indices stay valid for the
 * life of the grid.
 */
#include "drawing/layout/SegmentGrid.h"

#include "drawing/layout/SheetGeometry.h"

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

constexpr double kCellMm = 5.0;
// A segment covering more cells than this is asked every time instead: a
// view's long outline edges are few.
constexpr long long kMostCellsPerSegment = 64;
// Beyond this many cells the constructor takes larger cells, to bound the memory of a very large
// area.
constexpr long long kMostCells = 1 << 20;

QRectF segmentBox(const SheetSegment& s)
{
    return QRectF(QPointF(std::min(s.start.x(), s.end.x()), std::min(s.start.y(), s.end.y())),
        QPointF(std::max(s.start.x(), s.end.x()), std::max(s.start.y(), s.end.y())));
}

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

// Segments with a NaN or infinite coordinate stay in the list, so that indices match segments(),
// but are filed nowhere and never found.
SegmentGrid::SegmentGrid(QList<SheetSegment> segments)
    : m_segments(std::move(segments))
{
    bool first = true;
    for (const SheetSegment& s : m_segments) {
        if (!finitePoint(s.start) || !finitePoint(s.end)) {
            continue;
        }
        m_bounds = first ? segmentBox(s) : m_bounds.united(segmentBox(s));
        first = false;
    }
    // Still set when there was no finite segment; the grid then has no cells and near returns an
    // empty list.
    if (first) {
        return;
    }
    m_cell = kCellMm;
    // The extra column takes coordinates on the far edge: a width of 10 at 5 mm cells gives 3
    // columns, and x = 10 falls in index 2.
    const long long columns = std::max(1LL, static_cast<long long>(std::ceil(m_bounds.width() / m_cell)) + 1);
    const long long rows = std::max(1LL, static_cast<long long>(std::ceil(m_bounds.height() / m_cell)) + 1);
    if (columns * rows > kMostCells) {
        // An area of 10000 by 10000 mm would need 2001 x 2001 cells, so the cell grows to about
        // 9.8 + 5 = 14.8 mm, leaving 679 x 679.
        m_cell = std::sqrt(m_bounds.width() * m_bounds.height() / double(kMostCells)) + kCellMm;
    }
    m_columns = std::max(1, static_cast<int>(std::ceil(m_bounds.width() / m_cell)) + 1);
    m_rows = std::max(1, static_cast<int>(std::ceil(m_bounds.height() / m_cell)) + 1);
    m_cells.resize(std::size_t(m_columns) * std::size_t(m_rows));
    for (int i = 0; i < m_segments.size(); ++i) {
        const SheetSegment& s = m_segments[i];
        if (!finitePoint(s.start) || !finitePoint(s.end)) {
            continue;
        }
        const QRectF box = segmentBox(s);
        const int c0 = static_cast<int>((box.left() - m_bounds.left()) / m_cell);
        const int c1 = static_cast<int>((box.right() - m_bounds.left()) / m_cell);
        const int r0 = static_cast<int>((box.top() - m_bounds.top()) / m_cell);
        const int r1 = static_cast<int>((box.bottom() - m_bounds.top()) / m_cell);
        // Counts the cells of the box, not of the line, so a slanting segment reaches the limit
        // sooner: from the grid's corner, 35 by 35 mm covers 8 x 8 = 64 and is filed, 50 by 50 mm
        // covers 121 and is not.
        if (static_cast<long long>(c1 - c0 + 1) * (r1 - r0 + 1) > kMostCellsPerSegment) {
            m_spanning.push_back(i);
            continue;
        }
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                m_cells[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)].push_back(i);
            }
        }
    }
}

// Starts from the spanning segments, which are candidates for any rectangle, even one with
// non-finite edges.
std::vector<int> SegmentGrid::near(const QRectF& rect) const
{
    std::vector<int> found = m_spanning;
    if (m_cells.empty()) {
        return found;
    }
    const QRectF r = rect.normalized();
    if (!std::isfinite(r.left()) || !std::isfinite(r.right()) || !std::isfinite(r.top())
        || !std::isfinite(r.bottom())) {
        return found;
    }
    // Rounds down rather than towards zero: a rectangle wholly left of the grid gets a last column
    // of -1 and the loop does not run, where truncation could give column 0.
    const int c0 = std::max(0, static_cast<int>(std::floor((r.left() - m_bounds.left()) / m_cell)));
    const int c1 = std::min(m_columns - 1, static_cast<int>(std::floor((r.right() - m_bounds.left()) / m_cell)));
    const int r0 = std::max(0, static_cast<int>(std::floor((r.top() - m_bounds.top()) / m_cell)));
    const int r1 = std::min(m_rows - 1, static_cast<int>(std::floor((r.bottom() - m_bounds.top()) / m_cell)));
    for (int row = r0; row <= r1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            const std::vector<int>& cell = m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)];
            found.insert(found.end(), cell.begin(), cell.end());
        }
    }
    // A segment filed in several covered cells has been collected several times; countMeeting
    // relies on each index coming once.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// The cells give only candidates, so each is tested exactly, stopping at the first hit.
bool SegmentGrid::anyMeets(const QRectF& rect) const
{
    for (const int i : near(rect)) {
        if (segmentMeetsRect(m_segments[i].start, m_segments[i].end, rect)) {
            return true;
        }
    }
    return false;
}

int SegmentGrid::countMeeting(const QRectF& rect) const
{
    int count = 0;
    for (const int i : near(rect)) {
        count += segmentMeetsRect(m_segments[i].start, m_segments[i].end, rect) ? 1 : 0;
    }
    return count;
}

} // namespace velto
