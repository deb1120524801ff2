/*
 * Measures the views at a scale as one block and, when that block fits the usable rectangle, gives
 * each view its place in it. Front, top and right are set first from the measured bands, then the
 * views of the row, then the auxiliary views that may fold. This order matters: each slot handed
 * out joins a list of occupied slots, which later folds and fallbacks must keep clear of.
 * Measuring and placing share one set of bands, so a size that passes the test is the size drawn.
 * Margins must already be set for the same scale, since they are read here and not changed.
 */
#include "drawing/fit/ViewArrangement.h"

#include "drawing/DrawingOptions.h"
#include "drawing/DrawingViewSet.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velto {
namespace {

QSizeF slotSize(const SheetViewCandidate& c, double s)
{
    const QMarginsF& m = c.margins;
    return QSizeF(c.size.width() * s + m.left() + m.right(), c.size.height() * s + m.top() + m.bottom());
}

QRectF growBy(const QRectF& r, const QMarginsF& m)
{
    return r.adjusted(-m.left(), -m.top(), m.right(), m.bottom());
}

// Slots that merely share an edge have an overlap of zero width or height and count as clear.
bool overlapsWithArea(const QRectF& a, const QRectF& b)
{
    const double w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return w > 0.0 && h > 0.0;
}

bool inside(const QRectF& r, const QRectF& area)
{
    return r.left() >= area.left() && r.right() <= area.right() && r.top() >= area.top() && r.bottom() <= area.bottom();
}

// Half the length of the rectangle's shadow on the line along d, for d of length 1. With 40 x 20
// and d = (0.6, 0.8) it is (16 + 24) / 2 = 20.
double halfExtentAlong(const QSizeF& size, const QPointF& d)
{
    return (size.height() * std::abs(d.y()) + size.width() * std::abs(d.x())) / 2.0;
}

// A slot of `size` off the parent's slot along d, stepping out 2 mm at a time
// until it is clear of every occupied slot; none once it leaves the usable
// rectangle.
std::optional<QRectF> foldSlot(const QSizeF& size, const QRectF& parentSlot, const QPointF& d, double gap,
    const QRectF& usable, const QList<QRectF>& occupied)
{
    // The first distance between centres leaves exactly the gap between the two shadows along d. A
    // slot 40 wide beside a parent 100 wide with a gap of 10 starts at 20 + 10 + 50 = 80.
    double a = halfExtentAlong(size, d) + gap + halfExtentAlong(parentSlot.size(), d);
    while (a <= usable.width() + usable.height()) {
        const QPointF centre = parentSlot.center() + d * a;
        const QRectF slot(
            centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(), size.height());
        // The first position outside the usable rectangle ends the search in this direction, even
        // if the slot was only being moved past an occupied one.
        if (!inside(slot, usable)) {
            return std::nullopt;
        }
        if (std::none_of(
                occupied.begin(), occupied.end(), [&slot](const QRectF& r) { return overlapsWithArea(slot, r); })) {
            return slot;
        }
        a += 2.0;
    }
    return std::nullopt;
}

// Borrowed pointers into the candidate list, null for a principal view that is absent. They hold
// only while that list is neither resized nor reassigned.
struct PrincipalViews {
    SheetViewCandidate* front = nullptr;
    SheetViewCandidate* top = nullptr;
    SheetViewCandidate* right = nullptr;
    QList<SheetViewCandidate*> others;
};

PrincipalViews sortViews(SheetViewCandidates& candidates)
{
    PrincipalViews views;
    for (SheetViewCandidate& c : candidates) {
        if (c.id == QLatin1String("front")) {
            views.front = &c;
        } else if (c.id == QLatin1String("top")) {
            views.top = &c;
        } else if (c.id == QLatin1String("right")) {
            views.right = &c;
        } else {
            views.others.append(&c);
        }
    }
    return views;
}

// The bands of the block the views make at scale s: top above front, right
// beside front, the other views in a row below.
struct Block {
    // The larger left margin of front and top, so that both views can start at the same x.
    double leftMargin = 0.0;
    // Width shared by front and top, side margins included; the right view starts beyond it.
    double column = 0.0;
    // Height of the top view with its margins and the gap below it; zero without a top view.
    double topBand = 0.0;
    // The larger top margin of front and right, whose upper edges are drawn at one height.
    double middleTop = 0.0;
    double middleHeight = 0.0;
    double middleBottom = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// Needs a front view, which callers check first. With front 100 x 50, top 100 x 30, right 30 x 50,
// all margins 10 and g = 10, the column is 120, the right band 60 and the top band 60, so the
// block is 180 x 130.
Block measureBlock(const PrincipalViews& views, double s, double g)
{
    const SheetViewCandidate& front = *views.front;
    const SheetViewCandidate* top = views.top;
    const SheetViewCandidate* right = views.right;
    const QSizeF frontSize = front.size * s;
    const QSizeF topSize = top ? top->size * s : QSizeF(0.0, 0.0);
    const QSizeF rightSize = right ? right->size * s : QSizeF(0.0, 0.0);
    const QMarginsF fm = front.margins;
    const QMarginsF tm = top ? top->margins : QMarginsF();
    const QMarginsF rm = right ? right->margins : QMarginsF();

    Block block;
    block.leftMargin = std::max(tm.left(), fm.left());
    const double rightMargin = std::max(tm.right(), fm.right());
    block.column = std::max(topSize.width(), frontSize.width()) + block.leftMargin + rightMargin;
    // The gap belongs to the band, so an absent right view costs no width at all.
    const double rightBand = right ? g + rm.left() + rightSize.width() + rm.right() : 0.0;
    block.topBand = top ? topSize.height() + tm.top() + tm.bottom() + g : 0.0;
    block.middleTop = right ? std::max(rm.top(), fm.top()) : fm.top();
    block.middleBottom = right ? std::max(rm.bottom(), fm.bottom()) : fm.bottom();
    block.middleHeight = right ? std::max(rightSize.height(), frontSize.height()) : frontSize.height();
    block.width = block.column + rightBand;
    block.height = block.topBand + block.middleTop + block.middleHeight + block.middleBottom;

    // Every other view is counted in the row, including auxiliary views that may later fold
    // elsewhere, because whether they can fold is known only once slots are placed.
    if (!views.others.isEmpty()) {
        double rowWidth = 0.0;
        double rowHeight = 0.0;
        for (int i = 0; i < views.others.size(); ++i) {
            const QSizeF slot = slotSize(*views.others[i], s);
            rowWidth += slot.width() + (i > 0 ? g : 0.0);
            rowHeight = std::max(rowHeight, slot.height());
        }
        // The row starts at the block's left edge, so it widens the block only when it is longer
        // than the bands above it.
        block.width = std::max(block.width, rowWidth);
        block.height += g + rowHeight;
    }
    return block;
}

} // namespace

QSizeF viewBlockSize(const SheetViewCandidates& candidates, const DrawingScale& scale, const DrawingOptions& options)
{
    // Sorting hands out writable pointers, so it works on a copy that must outlive them.
    SheetViewCandidates copy = candidates;
    const PrincipalViews views = sortViews(copy);
    if (views.front == nullptr) {
        return QSizeF();
    }
    const Block block = measureBlock(views, scale.factor(), options.standard.viewGap);
    return QSizeF(block.width, block.height);
}

bool arrangeDrawingViews(
    SheetViewCandidates& candidates, const DrawingScale& scale, const DrawingOptions& options, const QRectF& usable)
{
    const double s = scale.factor();
    const double g = options.standard.viewGap;
    const PrincipalViews views = sortViews(candidates);
    SheetViewCandidate* front = views.front;
    SheetViewCandidate* top = views.top;
    SheetViewCandidate* right = views.right;
    const QList<SheetViewCandidate*>& others = views.others;
    if (front == nullptr) {
        return false;
    }

    const Block block = measureBlock(views, s, g);
    // An exact fit passes. Once this holds, the principal views and the plain row need no further
    // check against the usable rectangle.
    if (block.width > usable.width() || block.height > usable.height()) {
        return false;
    }
    const QSizeF frontSize = front->size * s;
    const QSizeF topSize = top ? top->size * s : QSizeF(0.0, 0.0);
    const QSizeF rightSize = right ? right->size * s : QSizeF(0.0, 0.0);
    const QMarginsF fm = front->margins;
    const QMarginsF tm = top ? top->margins : QMarginsF();
    const QMarginsF rm = right ? right->margins : QMarginsF();
    const double leftMargin = block.leftMargin;
    const double column = block.column;
    const double topBand = block.topBand;
    const double middleTop = block.middleTop;
    const double middleHeight = block.middleHeight;
    const double middleBottom = block.middleBottom;
    const double blockWidth = block.width;
    const double blockHeight = block.height;

    // Half the spare room goes on each side: a block 180 wide in a usable width of 400 starts 110
    // in from the left.
    const double x0 = usable.x() + (usable.width() - blockWidth) / 2.0;
    const double y0 = usable.y() + (usable.height() - blockHeight) / 2.0;
    front->sheetRect = QRectF(QPointF(x0 + leftMargin, y0 + topBand + middleTop), frontSize);
    front->slotRect = growBy(front->sheetRect, fm);
    front->foldParentId.clear();
    // Slots rather than drawn rectangles are recorded, so the room for dimensions is kept clear
    // too.
    QList<QRectF> occupied { front->slotRect };
    if (top) {
        top->sheetRect = QRectF(QPointF(x0 + leftMargin, y0 + tm.top()), topSize);
        top->slotRect = growBy(top->sheetRect, tm);
        top->foldParentId.clear();
        occupied.append(top->slotRect);
    }
    if (right) {
        // Shares the front view's upper edge; middleTop already leaves room for the larger of
        // their top margins.
        right->sheetRect = QRectF(QPointF(x0 + column + g + rm.left(), front->sheetRect.top()), rightSize);
        right->slotRect = growBy(right->sheetRect, rm);
        right->foldParentId.clear();
        occupied.append(right->slotRect);
    }

    QStringList placedPrincipal { QStringLiteral("front") };
    if (top) {
        placedPrincipal.append(QStringLiteral("top"));
    }
    if (right) {
        placedPrincipal.append(QStringLiteral("right"));
    }
    QList<SheetViewCandidate*> row;
    QList<SheetViewCandidate*> folded;
    // Sorts the remaining views into those for the row and those to fold. Fold parents are cleared
    // first, so none survives from an earlier arrangement of the same candidates.
    for (SheetViewCandidate* c : others) {
        c->foldParentId.clear();
        if (options.viewSet != nullptr && c->id.startsWith(QLatin1String("aux-"))
            && options.viewSet->findView(c->id) != nullptr) {
            const QString parent = options.viewSet->foldParentFor(
                c->id, { QStringLiteral("front"), QStringLiteral("top"), QStringLiteral("right") });
            // A parent that has no slot on this sheet gives nothing to fold from, so the view goes
            // into the row.
            if (placedPrincipal.contains(parent)) {
                c->foldParentId = parent;
            }
        }
        (c->foldParentId.isEmpty() ? row : folded).append(c);
    }

    const double rowY = y0 + topBand + middleTop + middleHeight + middleBottom + g;
    double rowX = x0;
    auto appendToRow = [&](SheetViewCandidate* c) {
        c->slotRect = QRectF(QPointF(rowX, rowY), slotSize(*c, s));
        rowX = c->slotRect.right() + g;
        occupied.append(c->slotRect);
    };
    // The row comes before the folds, which can then step around it.
    for (SheetViewCandidate* c : row) {
        appendToRow(c);
    }

    // A view gets into this list only when the view set is present, so the set is used here
    // without a null check.
    for (SheetViewCandidate* c : folded) {
        const DrawingView* view = options.viewSet->findView(c->id);
        const DrawingView* parentView = options.viewSet->findView(c->foldParentId);
        SheetViewCandidate* parent = c->foldParentId == QLatin1String("front") ? front
            : c->foldParentId == QLatin1String("top")                          ? top
                                                                               : right;
        std::optional<QRectF> slot;
        if (view != nullptr && parentView != nullptr && parent != nullptr) {
            const gp_Dir axis = view->direction();
            // The view's direction as seen in the parent's plane: its parts along the parent's X
            // and Y axes, with Y negated because sheet y runs downwards.
            QPointF d(axis.Dot(parentView->frame.XDirection()), -axis.Dot(parentView->frame.YDirection()));
            const double length = std::hypot(d.x(), d.y());
            // A direction square to the parent's plane leaves no way to fold on the sheet;
            // dividing by its length would also fail.
            if (length > 1e-9) {
                d /= length;
                const QSizeF size = slotSize(*c, s);
                slot = foldSlot(size, parent->slotRect, d, g, usable, occupied);
                // The opposite side of the parent is tried only when the first side has no free
                // slot.
                if (!slot) {
                    slot = foldSlot(size, parent->slotRect, -d, g, usable, occupied);
                }
            }
        }
        if (slot) {
            c->slotRect = *slot;
            occupied.append(*slot);
            continue;
        }
        // Into the row, past every slot in its way: the views folded so far
        // may stand where the row goes on, and no view is drawn over another.
        c->foldParentId.clear();
        QRectF rowSlot(QPointF(rowX, rowY), slotSize(*c, s));
        // Each shift can bring the slot onto one already checked, so the pass repeats until
        // nothing moves it. A slot 40 wide at x = 0 that meets one from 30 to 60 moves to 70 with
        // a gap of 10. It only moves right, so with a gap that is not negative the loop ends.
        for (bool moved = true; moved;) {
            moved = false;
            for (const QRectF& r : occupied) {
                if (overlapsWithArea(rowSlot, r)) {
                    rowSlot.moveLeft(r.right() + g);
                    moved = true;
                }
            }
        }
        // Folded views can push the slot beyond the measured row, so this one needs its own check.
        if (!inside(rowSlot, usable)) {
            return false;
        }
        c->slotRect = rowSlot;
        rowX = rowSlot.right() + g;
        occupied.append(rowSlot);
    }

    // Front, top and right got their drawn rectangles first and slots from them; here the margins
    // are taken off the slot instead.
    for (SheetViewCandidate* c : others) {
        c->sheetRect = QRectF(
            QPointF(c->slotRect.left() + c->margins.left(), c->slotRect.top() + c->margins.top()), c->size * s);
    }
    return true;
}

} // namespace velto
