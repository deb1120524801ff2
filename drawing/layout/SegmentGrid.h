#pragma once

#include "drawing/dimensions/DimensionLineWork.h"

#include <QList>
#include <QRectF>

#include <vector>

namespace velto {

// Sheet segments filed by where they lie, so that the few near a text are
// found without walking every line of a view: a view drawn from a mesh has
// tens of thousands, and the layout asks about each text many times.
class SegmentGrid {
public:
    SegmentGrid() = default;
    explicit SegmentGrid(QList<SheetSegment> segments);

    bool isEmpty() const { return m_segments.isEmpty(); }
    const QList<SheetSegment>& segments() const { return m_segments; }

    // Whether any segment has a point in the rectangle, edges included
    // (segmentMeetsRect).
    bool anyMeets(const QRectF& rect) const;
    // How many segments have a point in the rectangle, each counted once.
    int countMeeting(const QRectF& rect) const;

    // The indices into segments() of those filed in the cells the rectangle
    // covers, each once, ascending: every segment that may come into it.
    std::vector<int> near(const QRectF& rect) const;

private:
    QList<SheetSegment> m_segments;
    QRectF m_bounds;
    double m_cell = 5.0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::vector<int>> m_cells;
    std::vector<int> m_spanning; // too long to file cell by cell: always asked
};

} // namespace velto
