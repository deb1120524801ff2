#pragma once

// Where the annotation overlay (shown where a compositing manager runs)
// draws its values and lines on screen, by record: each record painted as
// the overlay paints its frame, into a recorder of its own, and every text
// and line painted checked against the overlay's own painting. A value's
// box is the ink of its glyphs in the font and under the transform they are
// painted with, independently of the layout that put them there.
#include "presentation/AnnotationOverlay.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/OverlayTextSeparation.h"
#include "presentation/QtOverlayRenderer.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/presentation/PaintRecorder.h"
#include "tests/viewer/gl/ShownValueBoxes.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace velto::test {

struct ShownOverlay {
    std::map<QString, ShownValueBox> values;
    // The texts painted for each value (its tolerances and trailing text
    // beside it), as painted: what a line must not cover.
    std::map<QString, std::vector<PaintRecorder::Text>> valueTexts;
    // Every line painted for a record (arrowheads' strokes too), by id.
    std::map<QString, std::vector<ShownLine>> lines;
    // Texts painted here by record that the overlay's own painting does not
    // paint in the same place: none, or the picture here is not the one on
    // screen.
    QStringList unmatched;
};

// The box the ink of a painted text covers on screen, and the height its
// font stands on screen there.
inline QPolygonF inkBox(const PaintRecorder::Text& text, double* height = nullptr)
{
    const QFontMetricsF metrics(text.font);
    const QRectF ink = metrics.tightBoundingRect(text.text).translated(text.at);
    if (height) {
        const QLineF up(text.transform.map(text.at), text.transform.map(text.at - QPointF(0.0, 1.0)));
        *height = up.length() * text.font.pixelSize();
    }
    return text.transform.map(QPolygonF(ink));
}

// Whether the two lines are the strokes of one arrowhead: both from one
// tip, as long as each other.
inline bool arrowheadPair(const QLineF& a, const QLineF& b)
{
    return QLineF(a.p1(), b.p1()).length() < 1e-6 && std::abs(a.length() - b.length()) < 1e-6
        && QLineF(a.p2(), b.p2()).length() > 1e-6;
}

inline ShownOverlay shownOverlay(OcctViewerWidget& viewer)
{
    ShownOverlay shown;
    const QtOverlayRenderer* renderer = viewer.annotationOverlay();
    if (!renderer || !renderer->dimensionsVisible())
        return shown;
    const std::shared_ptr<IViewportProjection> projection(
        std::shared_ptr<IViewportProjection>(), static_cast<IViewportProjection*>(&viewer));
    const double unitsPerPixel = renderer->storedWorldUnitsPerPixel() > 0.0 ? renderer->storedWorldUnitsPerPixel()
                                                                            : viewer.worldUnitsPerPixel();
    std::vector<const DimensionRecord*> records;
    for (const DimensionRecord& record : renderer->dimensions())
        if (record.state == DimensionState::Valid && record.visible)
            records.push_back(&record);
    const std::vector<ValuePlace> places
        = layOutOverlayValues(records, projection, unitsPerPixel, renderer->drawingScale());
    std::vector<PaintRecorder::Text> byRecord;
    for (std::size_t i = 0; i < records.size() && i < places.size(); ++i) {
        const DimensionRecord& record = *records[i];
        PaintRecorder recorder(viewer.width(), viewer.height());
        {
            QPainter painter(&recorder);
            drawOverlayDimension(painter, record, projection, unitsPerPixel, renderer->drawingScale(), false,
                places[i].shift, nullptr, &places[i].breaks);
        }
        byRecord.insert(byRecord.end(), recorder.texts.begin(), recorder.texts.end());
        // The value: the first text painted, with the tolerances and
        // trailing text painted under the same transform beside it.
        if (!recorder.texts.empty()) {
            const PaintRecorder::Text& first = recorder.texts.front();
            QRectF local;
            for (const PaintRecorder::Text& text : recorder.texts)
                if (text.transform == first.transform)
                    local |= QFontMetricsF(text.font).tightBoundingRect(text.text).translated(text.at);
            ShownValueBox value;
            inkBox(first, &value.height);
            value.labelHeight = value.height;
            value.box = first.transform.map(QPolygonF(local));
            value.text = first.text;
            shown.values[record.id] = value;
            for (const PaintRecorder::Text& text : recorder.texts)
                if (text.transform == first.transform)
                    shown.valueTexts[record.id].push_back(text);
        }
        // Its dimension line runs along its measured direction on screen.
        QPointF along;
        if (overlayKind(record) == OverlayKind::Linear && record.placement.hasDirection) {
            const gp_Pnt origin = record.measurementPoints.empty() ? gp_Pnt() : record.measurementPoints.front();
            along = viewer.projectToPixelF(origin.Translated(gp_Vec(record.placement.direction)))
                - viewer.projectToPixelF(origin);
        }
        const bool leader = overlayKind(record) == OverlayKind::Leader || overlayKind(record) == OverlayKind::Radial;
        std::vector<ShownLine>& lines = shown.lines[record.id];
        const auto isArrowhead = [&](std::size_t k) {
            const QLineF& line = recorder.lines[k].line;
            return (k + 1 < recorder.lines.size() && arrowheadPair(line, recorder.lines[k + 1].line))
                || (k > 0 && arrowheadPair(recorder.lines[k - 1].line, line));
        };
        // The dimension line runs between the tips of its arrowheads: a
        // short stroke beside it along the same direction (the leg of a
        // corner's extension) is not one.
        std::vector<QPointF> tips;
        for (std::size_t k = 0; k < recorder.lines.size(); ++k)
            if (isArrowhead(k))
                tips.push_back(recorder.lines[k].line.p1());
        const auto throughATip = [&](const QLineF& line) {
            if (tips.empty())
                return true;
            const QPointF u = (line.p2() - line.p1()) / line.length();
            for (const QPointF& tip : tips) {
                const QPointF d = tip - line.p1();
                if (std::abs(u.x() * d.y() - u.y() * d.x()) < 1.0)
                    return true;
            }
            return false;
        };
        // The arcs of an angle are painted as paths: their straight pieces
        // are lines like any other.
        for (const PaintRecorder::Path& path : recorder.paths)
            for (int k = 1; k < path.path.elementCount(); ++k)
                lines.push_back({ QLineF(QPointF(path.path.elementAt(k - 1)), QPointF(path.path.elementAt(k))), true,
                    false, false });
        for (std::size_t k = 0; k < recorder.lines.size(); ++k) {
            const QLineF& line = recorder.lines[k].line;
            const bool arrowhead = isArrowhead(k);
            const QPointF d = line.p2() - line.p1();
            const double length = std::hypot(along.x(), along.y());
            const bool dimension = !arrowhead && length > 1e-9 && line.length() > 1e-9
                && std::abs(d.x() * along.y() - d.y() * along.x()) < 0.02 * line.length() * length && throughATip(line);
            lines.push_back({ line, dimension || leader || arrowhead, dimension, arrowhead });
        }
    }
    // The overlay's own painting of the same frame.
    if (AnnotationOverlay* overlay = viewer.overlayWindow()) {
        PaintRecorder whole(viewer.width(), viewer.height());
        overlay->render(&whole);
        for (const PaintRecorder::Text& own : byRecord) {
            bool found = false;
            for (const PaintRecorder::Text& text : whole.texts)
                found = found
                    || (own.text == text.text
                        && QLineF(own.transform.map(own.at), text.transform.map(text.at)).length() < 0.5);
            if (!found)
                shown.unmatched << own.text;
        }
    }
    return shown;
}

// How many pixels of a value's glyphs the line covers, both rasterised as
// the overlay paints them: the texts smoothed, in their fonts under their
// transforms, the line unsmoothed with a pen a pixel wide. A pixel counts
// where the glyph covers at least a third of it and the line half of it: a
// line that stops, or is broken, clear of the glyphs covers none, and one
// that grazes them does, whether or not it enters the box round their ink.
inline int glyphPixelsCovered(const std::vector<PaintRecorder::Text>& texts, const QLineF& line)
{
    QRectF bounds;
    for (const PaintRecorder::Text& text : texts)
        bounds |= text.transform.mapRect(QFontMetricsF(text.font).boundingRect(text.text).translated(text.at));
    const QRect area = bounds.toAlignedRect().adjusted(-2, -2, 2, 2);
    if (area.isEmpty() || area.width() > 4000 || area.height() > 4000
        || !QRectF(area).intersects(QRectF(line.p1(), line.p2()).normalized().adjusted(-1.0, -1.0, 1.0, 1.0)))
        return 0;
    QImage glyphs(area.size(), QImage::Format_Alpha8);
    glyphs.fill(0);
    QImage stroke(area.size(), QImage::Format_Alpha8);
    stroke.fill(0);
    const QTransform toArea = QTransform::fromTranslate(-area.left(), -area.top());
    {
        QPainter painter(&glyphs);
        painter.setPen(Qt::black);
        for (const PaintRecorder::Text& text : texts) {
            painter.setTransform(text.transform * toArea);
            painter.setFont(text.font);
            painter.drawText(text.at, text.text);
        }
    }
    {
        QPainter painter(&stroke);
        painter.setPen(QPen(Qt::black, 1.0));
        painter.setTransform(toArea);
        painter.drawLine(line);
    }
    int covered = 0;
    for (int y = 0; y < area.height(); ++y) {
        const uchar* g = glyphs.constScanLine(y);
        const uchar* l = stroke.constScanLine(y);
        for (int x = 0; x < area.width(); ++x)
            covered += g[x] >= 85 && l[x] >= 128 ? 1 : 0;
    }
    return covered;
}

} // namespace velto::test
