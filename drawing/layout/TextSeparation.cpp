#include "drawing/layout/TextSeparation.h"

#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/layout/DimensionSolverContext.h"
#include "drawing/layout/SheetGeometry.h"
#include "drawing/sheet/SheetLayout.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace velto {
namespace {

// What a text runs into, weighed: a text on a text (or on the part, on
// another view, past the frame) is unreadable; a text on another
// dimension's line, or a line through another's text, reads as the other's
// value, which is worse than an overlap that the sheet reports; an
// extension line through a text is only untidy; going further out costs a
// little, so that the nearest lane that helps wins.
constexpr double kUnreadable = 1000.0;
constexpr double kMisread = 1500.0;
constexpr double kLineThroughText = 100.0;
constexpr double kPerLane = 1.0;
constexpr double kRuleLane = 2.0;
// A member of a chain moved off its chain's line breaks the chain: worse
// than an extension line through a text, better than a value read as
// another dimension's.
constexpr double kChainBreak = 200.0;
// A move is taken only when it helps by more than the cost of a lane.
constexpr double kLeastGain = 0.5;
constexpr int kFurthestLane = 8;
constexpr int kMostMoves = 32;

// A value's characters keep this far from the lines of the views, so that
// what the sheet draws does not stand on a line the audit finds cutting it.
constexpr double kViewLineClearance = 0.5;

// A dimension or leader line through a text ties the text to it; an
// extension line only crosses it.
double weightThroughText(const SheetSegment& segment)
{
    return segment.kind == SheetSegmentKind::Extension ? kLineThroughText : kMisread;
}

// A linear dimension of the view that may move, with what rebuilds it.
struct MovableText {
    int index = -1;
    QPointF p0;
    QPointF p1;
    QPointF direction; // measured, unit
    QPointF normal; // outward, unit
    double offsetLimit = 0.0;
    bool keepsLane = false;
    // Moving it costs a little more than moving one nobody pinned, so that
    // of two texts on each other the free one goes first.
    double moveCost = 0.0;
    bool inChain = false;
};

// One place tried for a text: how far out and at which end.
struct TextPlace {
    double offset = 0.0;
    int side = 0; // 0 where the line puts it, 1 beyond the start, 2 beyond the end
};

class ViewTexts {
public:
    ViewTexts(DimensionSolverContext& context, const DimensionViewGroup& group)
        : m_context(context)
        , m_group(group)
        , m_dims(*context.dimensions)
    {
        const DrawingViewPlacement* placement = context.layout->findPlacement(group.viewId);
        m_viewRect = placement == nullptr ? QRectF() : placement->sheetBoundsMm.normalized();
        m_ink = context.inkOf(group.viewId);
        for (const DrawingViewPlacement& other : context.layout->views) {
            if (other.id != group.viewId) {
                m_otherViews.append(other.sheetBoundsMm.normalized().adjusted(0.3, 0.3, -0.3, -0.3));
            }
        }
        for (qsizetype i = 0; i < group.indices.size(); ++i) {
            m_boxes.append(QRectF());
            m_segments.append(QList<SheetSegment>());
            refresh(i);
        }
    }

    qsizetype size() const { return m_group.indices.size(); }
    int index(qsizetype position) const { return m_group.indices[position]; }

    void refresh(qsizetype position)
    {
        const int i = index(position);
        m_boxes[position] = m_context.textBox(i);
        m_segments[position] = lineWorkSegments(m_dims[i].lineWork);
    }

    // Whether the text at `position` lies on another text, another
    // dimension's line or a line of a view runs through it, or its own line
    // runs through another's text.
    bool runsIntoAnother(qsizetype position) const
    {
        if (viewLinesThrough(index(position)) > 0) {
            return true;
        }
        const QRectF& box = m_boxes[position];
        for (qsizetype other = 0; other < size(); ++other) {
            if (other == position) {
                continue;
            }
            if (textBoxesOverlap(box, m_boxes[other]) || anyTouches(m_segments[other], box)
                || anyTouches(m_segments[position], m_boxes[other])) {
                return true;
            }
        }
        return false;
    }

    // What the dimension at `position` runs into where it now stands.
    double cost(qsizetype position) const
    {
        const ProjectedDimension& d = m_dims[index(position)];
        const QRectF box = m_context.textBox(index(position));
        const QList<SheetSegment> own = lineWorkSegments(d.lineWork);
        double cost = 0.0;
        for (qsizetype other = 0; other < size(); ++other) {
            if (other == position) {
                continue;
            }
            if (textBoxesOverlap(box, m_boxes[other])) {
                cost += kUnreadable;
            }
            for (const SheetSegment& segment : m_segments[other]) {
                if (segmentTouchesRect(segment.start, segment.end, box)) {
                    cost += weightThroughText(segment);
                }
            }
            double worst = 0.0;
            for (const SheetSegment& segment : own) {
                if (segmentTouchesRect(segment.start, segment.end, m_boxes[other])) {
                    worst = std::max(worst, weightThroughText(segment));
                }
            }
            cost += worst;
        }
        if (!containsRect(m_context.innerRect, d.sheetBounds.normalized().united(box))) {
            cost += kUnreadable;
        }
        if (textBoxInsidePart(box, m_ink, m_viewRect)) {
            cost += kUnreadable;
        }
        cost += kLineThroughText * viewLinesThrough(index(position));
        const QRectF inset = box.adjusted(0.3, 0.3, -0.3, -0.3);
        for (const QRectF& view : m_otherViews) {
            if (inset.intersects(view)) {
                cost += kUnreadable;
            }
        }
        return cost;
    }

private:
    // The lines of the views (model edges, hidden and centre lines) that
    // come near the characters of the dimension where it now stands.
    int viewLinesThrough(int dimensionIndex) const
    {
        const QRectF drawn
            = projectedDrawnTextBox(m_dims[dimensionIndex], m_context.textHeight)
                  .adjusted(-kViewLineClearance, -kViewLineClearance, kViewLineClearance, kViewLineClearance);
        int count = 0;
        for (const ViewInk& ink : m_context.inks) {
            count += ink.drawn.countMeeting(drawn);
        }
        return count;
    }

    static bool anyTouches(const QList<SheetSegment>& segments, const QRectF& box)
    {
        return std::any_of(segments.begin(), segments.end(),
            [&box](const SheetSegment& s) { return segmentTouchesRect(s.start, s.end, box); });
    }

    DimensionSolverContext& m_context;
    const DimensionViewGroup& m_group;
    QList<ProjectedDimension>& m_dims;
    QRectF m_viewRect;
    const ViewInk* m_ink = nullptr;
    QList<QRectF> m_otherViews;
    QList<QRectF> m_boxes;
    QList<QList<SheetSegment>> m_segments;
};

std::optional<MovableText> movableText(const DimensionSolverContext& context, int index, const QRectF& viewRect)
{
    const ProjectedDimension& d = (*context.dimensions)[index];
    if (d.lineWork.kind != LineWorkKind::Linear || (d.placementPinned && !d.pinnedByRule)
        || d.witnessPoints.size() < 2) {
        return std::nullopt;
    }
    QPointF direction = normalizedOrZero(d.lineWork.lineEnd - d.lineWork.lineStart);
    if (isZeroVector(direction)) {
        direction = normalizedOrZero(d.witnessPoints[1] - d.witnessPoints[0]);
    }
    if (isZeroVector(direction)) {
        return std::nullopt;
    }
    MovableText text;
    text.index = index;
    text.p0 = d.witnessPoints[0];
    text.p1 = d.witnessPoints[1];
    text.direction = direction;
    // Outward as the lanes see it: across the line, away from the view's
    // centre on the text's side.
    const bool horizontal = std::abs(direction.x()) >= std::abs(direction.y());
    const QPointF axis = horizontal ? QPointF(0.0, 1.0) : QPointF(1.0, 0.0);
    const QPointF centre = viewRect.isEmpty() ? d.lineWork.textAnchor : viewRect.center();
    text.normal = QPointF::dotProduct(axis, d.lineWork.textAnchor - centre) >= 0.0 ? axis : -axis;
    text.offsetLimit = rectExtentAlong(context.usableRect, text.normal) - (context.textHeight + 3.0);
    text.keepsLane = context.aligned.contains(index);
    text.moveCost = d.placementPinned ? kRuleLane : 0.0;
    text.inChain = context.chainOfDimension.count(index) > 0;
    return text;
}

void place(ProjectedDimension& d, const MovableText& text, const TextPlace& where)
{
    d.placeLinearAtOffset(text.p0, text.p1, text.direction, text.normal, where.offset);
    if (where.side != 0) {
        d.rebuildLinearLineWork(text.p0, text.p1, text.direction, where.side);
    }
}

} // namespace

void separateViewTexts(DimensionSolverContext& context, const DimensionViewGroup& group)
{
    QList<ProjectedDimension>& dims = *context.dimensions;
    ViewTexts texts(context, group);
    const DrawingViewPlacement* placement = context.layout->findPlacement(group.viewId);
    const QRectF viewRect = placement == nullptr ? QRectF() : placement->sheetBoundsMm.normalized();

    for (int move = 0; move < kMostMoves; ++move) {
        struct Best {
            qsizetype position = -1;
            MovableText text;
            TextPlace where;
            double gain = kLeastGain;
        } best;
        for (qsizetype position = 0; position < texts.size(); ++position) {
            if (!texts.runsIntoAnother(position)) {
                continue;
            }
            const std::optional<MovableText> text = movableText(context, texts.index(position), viewRect);
            if (!text) {
                continue;
            }
            ProjectedDimension& d = dims[text->index];
            const ProjectedDimension kept = d;
            const double now = texts.cost(position);
            const double lane = QPointF::dotProduct(text->normal, d.lineWork.lineStart);
            for (int step = 0; step <= (text->keepsLane ? 0 : kFurthestLane); ++step) {
                const double offset = lane + step * context.pushStep;
                if (step > 0 && offset > text->offsetLimit) {
                    break;
                }
                for (const int side : { 0, 1, 2 }) {
                    place(d, *text, TextPlace { offset, side });
                    const double leaves = step > 0 && text->inChain ? kChainBreak : 0.0;
                    const double gain = now - (texts.cost(position) + (kPerLane + text->moveCost) * step + leaves);
                    if (gain > best.gain) {
                        best = Best { position, *text, TextPlace { offset, side }, gain };
                    }
                }
            }
            d = kept;
        }
        if (best.position < 0) {
            return;
        }
        place(dims[best.text.index], best.text, best.where);
        texts.refresh(best.position);
    }
}

} // namespace velto
