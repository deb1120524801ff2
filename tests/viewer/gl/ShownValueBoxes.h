#pragma once

// Where the 3D view shows its values and dimension lines on screen, read
// from what the kernel is given to draw (the labels' font, height, anchor,
// plane and justification; the line work's edges), independently of the
// layout that put them there; and which records the view draws at all.
#include "presentation/DimensionPresenter.h"
#include "presentation/QtOverlayRenderer.h"
#include "viewer/OcctViewerWidget.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPolygonF>

#include <AIS_Shape.hxx>
#include <AIS_TextLabel.hxx>
#include <BRep_Tool.hxx>
#include <Prs3d_TextAspect.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace velto::test {

struct ShownValueBox {
    QPolygonF box; // on screen, four corners
    double height = 0.0; // pixels on screen, of the font's ascent and descent
    double labelHeight = 0.0; // pixels, the height the label is given
    QString text;
};

// The ids of the records the view draws, whichever draws them: the
// presenter's entries (the kernel's presentations) and the records the
// annotation overlay paints where a compositing manager runs, sorted. A
// record drawn by both is there twice.
inline std::vector<QString> shownDimensionIds(const OcctViewerWidget& widget)
{
    std::vector<QString> ids;
    if (widget.presenter())
        for (const DimensionPresenter::Entry& entry : widget.presenter()->entries())
            ids.push_back(entry.id);
    if (const QtOverlayRenderer* overlay = widget.annotationOverlay())
        for (const DimensionRecord& record : overlay->dimensions())
            ids.push_back(record.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A label's box: the font at the label's pixel height, from the anchor as
// the label is justified, laid into its plane one pixel of text a model
// pixel long, or level on screen when it faces the viewer.
inline ShownValueBox labelBox(const OcctViewerWidget& widget, const Handle(AIS_TextLabel) & label)
{
    ShownValueBox value;
    const double height = label->Attributes()->TextAspect()->Height();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(height))));
    const QFontMetricsF metrics(font);
    const double k = height / font.pixelSize();
    value.text = QString::fromUtf8(TCollection_AsciiString(label->Text()).ToCString());
    const double width = k * metrics.horizontalAdvance(value.text);
    const double tall = k * (metrics.ascent() + metrics.descent());
    value.height = tall;
    value.labelHeight = height;
    const Handle(Prs3d_TextAspect)& aspect = label->Attributes()->TextAspect();
    const Graphic3d_HorizontalTextAlignment h = aspect->HorizontalJustification();
    const double x0 = h == Graphic3d_HTA_LEFT ? 0.0 : h == Graphic3d_HTA_RIGHT ? -width : -0.5 * width;
    const Graphic3d_VerticalTextAlignment v = aspect->VerticalJustification();
    const double y0 = v == Graphic3d_VTA_TOP ? -tall : v == Graphic3d_VTA_CENTER ? -0.5 * tall : 0.0;
    if (label->HasOrientation3D()) {
        const double pixel = widget.worldUnitsPerPixel();
        const gp_Vec x = gp_Vec(label->Orientation3D().XDirection()) * pixel;
        const gp_Vec y = gp_Vec(label->Orientation3D().YDirection()) * pixel;
        const gp_Pnt at = label->Position();
        for (const auto& [u, w] :
            { std::pair { x0, y0 }, { x0 + width, y0 }, { x0 + width, y0 + tall }, { x0, y0 + tall } })
            value.box << widget.projectToPixelF(at.Translated(u * x + w * y));
        // As tall as it stands on screen: a plane seen slanted shortens it,
        // as it does a value the overlay draws in its plane.
        value.height = QLineF(value.box[0], value.box[3]).length();
    } else {
        const QPointF at = widget.projectToPixelF(label->Position());
        // Screen y grows downwards.
        for (const auto& [u, w] :
            { std::pair { x0, y0 }, { x0 + width, y0 }, { x0 + width, y0 + tall }, { x0, y0 + tall } })
            value.box << at + QPointF(u, -w);
    }
    return value;
}

// Every value the presenter shows, by dimension id.
inline std::map<QString, ShownValueBox> shownValueBoxes(const OcctViewerWidget& widget)
{
    std::map<QString, ShownValueBox> shown;
    for (const DimensionPresenter::Entry& entry : widget.presenter()->entries()) {
        const Handle(AIS_TextLabel) label = Handle(AIS_TextLabel)::DownCast(entry.object);
        if (label.IsNull() || !entry.visible)
            continue;
        shown[entry.id] = labelBox(widget, label);
    }
    return shown;
}

// The dimension lines of the presenter's linear entries on screen (the
// edges of their line work that run along the measured direction), by id.
inline std::map<QString, std::vector<QLineF>> shownDimensionLines(const OcctViewerWidget& widget)
{
    std::map<QString, std::vector<QLineF>> lines;
    for (const DimensionPresenter::Entry& entry : widget.presenter()->entries()) {
        if (!entry.customLinear || entry.linearObjects.empty() || !entry.visible)
            continue;
        const Handle(AIS_Shape) work = Handle(AIS_Shape)::DownCast(entry.linearObjects.front());
        if (work.IsNull() || !entry.linearRecord.placement.hasDirection)
            continue;
        const gp_Dir along = entry.linearRecord.placement.direction;
        for (TopExp_Explorer edges(work->Shape(), TopAbs_EDGE); edges.More(); edges.Next()) {
            TopoDS_Vertex first;
            TopoDS_Vertex last;
            TopExp::Vertices(TopoDS::Edge(edges.Current()), first, last);
            if (first.IsNull() || last.IsNull())
                continue;
            const gp_Pnt a = BRep_Tool::Pnt(first);
            const gp_Pnt b = BRep_Tool::Pnt(last);
            if (a.Distance(b) <= 0.0 || std::abs(gp_Vec(a, b).Normalized().Dot(gp_Vec(along))) < 0.99)
                continue;
            lines[entry.id].push_back(QLineF(widget.projectToPixelF(a), widget.projectToPixelF(b)));
        }
    }
    return lines;
}

// A straight line the presenter draws, on screen.
struct ShownLine {
    QLineF line;
    // A line its own value stands on or by: a linear dimension's line along
    // its measured direction, a leader and its landing.
    bool underOwnValue = false;
    // A linear dimension's line along its measured direction.
    bool dimension = false;
    // A stroke of an arrowhead.
    bool arrowhead = false;
};

// The edges of an object's shape on screen.
inline std::vector<QLineF> shownEdges(const OcctViewerWidget& widget, const Handle(AIS_InteractiveObject) & object)
{
    std::vector<QLineF> edges;
    const Handle(AIS_Shape) shape = Handle(AIS_Shape)::DownCast(object);
    if (shape.IsNull())
        return edges;
    for (TopExp_Explorer explorer(shape->Shape(), TopAbs_EDGE); explorer.More(); explorer.Next()) {
        TopoDS_Vertex first;
        TopoDS_Vertex last;
        TopExp::Vertices(TopoDS::Edge(explorer.Current()), first, last);
        if (first.IsNull() || last.IsNull())
            continue;
        const gp_Pnt a = BRep_Tool::Pnt(first);
        const gp_Pnt b = BRep_Tool::Pnt(last);
        if (a.Distance(b) > 0.0)
            edges.push_back(QLineF(widget.projectToPixelF(a), widget.projectToPixelF(b)));
    }
    return edges;
}

// Every line the presenter draws for its shown entries, by id: line work,
// leaders and landings, progressive groups' lines, and, with `arrowheads`,
// the strokes of the arrowheads.
inline std::map<QString, std::vector<ShownLine>> shownLines(const OcctViewerWidget& widget, bool arrowheads = false)
{
    std::map<QString, std::vector<ShownLine>> lines;
    for (const DimensionPresenter::Entry& entry : widget.presenter()->entries()) {
        if (!entry.visible)
            continue;
        std::vector<ShownLine>& own = lines[entry.id];
        const auto add = [&](const Handle(AIS_InteractiveObject) & object, bool underOwnValue) {
            for (const QLineF& line : shownEdges(widget, object))
                own.push_back({ line, underOwnValue, false });
        };
        if (entry.customLinear && !entry.linearObjects.empty()) {
            const bool along = entry.linearRecord.placement.hasDirection;
            const gp_Dir direction = along ? entry.linearRecord.placement.direction : gp_Dir(1.0, 0.0, 0.0);
            const gp_Pnt origin(0.0, 0.0, 0.0);
            QPointF screenDirection
                = widget.projectToPixelF(origin.Translated(gp_Vec(direction))) - widget.projectToPixelF(origin);
            const double length = std::hypot(screenDirection.x(), screenDirection.y());
            // The legs of a corner's extension, from the record's apex: a
            // leg along the measured direction is not a dimension line.
            const velto::DimensionRecord& record = entry.linearRecord;
            const auto cornerLeg = [&](const QLineF& line) {
                if (!record.hasCornerExtension)
                    return false;
                const QPointF apex = widget.projectToPixelF(record.apex);
                for (const gp_Pnt& leg : { record.leg0, record.leg1 }) {
                    const QPointF end = widget.projectToPixelF(leg);
                    if ((QLineF(line.p1(), apex).length() < 0.5 && QLineF(line.p2(), end).length() < 0.5)
                        || (QLineF(line.p2(), apex).length() < 0.5 && QLineF(line.p1(), end).length() < 0.5))
                        return true;
                }
                return false;
            };
            for (const QLineF& line : shownEdges(widget, entry.linearObjects.front())) {
                const QPointF d = line.p2() - line.p1();
                const double l = std::hypot(d.x(), d.y());
                // Along the measured direction on screen: its dimension line.
                const bool dimension = along && length > 1e-9 && l > 1e-9
                    && std::abs(d.x() * screenDirection.y() - d.y() * screenDirection.x()) < 0.02 * l * length
                    && !cornerLeg(line);
                own.push_back({ line, dimension, dimension });
            }
            if (arrowheads)
                for (std::size_t i = 1; i < entry.linearObjects.size() && i < 3; ++i)
                    add(entry.linearObjects[i], true);
        }
        add(entry.leaderLine, true);
        add(entry.memberLines, true);
        add(entry.groupBaseline, false);
        if (arrowheads) {
            add(entry.leaderArrow, true);
            add(entry.memberArrow, true);
        }
    }
    return lines;
}

// Pixels between two convex boxes: 0 when they touch or overlap.
inline double boxGap(const QPolygonF& a, const QPolygonF& b)
{
    const auto segmentDistance = [](const QPointF& p, const QPointF& s, const QPointF& e) {
        const QPointF d = e - s;
        const double l2 = QPointF::dotProduct(d, d);
        const double t = l2 > 0.0 ? std::clamp(QPointF::dotProduct(p - s, d) / l2, 0.0, 1.0) : 0.0;
        return QLineF(s + t * d, p).length();
    };
    if (!a.intersected(b).isEmpty() || a.containsPoint(b.first(), Qt::OddEvenFill)
        || b.containsPoint(a.first(), Qt::OddEvenFill))
        return 0.0;
    double gap = std::numeric_limits<double>::max();
    for (int i = 0; i < a.size(); ++i)
        for (int j = 0; j < b.size(); ++j) {
            gap = std::min(gap, segmentDistance(a[i], b[j], b[(j + 1) % b.size()]));
            gap = std::min(gap, segmentDistance(b[j], a[i], a[(i + 1) % a.size()]));
        }
    return gap;
}

// Pixels from a segment to a convex box: 0 when it touches or crosses it.
inline double lineGap(const QLineF& line, const QPolygonF& box)
{
    QPolygonF segment;
    segment << line.p1() << line.p2() << line.p2() << line.p1();
    if (box.containsPoint(line.p1(), Qt::OddEvenFill) || box.containsPoint(line.p2(), Qt::OddEvenFill))
        return 0.0;
    for (int i = 0; i < box.size(); ++i) {
        QPointF meet;
        if (QLineF(box[i], box[(i + 1) % box.size()]).intersects(line, &meet) == QLineF::BoundedIntersection)
            return 0.0;
    }
    return boxGap(segment, box);
}

} // namespace velto::test
