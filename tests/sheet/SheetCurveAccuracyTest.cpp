// Curves on the sheet as exact as paper shows: four shapes built here,
// drawn through the real road (hidden-line removal, the sheet fit at a
// chosen scale, the DXF and PDF exports) at 1:5, 1:1 and 5:1, and every
// piece of line work the DXF holds, as ezdxf reads it, held against the
// shape's exact curves mapped onto the sheet. A piece may stray 0.05 mm on
// paper; every Bezier curve of the PDF, read by pdf_paths.py, 0.03 mm at
// its middle.
#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/PartIndex.h"
#include "drawing/DrawingGeneration.h"
#include "drawing/DrawingOptions.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/sheet/ViewPlacementMapping.h"
#include "sheet/export/SheetDxfExport.h"
#include "sheet/export/SheetPdfExport.h"

#include "tests/support/DxfSummary.h"
#include "tests/support/FreeformFixtures.h"
#include "tests/support/NearestOnCurve.h"
#include "tests/support/PdfPaths.h"
#include "tests/support/TestEnvironment.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BSplCLib.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace velto {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kPaperTolerance = 0.05;
// The sheet draws a circle within 0.03 mm on paper.
constexpr double kCurveMiddleTolerance = 0.03;

// Half a circle of radius r about the z axis at height z, from angle
// `from`, stored as a spline whose parameter runs from 0 to 1.
Handle(Geom_BSplineCurve) splineHalf(double r, double z, double from)
{
    const Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), r);
    Handle(Geom_BSplineCurve) half = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(circle, from, from + kPi));
    TColStd_Array1OfReal knots(1, half->NbKnots());
    half->Knots(knots);
    BSplCLib::Reparametrize(0.0, 1.0, knots);
    half->SetKnots(knots);
    return half;
}

TopoDS_Wire splineCircle(double r, double z)
{
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(splineHalf(r, z, 0.0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(splineHalf(r, z, kPi)).Edge());
    return wire.Wire();
}

// A model curve from lo to hi.
struct ModelCurve {
    std::function<gp_Pnt(double)> at;
    double lo = 0.0;
    double hi = 1.0;
};

ModelCurve segment(const gp_Pnt& a, const gp_Pnt& b)
{
    return { [a, b](double t) { return gp_Pnt(a.XYZ() + t * (b.XYZ() - a.XYZ())); }, 0.0, 1.0 };
}

ModelCurve circle(const gp_Ax2& frame, double r)
{
    return { [frame, r](double t) {
                return gp_Pnt(frame.Location().XYZ() + r * std::cos(t) * frame.XDirection().XYZ()
                    + r * std::sin(t) * frame.YDirection().XYZ());
            },
        0.0, 2 * kPi };
}

struct Shape {
    std::string what;
    TopoDS_Shape shape;
    // Every curve the view along z may draw, from the geometry the shape
    // was built of.
    std::vector<ModelCurve> curves;
    // Face-on circles: drawn as circles and arcs only (their turns summed),
    // no lines.
    double circleTurns = 0.0;
    // Circles at a slant: ellipses, with only the cylinder's outlines as
    // lines.
    bool ellipses = false;
};

std::vector<Shape> shapes()
{
    std::vector<Shape> all;
    {
        Shape s { "a circle seen face-on", BRepPrimAPI_MakeCylinder(20, 10).Shape(), {}, 1.0, false };
        s.curves = { circle(gp_Ax2(gp_Pnt(0, 0, 10), gp_Dir(0, 0, 1)), 20) };
        all.push_back(s);
    }
    {
        // A cone's rims of radius 20 (z = 0) and 12 (z = 10), each two
        // spline halves with parameters 0 to 1; from the top both are seen
        // whole. Its side is no cylinder, so the rims stay splines all the
        // way to the hidden-line removal.
        BRepOffsetAPI_ThruSections loft(true, true);
        loft.AddWire(splineCircle(20, 0));
        loft.AddWire(splineCircle(12, 10));
        Shape s { "circles of two spline halves, parameters 0 to 1", loft.Shape(), {}, 2.0, false };
        s.curves = { circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 20),
            circle(gp_Ax2(gp_Pnt(0, 0, 10), gp_Dir(0, 0, 1)), 12) };
        all.push_back(s);
    }
    {
        // A cylinder of radius 20 and length 10 whose axis leans 45 degrees
        // from z toward y: from the top its rims are ellipses 20 across and
        // 20 cos 45 along the axis, its outlines the lines x = -20 and x =
        // 20 between the rims' centres.
        const gp_Dir axis(0, 1, 1);
        const gp_Ax2 bottom(gp_Pnt(0, 0, 0), axis, gp_Dir(1, 0, 0));
        const gp_Pnt top(gp_Pnt(0, 0, 0).XYZ() + 10.0 * axis.XYZ());
        Shape s { "circles at 45 degrees to the view", BRepPrimAPI_MakeCylinder(bottom, 20, 10).Shape(), {}, 0.0,
            true };
        s.curves = { circle(bottom, 20), circle(gp_Ax2(top, axis, gp_Dir(1, 0, 0)), 20),
            segment(gp_Pnt(-20, 0, 0), gp_Pnt(-20, top.Y(), top.Z())),
            segment(gp_Pnt(20, 0, 0), gp_Pnt(20, top.Y(), top.Z())) };
        all.push_back(s);
    }
    {
        // The wave y = 15 sin(x / 8) for x from 0 to 60 at z = 0, closed by
        // three lines down to y = -30, drawn up 10.
        const Handle(Geom_BSplineCurve) w = test::sineWave(15.0, 2.0, 30, 0.0);
        const gp_Pnt start = w->Value(0.0);
        const gp_Pnt end = w->Value(1.0);
        const gp_Pnt endDown(60, -30, 0);
        const gp_Pnt startDown(0, -30, 0);
        BRepBuilderAPI_MakeWire outline;
        outline.Add(BRepBuilderAPI_MakeEdge(w).Edge());
        outline.Add(BRepBuilderAPI_MakeEdge(end, endDown).Edge());
        outline.Add(BRepBuilderAPI_MakeEdge(endDown, startDown).Edge());
        outline.Add(BRepBuilderAPI_MakeEdge(startDown, start).Edge());
        const TopoDS_Face face = BRepBuilderAPI_MakeFace(outline.Wire(), true).Face();
        Shape s { "a free-form spline", BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 10)).Shape(), {}, 0.0, false };
        s.curves = { { [w](double t) { return w->Value(t); }, 0.0, 1.0 }, segment(end, endDown),
            segment(endDown, startDown), segment(startDown, start) };
        all.push_back(s);
    }
    return all;
}

// A curve on the sheet (mm, y downwards).
struct SheetCurve {
    std::function<QPointF(double)> at;
    double lo = 0.0;
    double hi = 1.0;
    int samples = 100;
    std::vector<QPointF> points; // at lo + (hi - lo) i / samples

    void sample()
    {
        points.clear();
        for (int i = 0; i <= samples; ++i)
            points.push_back(at(lo + (hi - lo) * i / samples));
    }
};

// How far p lies from the curve: the nearest of its samples, then narrowed
// down between that sample's neighbours (on a closed curve, a nearest
// sample at either end is narrowed down at both, where the curve meets
// itself).
double distanceTo(const SheetCurve& curve, const QPointF& p)
{
    auto d = [&](double t) {
        const QPointF q = curve.at(t);
        return std::hypot(q.x() - p.x(), q.y() - p.y());
    };
    const double step = (curve.hi - curve.lo) / curve.samples;
    int best = 0;
    double nearest = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= curve.samples; ++i) {
        const QPointF& q = curve.points[std::size_t(i)];
        const double squared = (q.x() - p.x()) * (q.x() - p.x()) + (q.y() - p.y()) * (q.y() - p.y());
        if (squared < nearest) {
            nearest = squared;
            best = i;
        }
    }
    auto narrowed = [&](int around) {
        return test::narrowNearest(
            d, curve.lo + step * std::max(around - 1, 0), curve.lo + step * std::min(around + 1, curve.samples), 60)
            .second;
    };
    const QPointF start = curve.points.front();
    const QPointF end = curve.points.back();
    const bool closed = std::hypot(end.x() - start.x(), end.y() - start.y()) < 1e-9;
    if (closed && (best == 0 || best == curve.samples))
        return std::min(narrowed(0), narrowed(curve.samples));
    return narrowed(best);
}

QPointF pointOf(const QJsonValue& value)
{
    const QJsonArray xyz = value.toArray();
    return QPointF(xyz.at(0).toDouble(), xyz.at(1).toDouble());
}

TEST(SheetCurveAccuracy, EveryPieceOfEveryCurveLiesWithinFiveHundredthsOfAMillimetreOnPaper)
{
    const std::vector<DrawingScale> scales { { 1, 5 }, { 1, 1 }, { 5, 1 } };
    const std::vector<Shape> all = shapes();
    // The shapes are built seen along z and turned a quarter about x, so
    // that the front view (u = x, v = -z), which every sheet has, sees them
    // so: z goes to -y.
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), kPi / 2);
    for (std::size_t index = 0; index < all.size(); ++index) {
        const Shape& shape = all[index];
        ModelIndex model;
        model.addPart("p", "part", BRepBuilderAPI_Transform(shape.shape, turn, true).Shape());
        const PartIndex& part = model.parts.front();
        // The views generateDrawing makes of the model's box.
        const DrawingViewSet views(part.boundsMin(), part.boundsMax());
        const DrawingView& front = *views.findView("front");
        for (const DrawingScale& scale : scales) {
            SCOPED_TRACE(shape.what + " at " + scaleLabel(scale).toStdString());
            DrawingOptions options;
            options.viewIds = { "front" };
            options.standard.scales = { scale };
            const DrawingReport report = generateDrawing(model, {}, options, ProjectionSettings(), DimensionStyle());
            ASSERT_TRUE(report.success) << report.error.toStdString();
            ASSERT_EQ(scaleLabel(report.layout.sheetLayout.scale), scaleLabel(scale));
            const DrawingViewPlacement* placement = report.layout.sheetLayout.findPlacement("front");
            ASSERT_NE(placement, nullptr);
            const double paperHeight = report.layout.sheetLayout.sheetRects.sheet.size.height();

            // The exact curves on the sheet: u = (P - O) . X, v = -(P - O) . Y
            // placed as the view is.
            std::vector<SheetCurve> exact;
            for (const ModelCurve& curve : shape.curves) {
                SheetCurve onSheet;
                onSheet.at = [&front, placement, curve, turn](double t) {
                    const gp_Vec r(front.frame.Location(), curve.at(t).Transformed(turn));
                    QPointF sheet;
                    mapViewPointToSheet(
                        QPointF(r.Dot(gp_Vec(front.frame.XDirection())), -r.Dot(gp_Vec(front.frame.YDirection()))),
                        *placement, sheet);
                    return sheet;
                };
                onSheet.lo = curve.lo;
                onSheet.hi = curve.hi;
                // A sample every millimetre of paper or so.
                onSheet.samples = std::max(100, int(200.0 * scale.factor()));
                onSheet.sample();
                exact.push_back(onSheet);
            }

            const QString stem = test::tempPath(QStringLiteral("curves-%1").arg(index));
            ASSERT_TRUE(exportDrawingDxf(report, stem + ".dxf", nullptr));
            const test::DxfSummary dxf = test::readDxfWithEzdxf(stem + ".dxf", true);
            ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
            EXPECT_EQ(dxf.json.value("auditErrors").toArray(), QJsonArray());

            double worst = 0.0;
            std::string worstWhere;
            int lines = 0;
            int ellipses = 0;
            double circleTurns = 0.0;
            for (const QJsonValue& value : dxf.entities()) {
                const QJsonObject entity = value.toObject();
                const QString layer = entity.value("layer").toString();
                if (layer != "Visible" && layer != "Hidden")
                    continue;
                const QString type = entity.value("type").toString();
                QList<QPointF> points;
                if (type == "LINE") {
                    const QPointF a = pointOf(entity.value("start"));
                    const QPointF b = pointOf(entity.value("end"));
                    // A chord strays most at its middle.
                    for (int i = 0; i <= 8; ++i)
                        points.append(a + (b - a) * (i / 8.0));
                } else {
                    for (const QJsonValue& p : entity.value("points").toArray())
                        points.append(pointOf(p));
                }
                ASSERT_FALSE(points.isEmpty()) << type.toStdString();
                const QRectF view = placement->sheetBoundsMm.normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
                if (!std::all_of(points.begin(), points.end(),
                        [&](const QPointF& p) { return view.contains(QPointF(p.x(), paperHeight - p.y())); }))
                    continue;
                lines += type == "LINE" ? 1 : 0;
                ellipses += type == "ELLIPSE" ? 1 : 0;
                if (type == "CIRCLE")
                    circleTurns += 1.0;
                if (type == "ARC") {
                    const double degrees
                        = entity.value("endAngle").toDouble() - entity.value("startAngle").toDouble() + 720.0;
                    circleTurns += std::fmod(degrees, 360.0) / 360.0;
                }
                for (const QPointF& dxfPoint : points) {
                    const QPointF p(dxfPoint.x(), paperHeight - dxfPoint.y());
                    double nearest = std::numeric_limits<double>::infinity();
                    for (const SheetCurve& curve : exact)
                        nearest = std::min(nearest, distanceTo(curve, p));
                    if (nearest > worst) {
                        worst = nearest;
                        worstWhere = layer.toStdString() + " " + type.toStdString();
                    }
                }
            }
            EXPECT_LE(worst, kPaperTolerance) << worstWhere;
            if (shape.circleTurns > 0.0) {
                EXPECT_EQ(lines, 0) << "a face-on circle is no polygon";
                EXPECT_EQ(ellipses, 0);
                EXPECT_NEAR(circleTurns, shape.circleTurns, 1e-6);
            } else if (shape.ellipses) {
                EXPECT_EQ(lines, 2) << "the outlines alone";
                EXPECT_GE(ellipses, 2);
            } else {
                EXPECT_EQ(ellipses, 0);
                EXPECT_EQ(circleTurns, 0.0);
            }

            // The page draws what the DXF does: the circles as curves, the
            // free-form's pieces as lines.
            ASSERT_TRUE(exportDrawingPdf(report, stem + ".pdf", nullptr));
            const test::PdfPaths paths = test::readPdfPaths(stem + ".pdf");
            ASSERT_TRUE(paths.error.isEmpty()) << paths.error.toStdString();
            if (shape.circleTurns > 0.0 || shape.ellipses)
                EXPECT_GE(paths.curves, 8) << "an eighth of a turn per curve";
            else
                EXPECT_EQ(paths.curves, 0);
            // Each curve of the PDF runs through the shape's curve at its
            // middle, where a Bezier piece strays most from a circle.
            ASSERT_EQ(paths.cubics.size(), paths.curves);
            double worstMiddle = 0.0;
            for (const std::array<QPointF, 4>& p : paths.cubics) {
                const QPointF middle = paths.toSheetMm((p[0] + 3.0 * p[1] + 3.0 * p[2] + p[3]) / 8.0);
                double nearest = std::numeric_limits<double>::infinity();
                for (const SheetCurve& curve : exact)
                    nearest = std::min(nearest, distanceTo(curve, middle));
                worstMiddle = std::max(worstMiddle, nearest);
            }
            EXPECT_LE(worstMiddle, kCurveMiddleTolerance) << "mm on paper, at a PDF curve's middle";
        }
    }
}

} // namespace
} // namespace velto
