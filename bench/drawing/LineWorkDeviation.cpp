// How far the line work of a dimensioned sheet strays from the model, on
// paper. For each STEP file (and hole style) the tool runs the road a user
// runs (hole, assembly, profile, blend and overall dimensions, the
// arrangement, the audit) through a model session, draws the sheet as the
// console does and writes its DXF, then reads the DXF back and measures
// every LINE, ARC, CIRCLE and ELLIPSE of the layers "Visible" and "Hidden"
// that lies in a placed view against that view's exact curves: every edge
// of every drawn body and the silhouettes of its curved faces (the
// kernel's exact hidden-line removal of the body alone, visible and hidden),
// sampled to 0.001 mm on paper at the sheet's scale and placed as the view
// places its ink. A piece's deviation is the largest distance from a point
// along it (one every 0.1 mm of paper) to the exact curve it follows (a
// line drawn for several collinear edges follows each in turn); a chord of
// a circle shows its sagitta, a stray line its distance from the model.
//
//     line_work_deviation [--holes default|progressive|both] [--worst N]
//                         [--keep DIR] FILE...
//
// Prints per file and style the sheet's scale, the pieces measured by kind,
// the worst deviation with where it is, and how many pieces stray more than
// 0.05, 0.1 and 0.5 mm; --worst lists the N worst pieces, --keep keeps the
// DXF files. Use the optimised build (cmake --build build/release --target
// line_work_deviation); the exact removal of spline-stored bodies takes a
// while.

#include "core/DimensionService.h"
#include "core/OcctMessageRouting.h"
#include "core/PartIndex.h"
#include "drawing/DrawingGeneration.h"
#include "drawing/DrawingOptions.h"
#include "drawing/DrawingReport.h"
#include "drawing/DrawingViewChoice.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/DrawnBodies.h"
#include "drawing/sheet/ViewPlacementMapping.h"
#include "session/ModelSession.h"
#include "sheet/export/SheetDxfExport.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using velto::DrawingReport;
using velto::DrawingView;
using velto::DrawingViewPlacement;

constexpr double kReferenceDeflectionMm = 0.001; // on paper
constexpr double kSampleSpacingMm = 0.1; // on paper
constexpr double kCellMm = 1.0;
constexpr double kSearchReachMm = 20.0; // farther is reported as this

const char* const kRoad[] = {
    "{holes}",
    "dimension assembly auto",
    "profile dimension",
    "blends dimension",
    "dimension overall",
    "dimension auto-arrange all",
    "dimension validate",
};

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double lengthSquared = d.x() * d.x() + d.y() * d.y();
    double t = 0.0;
    if (lengthSquared > 0.0)
        t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / lengthSquared, 0.0, 1.0);
    const QPointF q = a + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// The exact curves of one view on the sheet, as short pieces filed by cell,
// each piece naming its curve.
class Reference {
public:
    explicit Reference(const QRectF& area)
        : m_origin(area.topLeft() - QPointF(kSearchReachMm, kSearchReachMm))
        , m_columns(int(std::ceil((area.width() + 2 * kSearchReachMm) / kCellMm)) + 1)
        , m_rows(int(std::ceil((area.height() + 2 * kSearchReachMm) / kCellMm)) + 1)
        , m_cells(std::size_t(m_columns) * std::size_t(m_rows))
    {
    }

    // One curve, as points along it.
    void addCurve(const std::vector<QPointF>& points)
    {
        const int curve = m_curves++;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const QPointF a = points[i];
            const QPointF b = points[i + 1];
            const int pieces = std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()) / kCellMm)));
            for (int k = 0; k < pieces; ++k)
                addPiece({ a + (b - a) * (double(k) / pieces), a + (b - a) * (double(k + 1) / pieces), curve });
        }
    }

    // The distance to the nearest exact curve (or to the given one), at
    // most kSearchReachMm.
    double distance(const QPointF& p, int curve = -1) const
    {
        double best = kSearchReachMm;
        visitRings(p, [&](const Stretch& s) {
            if (curve < 0 || s.curve == curve)
                best = std::min(best, distanceToSegment(p, s.a, s.b));
            return best;
        });
        return best;
    }

    // The curves that pass within `reach` of the point.
    std::vector<int> curvesNear(const QPointF& p, double reach) const
    {
        std::vector<int> curves;
        visitRings(
            p,
            [&](const Stretch& s) {
                if (distanceToSegment(p, s.a, s.b) <= reach
                    && std::find(curves.begin(), curves.end(), s.curve) == curves.end())
                    curves.push_back(s.curve);
                return reach;
            },
            reach);
        return curves;
    }

    // How far the piece strays: from the one curve it follows best (among
    // those that pass near either of its ends), or, when none does, from
    // whatever curve lies nearest each of its points. A line may follow
    // several curves one after the other (collinear edges, or edges seen
    // edge-on, that meet end to end): it is also measured from the nearest
    // of those and of the curves that run along it (within a hundredth of a
    // millimetre of two of its points in a row), whichever strays less.
    // Also where.
    std::pair<double, QPointF> deviation(const std::vector<QPointF>& points, bool line) const
    {
        std::vector<int> curves = curvesNear(points.front(), kFollowReachMm);
        for (int c : curvesNear(points.back(), kFollowReachMm)) {
            if (std::find(curves.begin(), curves.end(), c) == curves.end())
                curves.push_back(c);
        }
        std::pair<double, QPointF> best = line
            ? alongAny(points, curves)
            : std::pair<double, QPointF> { std::numeric_limits<double>::infinity(), points.front() };
        auto along = [&](int curve) {
            std::pair<double, QPointF> worst { 0.0, points.front() };
            for (const QPointF& p : points) {
                const double d = distance(p, curve);
                if (d > worst.first)
                    worst = { d, p };
                if (worst.first >= best.first)
                    break;
            }
            return worst;
        };
        for (int c : curves) {
            const auto d = along(c);
            if (d.first < best.first)
                best = d;
        }
        if (curves.empty())
            best = along(-1);
        return best;
    }

private:
    static constexpr double kFollowReachMm = 0.5;
    static constexpr double kAlongReachMm = 0.01;

    // The largest distance from a point of the piece to the nearest of the
    // given curves and of those that run along the piece, and where.
    std::pair<double, QPointF> alongAny(const std::vector<QPointF>& points, std::vector<int> curves) const
    {
        std::vector<int> before = curvesNear(points.front(), kAlongReachMm);
        for (std::size_t i = 1; i < points.size(); ++i) {
            std::vector<int> here = curvesNear(points[i], kAlongReachMm);
            for (int c : here) {
                if (std::find(before.begin(), before.end(), c) != before.end()
                    && std::find(curves.begin(), curves.end(), c) == curves.end())
                    curves.push_back(c);
            }
            before = std::move(here);
        }
        std::pair<double, QPointF> worst { 0.0, points.front() };
        if (curves.empty())
            return { std::numeric_limits<double>::infinity(), points.front() };
        std::sort(curves.begin(), curves.end());
        for (const QPointF& p : points) {
            double nearest = kSearchReachMm;
            visitRings(p, [&](const Stretch& s) {
                if (std::binary_search(curves.begin(), curves.end(), s.curve))
                    nearest = std::min(nearest, distanceToSegment(p, s.a, s.b));
                return nearest;
            });
            if (nearest > worst.first)
                worst = { nearest, p };
        }
        return worst;
    }

    struct Stretch {
        QPointF a;
        QPointF b;
        int curve = 0;
    };

    // Offers the stretches ring by ring of cells about the point until the
    // visitor's answer (how far it still looks) lies inside the rings seen.
    template <typename Visit> void visitRings(const QPointF& p, Visit&& visit, double reach = kSearchReachMm) const
    {
        const int column = int(std::floor((p.x() - m_origin.x()) / kCellMm));
        const int row = int(std::floor((p.y() - m_origin.y()) / kCellMm));
        const int rings = int(std::ceil(reach / kCellMm));
        for (int ring = 0; ring <= rings; ++ring) {
            double looking = reach;
            for (int r = row - ring; r <= row + ring; ++r) {
                for (int c = column - ring; c <= column + ring; ++c) {
                    if (std::max(std::abs(r - row), std::abs(c - column)) != ring)
                        continue;
                    if (r < 0 || c < 0 || r >= m_rows || c >= m_columns)
                        continue;
                    for (const Stretch& s : m_cells[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)])
                        looking = visit(s);
                }
            }
            if (looking <= ring * kCellMm)
                break;
        }
    }

    void addPiece(const Stretch& s)
    {
        const QRectF box = QRectF(s.a, s.b).normalized();
        const int c0 = std::max(0, int(std::floor((box.left() - m_origin.x()) / kCellMm)));
        const int c1 = std::min(m_columns - 1, int(std::floor((box.right() - m_origin.x()) / kCellMm)));
        const int r0 = std::max(0, int(std::floor((box.top() - m_origin.y()) / kCellMm)));
        const int r1 = std::min(m_rows - 1, int(std::floor((box.bottom() - m_origin.y()) / kCellMm)));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                m_cells[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)].push_back(s);
    }

    QPointF m_origin;
    int m_columns;
    int m_rows;
    std::vector<std::vector<Stretch>> m_cells;
    int m_curves = 0;
};

// The view's image of a model point, in the view plane (v downwards).
QPointF viewPoint(const gp_Pnt& p, const DrawingView& view)
{
    const gp_Vec r(view.frame.Location(), p);
    return QPointF(r.Dot(gp_Vec(view.frame.XDirection())), -r.Dot(gp_Vec(view.frame.YDirection())));
}

void addEdge(const TopoDS_Edge& edge, const DrawingView& view, const DrawingViewPlacement& placement, double deflection,
    Reference& reference)
{
    if (BRep_Tool::Degenerated(edge))
        return;
    try {
        const BRepAdaptor_Curve curve(edge);
        std::vector<gp_Pnt> points;
        GCPnts_QuasiUniformDeflection sampler(curve, deflection);
        if (sampler.IsDone() && sampler.NbPoints() >= 2) {
            for (int i = 1; i <= sampler.NbPoints(); ++i)
                points.push_back(sampler.Value(i));
        } else {
            const double first = curve.FirstParameter();
            const double last = curve.LastParameter();
            if (!std::isfinite(first) || !std::isfinite(last))
                return;
            for (int i = 0; i <= 2000; ++i)
                points.push_back(curve.Value(first + (last - first) * i / 2000.0));
        }
        std::vector<QPointF> sheet;
        for (const gp_Pnt& p : points) {
            QPointF at;
            if (velto::mapViewPointToSheet(viewPoint(p, view), placement, at))
                sheet.push_back(at);
        }
        reference.addCurve(sheet);
    } catch (const Standard_Failure&) {
    }
}

void addEdges(const TopoDS_Shape& shape, const DrawingView& view, const DrawingViewPlacement& placement,
    double deflection, Reference& reference)
{
    if (shape.IsNull())
        return;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i)
        addEdge(TopoDS::Edge(edges(i)), view, placement, deflection, reference);
}

// Every edge of the drawn bodies and their silhouettes, each body alone.
Reference referenceOf(const velto::ModelIndex& bodies, const DrawingView& view, const DrawingViewPlacement& placement)
{
    Reference reference(placement.sheetBoundsMm.normalized());
    const double deflection = kReferenceDeflectionMm / placement.sheetScale();
    for (const velto::PartIndex& part : bodies.parts) {
        if (part.shape.IsNull())
            continue;
        addEdges(part.shape, view, placement, deflection, reference);
        try {
            Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
            algo->Add(part.shape, 0);
            algo->Projector(
                HLRAlgo_Projector(gp_Ax2(view.frame.Location(), view.direction(), view.frame.XDirection())));
            algo->Update();
            algo->Hide();
            HLRBRep_HLRToShape toShape(algo);
            for (const bool visible : { true, false })
                addEdges(
                    toShape.CompoundOfEdges(HLRBRep_OutLine, visible, true), view, placement, deflection, reference);
        } catch (const Standard_Failure&) {
            std::fprintf(
                stderr, "  exact removal failed on part %s in view %s\n", qPrintable(part.id), qPrintable(view.id));
        }
    }
    return reference;
}

struct Piece {
    QString kind;
    QString layer;
    std::vector<QPointF> points; // along it, sheet mm, y downwards
};

// The pieces of the view layers, in sheet millimetres (y downwards).
class PieceReader : public DL_CreationAdapter {
public:
    explicit PieceReader(double paperHeight)
        : m_height(paperHeight)
    {
    }

    std::vector<Piece> pieces;

    void addLine(const DL_LineData& d) override
    {
        const QPointF a = sheet(d.x1, d.y1);
        const QPointF b = sheet(d.x2, d.y2);
        const int n = std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()) / kSampleSpacingMm)));
        Piece piece = start(QStringLiteral("LINE"));
        for (int i = 0; i <= n; ++i)
            piece.points.push_back(a + (b - a) * (double(i) / n));
        keep(std::move(piece));
    }

    void addArc(const DL_ArcData& d) override
    {
        double from = d.angle1 * std::numbers::pi / 180.0;
        double to = d.angle2 * std::numbers::pi / 180.0;
        while (to <= from)
            to += 2.0 * std::numbers::pi;
        conic(QStringLiteral("ARC"), d.cx, d.cy, d.radius, 0.0, d.radius / std::max(d.radius, 1e-12), from, to);
    }

    void addCircle(const DL_CircleData& d) override
    {
        conic(QStringLiteral("CIRCLE"), d.cx, d.cy, d.radius, 0.0, 1.0, 0.0, 2.0 * std::numbers::pi);
    }

    void addEllipse(const DL_EllipseData& d) override
    {
        double to = d.angle2;
        while (to <= d.angle1)
            to += 2.0 * std::numbers::pi;
        const double major = std::hypot(d.mx, d.my);
        conic(QStringLiteral("ELLIPSE"), d.cx, d.cy, major, std::atan2(d.my, d.mx), d.ratio, d.angle1, to);
    }

private:
    QPointF sheet(double x, double y) const { return QPointF(x, m_height - y); }

    Piece start(const QString& kind)
    {
        Piece piece;
        piece.kind = kind;
        piece.layer = QString::fromStdString(getAttributes().getLayer());
        return piece;
    }

    void keep(Piece piece)
    {
        if (piece.layer == QLatin1String("Visible") || piece.layer == QLatin1String("Hidden"))
            pieces.push_back(std::move(piece));
    }

    // x = a cos t, y = ratio a sin t in the frame turned by `turn`, DXF
    // coordinates (y up).
    void conic(const QString& kind, double cx, double cy, double a, double turn, double ratio, double from, double to)
    {
        Piece piece = start(kind);
        const int n = std::max(8, int(std::ceil(a * (to - from) / kSampleSpacingMm)));
        for (int i = 0; i <= n; ++i) {
            const double t = from + (to - from) * i / n;
            const double x = a * std::cos(t);
            const double y = ratio * a * std::sin(t);
            piece.points.push_back(
                sheet(cx + x * std::cos(turn) - y * std::sin(turn), cy + x * std::sin(turn) + y * std::cos(turn)));
        }
        keep(std::move(piece));
    }

    double m_height;
};

struct Measured {
    double deviation = 0.0;
    QPointF at;
    QString view;
    QString kind;
    QString layer;
};

// A line that finds nothing to do (no assembly) is part of the road too.
void runRoad(velto::ModelSession& session, const QString& holes)
{
    for (const char* line : kRoad) {
        QString command = QString::fromLatin1(line);
        if (command == QLatin1String("{holes}"))
            command = holes;
        session.runCommand(command);
    }
}

int measureFile(const QString& path, const QString& style, int worst, const QString& keep)
{
    const QString holes = style == QLatin1String("progressive") ? QStringLiteral("holes dimension progressive")
                                                                : QStringLiteral("holes dimension");
    velto::ModelSession session;
    QString error;
    if (!session.openStepFile(path, error)) {
        std::printf("== %s (%s holes): cannot open: %s\n", qPrintable(QFileInfo(path).fileName()), qPrintable(style),
            qPrintable(error));
        return 1;
    }
    runRoad(session, holes);
    const velto::ModelIndex& model = session.model();
    const std::vector<velto::DimensionRecord> records = session.dimensionRecords().toVector();
    const DrawingReport report = velto::generateDrawing(
        model, records, velto::DrawingOptions(), session.drawingProjection(), session.dimensionStyle());
    if (!report.success) {
        std::printf("== %s (%s holes): no sheet: %s\n", qPrintable(QFileInfo(path).fileName()), qPrintable(style),
            qPrintable(report.error));
        return 1;
    }
    QTemporaryDir temporary;
    const QString dxf = (keep.isEmpty() ? temporary.path() : keep) + QStringLiteral("/")
        + QFileInfo(path).completeBaseName() + QStringLiteral("-") + style + QStringLiteral(".dxf");
    if (!velto::exportDrawingDxf(report, dxf, &error)) {
        std::printf("== %s: DXF not written: %s\n", qPrintable(QFileInfo(path).fileName()), qPrintable(error));
        return 1;
    }

    // The views as the drawing made them.
    velto::ModelIndex storage;
    const velto::ModelIndex& bodies = velto::drawnBodies(model, storage);
    gp_Pnt lo(
        std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    gp_Pnt hi(-lo.X(), -lo.Y(), -lo.Z());
    for (const velto::PartIndex& part : bodies.parts) {
        if (!part.hasBounds())
            continue;
        const gp_Pnt a = part.boundsMin();
        const gp_Pnt b = part.boundsMax();
        lo.SetCoord(std::min(lo.X(), a.X()), std::min(lo.Y(), a.Y()), std::min(lo.Z(), a.Z()));
        hi.SetCoord(std::max(hi.X(), b.X()), std::max(hi.Y(), b.Y()), std::max(hi.Z(), b.Z()));
    }
    velto::DrawingViewSet views(lo, hi);
    views.restoreAuxiliaryViews(records, model);
    velto::alignAuxiliaryViews(views);

    const double paperHeight = report.layout.sheetLayout.sheetRects.sheet.size.height();
    PieceReader reader(paperHeight);
    DL_Dxf dxfReader;
    if (!dxfReader.in(dxf.toStdString(), &reader)) {
        std::printf("== %s: DXF not read back\n", qPrintable(QFileInfo(path).fileName()));
        return 1;
    }

    std::vector<Measured> measured;
    int outside = 0;
    QStringList counts;
    for (const DrawingViewPlacement& placement : report.layout.sheetLayout.views) {
        const DrawingView* view = views.findView(placement.id);
        if (view == nullptr)
            continue;
        const Reference reference = referenceOf(bodies, *view, placement);
        const QRectF area = placement.sheetBoundsMm.normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
        for (const Piece& piece : reader.pieces) {
            if (!std::all_of(
                    piece.points.begin(), piece.points.end(), [&](const QPointF& p) { return area.contains(p); }))
                continue;
            Measured m;
            m.view = placement.id;
            m.kind = piece.kind;
            m.layer = piece.layer;
            const auto [deviation, at] = reference.deviation(piece.points, piece.kind == QLatin1String("LINE"));
            m.deviation = deviation;
            m.at = at;
            measured.push_back(m);
        }
    }
    outside = int(reader.pieces.size()) - int(measured.size());
    std::sort(measured.begin(), measured.end(),
        [](const Measured& a, const Measured& b) { return a.deviation > b.deviation; });
    int lines = 0, arcs = 0, circles = 0, ellipses = 0, over005 = 0, over01 = 0, over05 = 0;
    for (const Measured& m : measured) {
        lines += m.kind == QLatin1String("LINE") ? 1 : 0;
        arcs += m.kind == QLatin1String("ARC") ? 1 : 0;
        circles += m.kind == QLatin1String("CIRCLE") ? 1 : 0;
        ellipses += m.kind == QLatin1String("ELLIPSE") ? 1 : 0;
        over005 += m.deviation > 0.05 ? 1 : 0;
        over01 += m.deviation > 0.1 ? 1 : 0;
        over05 += m.deviation > 0.5 ? 1 : 0;
    }
    std::printf(
        "== %s (%s holes): scale %s, %s; pieces %zu (LINE %d, ARC %d, CIRCLE %d, ELLIPSE %d; %d outside views)\n",
        qPrintable(QFileInfo(path).fileName()), qPrintable(style),
        qPrintable(velto::scaleLabel(report.layout.sheetLayout.scale)),
        qPrintable(report.layout.sheetLayout.sheetRects.sheet.paperName()), measured.size(), lines, arcs, circles,
        ellipses, outside);
    if (!report.meshViewIds.isEmpty())
        std::printf("  views drawn from a mesh: %s\n", qPrintable(report.meshViewIds.join(QStringLiteral(", "))));
    if (!measured.empty()) {
        const Measured& m = measured.front();
        std::printf(
            "  worst deviation %.3f mm (%s %s in %s at %.1f, %.1f); over 0.05 mm: %d, over 0.1: %d, over 0.5: %d\n",
            m.deviation, qPrintable(m.layer), qPrintable(m.kind), qPrintable(m.view), m.at.x(), m.at.y(), over005,
            over01, over05);
    }
    for (const DrawingViewPlacement& placement : report.layout.sheetLayout.views) {
        const auto it
            = std::find_if(measured.begin(), measured.end(), [&](const Measured& m) { return m.view == placement.id; });
        if (it != measured.end())
            std::printf("  %-8s worst %.3f mm (%s %s at %.1f, %.1f)\n", qPrintable(placement.id), it->deviation,
                qPrintable(it->layer), qPrintable(it->kind), it->at.x(), it->at.y());
    }
    for (int i = 1; i < worst && i < int(measured.size()); ++i) {
        const Measured& m = measured[std::size_t(i)];
        std::printf("    %.3f mm  %s %s in %s at %.1f, %.1f\n", m.deviation, qPrintable(m.layer), qPrintable(m.kind),
            qPrintable(m.view), m.at.x(), m.at.y());
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    velto::routeOcctMessagesToStandardError();
    // The commands' settings stay out of the user's own.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    QStringList args = app.arguments().mid(1);
    QStringList styles { QStringLiteral("default") };
    int worst = 1;
    QString keep;
    QStringList files;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--holes") && !args.isEmpty()) {
            const QString style = args.takeFirst();
            styles = style == QLatin1String("both")
                ? QStringList { QStringLiteral("default"), QStringLiteral("progressive") }
                : QStringList { style };
        } else if (arg == QLatin1String("--worst") && !args.isEmpty()) {
            worst = std::max(1, args.takeFirst().toInt());
        } else if (arg == QLatin1String("--keep") && !args.isEmpty()) {
            keep = QDir(args.takeFirst()).absolutePath();
            QDir().mkpath(keep);
        } else {
            files.append(arg);
        }
    }
    if (files.isEmpty()) {
        std::fprintf(
            stderr, "usage: line_work_deviation [--holes default|progressive|both] [--worst N] [--keep DIR] FILE...\n");
        return 2;
    }
    int status = 0;
    for (const QString& file : files) {
        for (const QString& style : styles)
            status |= measureFile(file, style, worst, keep);
    }
    return status;
}
