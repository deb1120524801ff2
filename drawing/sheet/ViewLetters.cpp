/*
 * Places the direction arrow and the two letters of each folded view on a fitted sheet, keeping
 * off what is already drawn there. auxiliaryViewMarks first collects the marks with their arrows,
 * then gathers views, dimension lines and texts into one SheetInk, and only then tries letter
 * spots in order of preference. Each chosen letter box is added to that ink, so later letters keep
 * off earlier ones and the result depends on layout order. The search is greedy: a spot once taken
 * is not revisited.
 */
#include "drawing/sheet/ViewLetters.h"

#include "drawing/DrawingReport.h"
#include "drawing/layout/SheetGeometry.h"
#include "drawing/sheet/ViewPlacementMapping.h"

#include <QLineF>
#include <QRectF>

#include <cmath>
#include <numbers>

namespace velto {
namespace {

// Room kept between a letter and the ink around it.
constexpr double kClearance = 0.5;
// The letter beyond the arrow's tail, as far as the arrow has always put it.
constexpr double kTailGap = 3.0;
// Gap between a view's edge and the near edge of its letter box. It must not fall below
// kClearance, or the grown box would overlap the view it labels and the spot right above the view
// would be refused.
constexpr double kViewGap = 2.0;

// The axis-aligned box of a text box turned about its centre.
QRectF turnedBox(const QPointF& centre, const QSizeF& size, double angleDeg)
{
    const double a = angleDeg * std::numbers::pi / 180.0;
    // Absolute values keep width and height positive in every quadrant. A 20 x 4 text turned by 90
    // degrees has c = 0 and s = 1 and so takes a box 4 wide and 20 high.
    const double c = std::abs(std::cos(a));
    const double s = std::abs(std::sin(a));
    const double w = size.width() * c + size.height() * s;
    const double h = size.width() * s + size.height() * c;
    return QRectF(centre.x() - w / 2.0, centre.y() - h / 2.0, w, h);
}

// What a letter must keep clear of.
struct SheetInk {
    QList<QLineF> lines;
    QList<QLineF> arrows; // one per mark
    QList<QRectF> texts;
    QList<QRectF> views;
    QRectF inside; // the frame
    QRectF titleBlock;

    // Clear of everything but the arrow the letter belongs to.
    bool clear(const QRectF& box, qsizetype ownArrow) const
    {
        // An empty frame sets no limit. Frame and title block are tested with the bare box, so a
        // letter may touch either; the clearance counts only towards the ink below.
        if (!inside.isEmpty() && !inside.contains(box))
            return false;
        if (!titleBlock.isEmpty() && titleBlock.intersects(box))
            return false;
        const QRectF grown = box.adjusted(-kClearance, -kClearance, kClearance, kClearance);
        for (const QRectF& view : views) {
            if (view.intersects(grown))
                return false;
        }
        for (const QRectF& text : texts) {
            if (text.intersects(grown))
                return false;
        }
        for (const QLineF& line : lines) {
            if (segmentTouchesRect(line.p1(), line.p2(), grown))
                return false;
        }
        // `ownArrow` is an index into `arrows`. With -1 no arrow is exempt, which is how the
        // letter at the view is tested.
        for (qsizetype i = 0; i < arrows.size(); ++i) {
            if (i != ownArrow && segmentTouchesRect(arrows[i].p1(), arrows[i].p2(), grown))
                return false;
        }
        return true;
    }
};

// Leaves `arrows` empty: the caller fills it in the order of its marks.
SheetInk sheetInk(const DrawingReport& report, double textHeight)
{
    SheetInk ink;
    const SheetLayout& layout = report.layout.sheetLayout;
    // Normalised because QRectF counts a negative width or height as empty, and clear() skips an
    // empty frame or title block.
    ink.inside = layout.sheetRects.innerRect.normalized();
    ink.titleBlock = layout.sheetRects.titleBlockRect.normalized();
    for (const DrawingViewPlacement& placement : layout.views)
        ink.views.append(placement.sheetBoundsMm.normalized());
    for (const ProjectedDimension& dimension : report.projectedDimensions.dimensions) {
        if (!dimension.isProjected())
            continue;
        const DimensionLineWork& work = dimension.lineWork;
        // Without line work only the text can be in the way, and a text point of exactly (0, 0)
        // counts as not placed.
        if (work.kind == LineWorkKind::None) {
            if (dimension.textPoint != QPointF(0.0, 0.0))
                ink.texts.append(turnedBox(dimension.textPoint, estimateTextBox(dimension.text, textHeight), 0.0));
            continue;
        }
        // The points are stored flat, as start and end in turn; an unpaired last point is ignored.
        for (qsizetype i = 0; i + 1 < work.extensionLines.size(); i += 2)
            ink.lines.append(QLineF(work.extensionLines[i], work.extensionLines[i + 1]));
        ink.lines.append(QLineF(work.lineStart, work.lineEnd));
        // A circle goes in as its bounding square among the texts, which keeps letters out of its
        // inside as well as off its line.
        for (const DimensionCircle& circle : work.circles) {
            const QPointF r(circle.radius, circle.radius);
            ink.texts.append(QRectF(circle.center - r, circle.center + r));
        }
        ink.texts.append(turnedBox(work.textAnchor, estimateTextBox(dimension.text, textHeight), work.textAngleDeg));
    }
    return ink;
}

QRectF letterBox(const QPointF& centre, const QSizeF& size)
{
    return QRectF(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(), size.height());
}

// `spots` must hold at least one entry, because the first is returned when none is clear.
QPointF firstClear(const QList<QPointF>& spots, const QSizeF& size, const SheetInk& ink, qsizetype ownArrow)
{
    for (const QPointF& spot : spots) {
        if (ink.clear(letterBox(spot, size), ownArrow))
            return spot;
    }
    return spots.front();
}

} // namespace

QList<AuxiliaryViewMarks> auxiliaryViewMarks(const DrawingReport& report, double letterHeight)
{
    QList<AuxiliaryViewMarks> marks;
    const SheetLayout& layout = report.layout.sheetLayout;
    for (const DrawingViewPlacement& placement : layout.views) {
        if (placement.foldParentId.isEmpty())
            continue;
        const DrawingViewPlacement* parent = layout.findPlacement(placement.foldParentId);
        AuxiliaryViewMarks mark;
        // The parent is the arrow's target, so the arrow points at the parent from the folded
        // view's side. Without an arrow there is no mark at all, not even a letter.
        if (parent == nullptr || !viewDirectionArrow(*parent, placement, mark.arrowTail, mark.arrowTip))
            continue;
        mark.viewId = placement.id;
        mark.letter = auxiliaryViewLetter(placement);
        marks.append(mark);
    }
    if (marks.isEmpty())
        return marks;

    const double height = letterHeight > 0.0 ? letterHeight : 3.5;
    // Existing texts are measured with the report's own text height, which may differ from the
    // letter height.
    SheetInk ink = sheetInk(report, report.textHeightMm > 0.0 ? report.textHeightMm : 3.5);
    // All arrows go in before the first letter is placed, so that a letter also avoids the arrows
    // of later marks. The order must stay that of `marks`, since clear() exempts an arrow by the
    // mark's index.
    for (const AuxiliaryViewMarks& mark : marks)
        ink.arrows.append(QLineF(mark.arrowTail, mark.arrowTip));

    for (qsizetype index = 0; index < marks.size(); ++index) {
        AuxiliaryViewMarks& mark = marks[index];
        // Such a mark keeps its arrow, and both letter centres stay at (0, 0).
        if (mark.letter.isEmpty())
            continue;
        const QSizeF size = estimateTextBox(mark.letter, height);
        const QPointF shaft = mark.arrowTip - mark.arrowTail;
        const double length = std::hypot(shaft.x(), shaft.y());
        const QPointF along = length > 0.0 ? shaft / length : QPointF(1.0, 0.0);
        // The shaft's direction turned by 90 degrees: (1, 0) gives (0, 1).
        const QPointF across(-along.y(), along.x());
        const QRectF box = letterBox(QPointF(), size);
        const double behind = rectExtentAlong(box, along);
        const double aside = rectExtentAlong(box, across) + kClearance;

        // 3 mm beyond the tail, then with the whole box that far beyond it
        // and further out, then beside the shaft at its tail and its middle.
        QList<QPointF> atArrow { mark.arrowTail - kTailGap * along };
        // With a height of 3.5 the centres lie 3, 6.5, 10 and 13.5 mm plus `behind` from the tail.
        for (int step = 0; step <= 3; ++step)
            atArrow.append(mark.arrowTail - (kTailGap + behind + step * height) * along);
        for (const double at : { 0.0, 0.5 }) {
            const QPointF onShaft = mark.arrowTail + at * shaft;
            atArrow.append(onShaft + aside * across);
            atArrow.append(onShaft - aside * across);
        }
        mark.arrowLetterCentre = firstClear(atArrow, size, ink, index);
        // Added before the view's letter is placed, so that the two letters of one mark keep apart
        // too.
        ink.texts.append(letterBox(mark.arrowLetterCentre, size));

        // Not null: the id was copied from a placement of this same layout.
        const DrawingViewPlacement* placement = layout.findPlacement(mark.viewId);
        const QRectF view = placement->sheetBoundsMm.normalized();
        QRectF reach = view;
        for (const ProjectedDimension& dimension : report.projectedDimensions.dimensions) {
            if (dimension.viewId == mark.viewId && dimension.isProjected())
                reach = reach.united(dimension.sheetBounds.normalized());
        }
        const double halfHeight = size.height() / 2.0;
        const double halfWidth = size.width() / 2.0;
        // Sheet y grows downwards, so subtracting from the top moves up. With the view's top at
        // 100 and a letter 5 high the first centre is at 95.5, and the box ends at 98, 2 mm above
        // the view.
        const QList<QPointF> atView {
            QPointF(view.center().x(), view.top() - kViewGap - halfHeight),
            QPointF(reach.center().x(), reach.top() - kViewGap - halfHeight),
            QPointF(reach.center().x(), reach.bottom() + kViewGap + halfHeight),
            QPointF(reach.left() - kViewGap - halfWidth, reach.center().y()),
            QPointF(reach.right() + kViewGap + halfWidth, reach.center().y()),
        };
        mark.viewLetterCentre = firstClear(atView, size, ink, -1);
        ink.texts.append(letterBox(mark.viewLetterCentre, size));
    }
    return marks;
}

} // namespace velto
