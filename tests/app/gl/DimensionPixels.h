#pragma once

// What the 3D view shows of its annotations, told from its own pixels: the
// pixels an annotation paints in its light colour (those that change when it
// is hidden), and counts of them over boxes and along lines of the view.
#include "tests/app/gl/ViewerClicks.h"

#include "viewer/OcctViewerWidget.h"

#include <QDir>
#include <QImage>
#include <QLineF>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace velto::test {

// The light colour of dimension values and roughness labels: red and green
// high, blue low. Nothing else the view draws is that colour (a dark
// blue-grey background, grey parts, the axes in red, green and blue, face
// tints of a lower red or green).
inline bool isLabelYellow(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 100;
}

// The view's pixels as drawn now, kept as `keepAs` in VELTO_SCREENSHOT_DIR
// when that is set, for a person to look at.
inline QImage keptViewPixels(OcctViewerWidget& viewer, const QString& keepAs)
{
    const QImage shown = viewPixels(viewer);
    const QString dir = qEnvironmentVariable("VELTO_SCREENSHOT_DIR");
    if (!dir.isEmpty() && !keepAs.isEmpty()) {
        QDir().mkpath(dir);
        shown.save(QDir(dir).filePath(keepAs));
    }
    return shown;
}

// The pixels of `shown` in the label colour that differ from `hidden` (the
// view drawn without the annotations looked for).
inline QImage labelColourMask(const QImage& shown, const QImage& hidden)
{
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = hidden.convertToFormat(QImage::Format_RGB32);
    QImage mask(a.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 0; y < a.height(); ++y) {
        const auto* shownRow = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* hiddenRow = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        uchar* maskRow = mask.scanLine(y);
        for (int x = 0; x < a.width(); ++x)
            if (shownRow[x] != hiddenRow[x] && isLabelYellow(shownRow[x]))
                maskRow[x] = 255;
    }
    return mask;
}

// The pixels the dimensions paint in their colour: those of that colour
// that differ with the dimensions hidden. With VELTO_SCREENSHOT_DIR set, the
// view is kept there as `keepAs`.
inline QImage dimensionColourMask(OcctViewerWidget& viewer, const QString& keepAs)
{
    const QImage shown = keptViewPixels(viewer, keepAs);
    viewer.setDimensionsVisible(false);
    const QImage hidden = viewPixels(viewer);
    viewer.setDimensionsVisible(true);
    return labelColourMask(shown, hidden);
}

// Counts of masked pixels over boxes of the mask, from its summed-area
// table.
class MaskCounts {
public:
    explicit MaskCounts(const QImage& mask)
        : m_width(mask.width())
        , m_height(mask.height())
        , m_sums(static_cast<std::size_t>(m_width + 1) * static_cast<std::size_t>(m_height + 1), 0)
    {
        for (int y = 0; y < m_height; ++y) {
            const uchar* row = mask.constScanLine(y);
            for (int x = 0; x < m_width; ++x)
                at(x + 1, y + 1) = (row[x] ? 1 : 0) + at(x, y + 1) + at(x + 1, y) - at(x, y);
        }
    }

    // Masked pixels in the box of half-size (halfWidth, halfHeight) around
    // `centre`, clipped to the mask. A value of a few characters in the
    // 32-pixel text paints hundreds there; the arc or a line of the dimension
    // crossing the box, a few dozen.
    int in(const QPoint& centre, int halfWidth, int halfHeight) const
    {
        const int x0 = std::clamp(centre.x() - halfWidth, 0, m_width);
        const int x1 = std::clamp(centre.x() + halfWidth + 1, 0, m_width);
        const int y0 = std::clamp(centre.y() - halfHeight, 0, m_height);
        const int y1 = std::clamp(centre.y() + halfHeight + 1, 0, m_height);
        if (x0 >= x1 || y0 >= y1)
            return 0;
        return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
    }

    // The most masked pixels any such box of the view holds.
    int mostInABox(int halfWidth, int halfHeight) const
    {
        int best = 0;
        for (int y = halfHeight; y < m_height - halfHeight; ++y)
            for (int x = halfWidth; x < m_width - halfWidth; ++x)
                best = std::max(best, in(QPoint(x, y), halfWidth, halfHeight));
        return best;
    }

private:
    int& at(int x, int y) { return m_sums[static_cast<std::size_t>(y) * (m_width + 1) + x]; }
    int at(int x, int y) const { return m_sums[static_cast<std::size_t>(y) * (m_width + 1) + x]; }

    int m_width;
    int m_height;
    std::vector<int> m_sums;
};

// Masked pixels within `halfWidth` of the stretch of the segment from `from`
// to `to` between the fractions `start` and `end` of its length.
inline int maskedAlong(
    const QImage& mask, const QPointF& from, const QPointF& to, double start, double end, double halfWidth)
{
    const QLineF line(from, to);
    const double length = line.length();
    if (length <= 0.0)
        return 0;
    const QPointF u = (to - from) / length;
    int count = 0;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x) {
            if (!row[x])
                continue;
            const QPointF d = QPointF(x, y) - from;
            const double along = QPointF::dotProduct(d, u);
            const double across = std::abs(d.x() * u.y() - d.y() * u.x());
            if (along >= start * length && along <= end * length && across <= halfWidth)
                ++count;
        }
    }
    return count;
}

} // namespace velto::test
