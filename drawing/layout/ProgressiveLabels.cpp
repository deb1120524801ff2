#include "drawing/layout/ProgressiveLabels.h"

#include "drawing/dimensions/ProjectedDimension.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/layout/SheetGeometry.h"

#include <QHash>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {
namespace {

// A label closer to its own tick than this has not moved.
constexpr double kUnmovedTolerance = 0.05;

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

struct Label {
    ProjectedDimension* member = nullptr;
    QPointF end; // where the tick ends past the baseline
    QPointF d; // along the tick, away from the feature
    double length = 0.0; // of the text's box along the tick
    double across = 0.0; // of the tick line
};

} // namespace

std::vector<double> spreadLabelPositions(const std::vector<double>& wanted, const std::vector<double>& gaps)
{
    // With y_i = x_i - (gap_0 + ... + gap_i-1) the spacing rule becomes "y
    // never falls", so the nearest positions are the monotone least-squares
    // fit of the wishes shifted the same way: pool neighbouring blocks while
    // one falls below the one before.
    struct Block {
        double sum = 0.0;
        std::size_t count = 0;
        double mean() const { return sum / double(count); }
    };
    std::vector<double> offset(wanted.size(), 0.0);
    for (std::size_t i = 1; i < wanted.size(); ++i) {
        offset[i] = offset[i - 1] + (i - 1 < gaps.size() ? gaps[i - 1] : 0.0);
    }
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        blocks.push_back({ wanted[i] - offset[i], 1 });
        while (blocks.size() > 1 && blocks[blocks.size() - 2].mean() > blocks.back().mean()) {
            const Block last = blocks.back();
            blocks.pop_back();
            blocks.back().sum += last.sum;
            blocks.back().count += last.count;
        }
    }
    std::vector<double> positions;
    positions.reserve(wanted.size());
    for (const Block& block : blocks) {
        for (std::size_t k = 0; k < block.count; ++k) {
            positions.push_back(block.mean() + offset[positions.size()]);
        }
    }
    return positions;
}

std::vector<double> spreadLabelPositions(const std::vector<double>& wanted, double pitch)
{
    return spreadLabelPositions(wanted, std::vector<double>(wanted.empty() ? 0 : wanted.size() - 1, pitch));
}

double progressiveLeaderLimit(double textHeight)
{
    return 4.0 * (textHeight > 0.0 ? textHeight : 3.5);
}

std::vector<int> staggerLabelPositions(
    const std::vector<double>& wanted, double pitch, double passing, double limit, std::vector<double>& placed)
{
    const std::size_t n = wanted.size();
    std::vector<double> gaps(n == 0 ? 0 : n - 1, pitch);
    std::vector<int> rows(n, 0);
    placed = spreadLabelPositions(wanted, gaps);
    auto longest = [&](std::size_t from, std::size_t to) {
        double shift = 0.0;
        for (std::size_t i = from; i < to; ++i) {
            shift = std::max(shift, std::abs(placed[i] - wanted[i]));
        }
        return shift;
    };
    if (n < 2 || longest(0, n) <= limit) {
        return rows;
    }
    // The runs that spread as one (neighbours at their least spacing) and
    // move some label too far take two rows, every other label in the outer
    // one, whose lines pass between the labels of the inner one.
    const double staggered = std::max(pitch / 2.0, passing);
    std::size_t start = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        if (i < n && placed[i] - placed[i - 1] <= gaps[i - 1] + 1e-9) {
            continue;
        }
        if (i - start > 1 && longest(start, i) > limit) {
            for (std::size_t k = start; k < i; ++k) {
                rows[k] = int((k - start) % 2);
                if (k + 1 < i) {
                    gaps[k] = staggered;
                }
            }
        }
        start = i;
    }
    placed = spreadLabelPositions(wanted, gaps);
    return rows;
}

double progressiveJogLength(double largestShift, double textHeight)
{
    const double h = textHeight > 0.0 ? textHeight : 3.5;
    return std::clamp(largestShift, h, 2.0 * h);
}

bool sharesProgressiveValue(const ProjectedDimension& a, const ProjectedDimension& b)
{
    const QPointF apart = a.lineWork.textAnchor - b.lineWork.textAnchor;
    return a.lineWork.kind == LineWorkKind::Progressive && b.lineWork.kind == LineWorkKind::Progressive
        && a.text == b.text && std::abs(apart.x()) + std::abs(apart.y()) <= 0.05;
}

QList<bool> progressiveValuesShownBefore(const QList<ProjectedDimension>& dimensions)
{
    QList<bool> shown(dimensions.size(), false);
    QHash<QString, QList<qsizetype>> byText;
    for (qsizetype i = 0; i < dimensions.size(); ++i) {
        const ProjectedDimension& d = dimensions[i];
        if (!d.isProjected() || d.lineWork.kind != LineWorkKind::Progressive) {
            continue;
        }
        QList<qsizetype>& earlier = byText[d.text];
        shown[i] = std::any_of(earlier.begin(), earlier.end(),
            [&](qsizetype j) { return d.viewId == dimensions[j].viewId && sharesProgressiveValue(dimensions[j], d); });
        earlier.append(i);
    }
    return shown;
}

void alignProgressiveLabels(const QList<ProjectedDimension*>& members, double textHeight)
{
    if (members.isEmpty()) {
        return;
    }
    QList<Label> labels;
    QPointF reference;
    for (ProjectedDimension* member : members) {
        if (member == nullptr || member->lineWork.extensionLines.size() < 2) {
            return;
        }
        const QList<QPointF>& ext = member->lineWork.extensionLines;
        const QPointF from = ext[ext.size() - 2];
        const QPointF to = ext.back();
        const QPointF v = to - from;
        const double length = std::hypot(v.x(), v.y());
        // A tick without a finite direction cannot be lined up with others.
        if (!(length > 1e-9) || !std::isfinite(length) || !std::isfinite(to.x()) || !std::isfinite(to.y())) {
            return;
        }
        QPointF d = v / length;
        if (labels.isEmpty()) {
            reference = d;
        } else {
            const double agreement = dot(d, reference);
            if (std::abs(agreement) < 0.95) {
                return;
            }
            if (agreement < 0.0) {
                d = -d;
            }
        }
        const QRectF box = projectedTextBox(*member, textHeight > 0.0 ? textHeight : 3.5);
        const double textLength = std::abs(d.x()) * box.width() + std::abs(d.y()) * box.height();
        labels.append({ member, to, d, textLength, to.y() * d.x() - to.x() * d.y() });
    }

    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.across < b.across; });
    const double h = textHeight > 0.0 ? textHeight : 3.5;
    // Ticks on one line with the same value (one position measured in
    // several stacked groups) share one place: the value stands once at the
    // end of all their lines.
    std::vector<double> wanted;
    std::vector<std::size_t> slotOf;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const Label& label = labels[i];
        const bool shared = i > 0 && std::abs(label.across - wanted.back()) <= kUnmovedTolerance
            && label.member->text == labels[i - 1].member->text;
        if (!shared) {
            wanted.push_back(label.across);
        }
        slotOf.push_back(wanted.size() - 1);
    }
    // A line passing between two labels of the inner row keeps half a
    // label's height and half a millimetre from each.
    const double labelAcross = estimateTextBox(QStringLiteral("0"), h).height();
    std::vector<double> slots;
    const std::vector<int> slotRows = staggerLabelPositions(
        wanted, std::max(6.0, 1.8 * h), labelAcross / 2.0 + 0.5, progressiveLeaderLimit(h), slots);
    std::vector<double> placed;
    std::vector<int> rows;
    double largestShift = 0.0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        placed.push_back(slots[slotOf[std::size_t(i)]]);
        rows.push_back(slotRows[slotOf[std::size_t(i)]]);
        largestShift = std::max(largestShift, std::abs(placed.back() - labels[i].across));
    }
    const bool jogged = largestShift > kUnmovedTolerance;

    // Ticks of groups stacked on one side end at their own baselines; the
    // row of values starts past the outermost of them.
    double row = dot(labels.front().end, labels.front().d);
    // The outer row of values stands past the longest value of the inner one.
    double longestText = 0.0;
    for (const Label& label : labels) {
        row = std::max(row, dot(label.end, label.d));
        longestText = std::max(longestText, label.length);
    }
    const double outerRow = longestText + h / 2.0;
    // Every jog takes the same stretch past the tick ends, so the texts of
    // the group still end level; it is no steeper than 45 degrees while the
    // stretch is at most two text heights.
    const double jog = jogged ? progressiveJogLength(largestShift, h) : 0.0;
    const double run = jogged ? h / 2.0 : 0.0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const Label& label = labels[i];
        ProjectedDimension& member = *label.member;
        DimensionLineWork& work = member.lineWork;
        const double shift = placed[std::size_t(i)] - label.across;
        const QPointF rowStart = label.end + label.d * (row - dot(label.end, label.d));
        work.extensionLines.back() = rowStart;
        const double reach = run + (rows[std::size_t(i)] == 1 ? outerRow : 0.0);
        QPointF lineEnd = rowStart + label.d * (jog + reach);
        if (std::abs(shift) > kUnmovedTolerance) {
            // Across is measured along (-d.y, d.x).
            const QPointF across(-label.d.y(), label.d.x());
            const QPointF knee = rowStart + label.d * jog + across * shift;
            lineEnd = knee + label.d * reach;
            work.extensionLines << rowStart << knee << knee << lineEnd;
        } else {
            work.extensionLines.back() = lineEnd;
        }
        // Every value begins where its line ends (its estimated box, which
        // has a millimetre to spare at each end, touches the line's end).
        work.textAnchor = lineEnd + label.d * (label.length / 2.0);
        member.textPoint = work.textAnchor;
        member.sheetBounds = projectedDimensionBounds(member);
    }
}

void alignProgressiveLabelRows(const QList<QList<ProjectedDimension*>>& groups, double textHeight)
{
    // What decides which groups share a row: their view, the way their ticks
    // point, and the stretch across the ticks that their lines and texts
    // take.
    struct Footprint {
        bool usable = false;
        QString view;
        QPointF d;
        double low = 0.0;
        double high = 0.0;
        double base = 0.0; // where the ticks end, along d
        double reach = 0.0; // how far along d the values reach once lined up
    };
    const double h = textHeight > 0.0 ? textHeight : 3.5;
    std::vector<Footprint> footprints(std::size_t(groups.size()));
    for (qsizetype g = 0; g < groups.size(); ++g) {
        Footprint& f = footprints[std::size_t(g)];
        const QList<ProjectedDimension*>& members = groups[g];
        if (members.isEmpty() || members.front() == nullptr || members.front()->lineWork.extensionLines.size() < 2) {
            continue;
        }
        const QList<QPointF>& ext = members.front()->lineWork.extensionLines;
        const QPointF v = ext.back() - ext[ext.size() - 2];
        const double length = std::hypot(v.x(), v.y());
        if (!(length > 1e-9) || !std::isfinite(length)) {
            continue;
        }
        f.usable = true;
        f.view = members.front()->viewId;
        f.d = v / length;
        const QPointF across(-f.d.y(), f.d.x());
        f.low = std::numeric_limits<double>::infinity();
        f.high = -f.low;
        f.base = -f.low;
        double longestText = 0.0;
        for (const ProjectedDimension* member : members) {
            if (member == nullptr || member->lineWork.extensionLines.isEmpty()) {
                continue;
            }
            const QPointF end = member->lineWork.extensionLines.back();
            const QRectF box = projectedTextBox(*member, h);
            for (const QPointF& p : { box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight(),
                     member->lineWork.lineStart, member->lineWork.lineEnd, end }) {
                f.low = std::min(f.low, dot(p, across));
                f.high = std::max(f.high, dot(p, across));
            }
            f.base = std::max(f.base, dot(end, f.d));
            longestText = std::max(longestText, std::abs(f.d.x()) * box.width() + std::abs(f.d.y()) * box.height());
        }
        f.reach = f.base + longestText;
    }

    // Groups that face the same way in one view, overlap across and stand so
    // close that the values of the inner one, jogged, would reach within a
    // text height of the outer one's ticks join one row, and through it whatever joins
    // them (in group order, so the same input gives the same rows). A group
    // far beyond keeps its own row rather than pull the others' values out
    // to it.
    std::vector<int> rowOf(footprints.size());
    for (std::size_t g = 0; g < footprints.size(); ++g) {
        rowOf[g] = int(g);
        for (std::size_t k = 0; k < g; ++k) {
            const Footprint& a = footprints[g];
            const Footprint& b = footprints[k];
            if (!a.usable || !b.usable || a.view != b.view || dot(a.d, b.d) < 0.95 || a.high < b.low
                || b.high < a.low) {
                continue;
            }
            const Footprint& inner = a.base <= b.base ? a : b;
            const Footprint& outer = a.base <= b.base ? b : a;
            // A jog may take the inner values 2.5 text heights further out.
            if (outer.base >= inner.reach + 3.5 * h) {
                continue;
            }
            const int from = rowOf[g];
            const int to = rowOf[k];
            for (int& r : rowOf) {
                if (r == from) {
                    r = to;
                }
            }
        }
    }
    // Each row once, at its first group.
    std::vector<bool> done(footprints.size(), false);
    for (std::size_t g = 0; g < footprints.size(); ++g) {
        if (done[std::size_t(rowOf[g])]) {
            continue;
        }
        done[std::size_t(rowOf[g])] = true;
        QList<ProjectedDimension*> members;
        for (std::size_t k = 0; k < footprints.size(); ++k) {
            if (rowOf[k] == rowOf[g]) {
                members.append(groups[qsizetype(k)]);
            }
        }
        alignProgressiveLabels(members, textHeight);
    }
}

} // namespace velto
