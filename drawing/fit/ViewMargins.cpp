/*
 * Turns the dimensions of each view into room reserved around it on the sheet, and judges whether
 * a placed view carries too many of them. Margins start small, grow with each dimension's lane and
 * text, and finally with the minimum set in the options; since growth takes the larger value, the
 * order of the records does not matter. Reserving depends on the scale and comes before the views
 * are arranged, while the density check reads the sheet rectangles and so comes after.
 */
#include "drawing/fit/ViewMargins.h"

#include "core/DimensionRecord.h"
#include "drawing/DrawingOptions.h"
#include "drawing/arrangement/DimensionManualPlacement.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

// Both functions use this test, so a dimension that reserves no room does not crowd a view either.
bool counts(const DimensionRecord& record)
{
    return record.visible && record.state == DimensionState::Valid && !record.placement.viewId.isEmpty();
}

void raiseAll(QMarginsF& margins, double value)
{
    margins.setLeft(std::max(margins.left(), value));
    margins.setTop(std::max(margins.top(), value));
    margins.setRight(std::max(margins.right(), value));
    margins.setBottom(std::max(margins.bottom(), value));
}

// Characters of the text a dimension shows, as the margin estimate counts them.
int textLength(const DimensionRecord& record, const DimensionStyle& style)
{
    // An override stands in for the whole text, so prefix, suffix and precision are left out.
    if (!style.valueOverride.isEmpty()) {
        return std::max<int>(1, int(style.valueOverride.size()));
    }
    // A record's precision of 0 means the style's is used. A value of 12.5 at precision 2 reads
    // 12.50, five characters, and counts as 6 without prefix or suffix.
    const int precision = std::clamp(record.precision > 0 ? record.precision : style.precision, 0, 8);
    const int value = int(QString::number(record.modelValue, 'f', precision).size());
    return std::max<int>(1, int(style.prefix.size() + style.suffix.size()) + 1 + value);
}

} // namespace

void reserveViewMargins(SheetViewCandidates& candidates, const std::vector<DimensionRecord>& records,
    const DrawingScale& scale, const DrawingOptions& options)
{
    const double s = scale.factor();
    const double reserve = options.standard.defaultViewMargin;
    for (SheetViewCandidate& candidate : candidates) {
        candidate.margins = QMarginsF(2.0, 2.0, 2.0, 2.0);
    }

    bool anyCounted = false;
    if (options.viewSet != nullptr) {
        for (const DimensionRecord& record : records) {
            if (!counts(record)) {
                continue;
            }
            auto candidate = std::find_if(candidates.begin(), candidates.end(),
                [&record](const SheetViewCandidate& c) { return c.id == record.placement.viewId; });
            // A dimension on a view that is not on the sheet does not count; if all are like that,
            // the default margin applies below.
            if (candidate == candidates.end()) {
                continue;
            }
            anyCounted = true;
            const DimensionStyle& style = record.styleOverride ? record.style : options.dimensionStyle;
            DimensionLaneInfo info;
            if (!dimensionLaneInfo(record, *options.viewSet, style, info)) {
                // Without a lane the side is unknown, so every side gets the default room.
                raiseAll(candidate->margins, reserve);
                continue;
            }
            QMarginsF& m = candidate->margins;
            // The offset scales with the view but the 5 mm beyond it does not: an offset of 20 at
            // scale 0.5 needs 15 mm. A negative offset still leaves the 5 mm.
            const double sideRoom = s * std::max(info.offset, 0.0) + 5.0;
            if (info.side == QLatin1String("top")) {
                m.setTop(std::max(m.top(), sideRoom));
            } else if (info.side == QLatin1String("bottom")) {
                m.setBottom(std::max(m.bottom(), sideRoom));
            } else if (info.side == QLatin1String("right")) {
                m.setRight(std::max(m.right(), sideRoom));
            } else if (info.side == QLatin1String("left")) {
                m.setLeft(std::max(m.left(), sideRoom));
            }

            // Half the text's length along the side, at the style's baseline
            // spacing: a text centred beyond a view's end needs room there too.
            const double half = style.lineSpacing * 0.6 * textLength(record, style) * 0.5;
            // Middle of the text along the side, in model units. A span from 0 to 10 with no shift
            // gives 5; with half = 9 the text runs from -4 to 14, so a view from 0 to 10 needs 4 x
            // s + 5 mm at both ends.
            const double c = (info.spanMin + info.spanMax) / 2.0 + info.along;
            const QRectF b = candidate->modelBounds.normalized();
            if (info.side == QLatin1String("top") || info.side == QLatin1String("bottom")) {
                if (c - half < b.left()) {
                    m.setLeft(std::max(m.left(), (b.left() - (c - half)) * s + 5.0));
                }
                if (c + half > b.right()) {
                    m.setRight(std::max(m.right(), ((c + half) - b.right()) * s + 5.0));
                }
            } else if (info.side == QLatin1String("right") || info.side == QLatin1String("left")) {
                // Along these sides runs the view's v, which points up; y points down.
                if (b.top() > -(c + half)) {
                    // The text's upper end lies at y = -(c + half). For a view from y = -10 to 0,
                    // c = 5 and half = 9 put it at -14, which is 4 beyond the edge.
                    m.setTop(std::max(m.top(), (b.top() + c + half) * s + 5.0));
                }
                if (-(c - half) > b.bottom()) {
                    m.setBottom(std::max(m.bottom(), (-(c - half) - b.bottom()) * s + 5.0));
                }
            }
        }
    }
    // Also reached without a view set. Once a single dimension counts, views without any keep
    // their 2 mm.
    if (!anyCounted) {
        for (SheetViewCandidate& candidate : candidates) {
            candidate.margins = QMarginsF(reserve, reserve, reserve, reserve);
        }
    }
    // Last, so that the options' margins hold as a minimum over both the estimated and the default
    // ones; they cannot shrink a side.
    for (SheetViewCandidate& candidate : candidates) {
        const auto extra = options.viewMargins.constFind(candidate.id);
        if (extra == options.viewMargins.constEnd()) {
            continue;
        }
        QMarginsF& m = candidate.margins;
        m.setLeft(std::max(m.left(), extra->left()));
        m.setTop(std::max(m.top(), extra->top()));
        m.setRight(std::max(m.right(), extra->right()));
        m.setBottom(std::max(m.bottom(), extra->bottom()));
    }
}

// True when no view is crowded; one crowded view is enough for false.
bool checkViewDensity(
    const SheetViewCandidates& candidates, const std::vector<DimensionRecord>& records, const DimensionStyle& style)
{
    QHash<QString, int> perView;
    for (const DimensionRecord& record : records) {
        if (counts(record)) {
            perView[record.placement.viewId] += 1;
        }
    }
    if (perView.isEmpty()) {
        return true;
    }
    // Millimetres of outline allowed per dimension: four text heights, but at least 8. A text
    // height of 3.5 gives 14.
    const double unit = std::max(4.0 * (style.textHeightMm > 0.0 ? style.textHeightMm : 3.5), 8.0);
    for (const SheetViewCandidate& candidate : candidates) {
        const int n = perView.value(candidate.id);
        const QRectF r = candidate.sheetRect.normalized();
        // A view without dimensions or without an area on the sheet cannot be judged and does not
        // fail the check.
        if (n <= 0 || r.width() <= 0.0 || r.height() <= 0.0) {
            continue;
        }
        // The outline's length shared out, with at least 8 dimensions allowed however small the
        // view. At 100 x 60 and 14 per dimension, 320 / 14 gives 22, so the 23rd crowds it.
        const double capacity = std::max(8.0, std::floor(2.0 * (r.width() + r.height()) / unit));
        if (n > capacity) {
            return false;
        }
    }
    return true;
}

} // namespace velto
