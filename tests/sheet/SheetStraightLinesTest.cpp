// A straight stretch of a drawing is one LINE: prisms built here, drawn
// through the real road (hidden-line removal, the sheet at 1:1, the DXF
// export) and read back by ezdxf.
#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/PartIndex.h"
#include "drawing/DrawingGeneration.h"
#include "drawing/DrawingOptions.h"
#include "sheet/export/SheetDxfExport.h"

#include "tests/support/DxfSummary.h"
#include "tests/support/TestEnvironment.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Vec.hxx>

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace velto {
namespace {

// A profile in the plane y = 0 (x across, z up) pushed `depth` along y: the
// front view sees the profile as it is.
TopoDS_Shape prism(const TopoDS_Wire& profile, double y, double depth)
{
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(profile, true).Face();
    TopoDS_Shape shape = BRepPrimAPI_MakePrism(face, gp_Vec(0, depth, 0)).Shape();
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(0, y, 0));
    return shape.Moved(TopLoc_Location(shift));
}

// A polygon in the plane y = 0 through (x, z) points, closed.
TopoDS_Wire polygon(const std::vector<std::pair<double, double>>& points)
{
    BRepBuilderAPI_MakePolygon wire;
    for (const auto& [x, z] : points)
        wire.Add(gp_Pnt(x, 0, z));
    wire.Close();
    return wire.Wire();
}

// 20 wide and 10 high, its top side in two edges that meet at x = 10.
TopoDS_Shape blockWithASplitTop()
{
    return prism(polygon({ { 0, 0 }, { 20, 0 }, { 20, 10 }, { 10, 10 }, { 0, 10 } }), 0, 10);
}

// The block with a pocket 10 wide and 4 high cut 5 deep into its back, the
// pocket's top side in two edges too: its outline lies behind the front.
TopoDS_Shape blockWithAHiddenPocket()
{
    const TopoDS_Shape pocket = prism(polygon({ { 5, 3 }, { 15, 3 }, { 15, 7 }, { 10, 7 }, { 5, 7 } }), 5, 6);
    return BRepAlgoAPI_Cut(blockWithASplitTop(), pocket).Shape();
}

// The block with a top side that bows 0.002 mm (a spline from (20, 10) to
// (0, 10) whose parameter, from 0 to 30, slows down towards its end, as
// exporters write such curves): straight on any paper, though not a line.
TopoDS_Shape blockWithASplineTop()
{
    TColgp_Array1OfPnt poles(1, 6);
    const double xs[] = { 20, 8, 3, 1, 0.25, 0 };
    for (int i = 0; i < 6; ++i)
        poles(i + 1) = gp_Pnt(xs[i], 0, i == 1 ? 10.003 : 10);
    TColStd_Array1OfReal knots(1, 4);
    TColStd_Array1OfInteger multiplicities(1, 4);
    const double at[] = { 0, 10, 20, 30 };
    for (int i = 0; i < 4; ++i) {
        knots(i + 1) = at[i];
        multiplicities(i + 1) = i == 0 || i == 3 ? 4 : 1;
    }
    const Handle(Geom_BSplineCurve) top = new Geom_BSplineCurve(poles, knots, multiplicities, 3);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 10), gp_Pnt(0, 0, 0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(20, 0, 0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(20, 0, 0), gp_Pnt(20, 0, 10)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(top).Edge());
    return prism(wire.Wire(), 0, 10);
}

// The LINEs of a layer: how many, and how many shorter than 0.1 mm.
struct Lines {
    int count = 0;
    int shorter = 0;
};

Lines linesOf(const test::DxfSummary& dxf, const QString& layer)
{
    Lines lines;
    for (const QJsonValue& value : dxf.entitiesOf("LINE", layer)) {
        const QJsonArray a = value.toObject().value("start").toArray();
        const QJsonArray b = value.toObject().value("end").toArray();
        lines.count += 1;
        if (std::hypot(b.at(0).toDouble() - a.at(0).toDouble(), b.at(1).toDouble() - a.at(1).toDouble()) < 0.1)
            lines.shorter += 1;
    }
    return lines;
}

// Seen from the front, each block is a rectangle of four sides, one LINE
// each however many edges or pieces of an edge draw a side; the pocket is a
// hidden rectangle of four. Its sides along y are seen end-on, and its back
// and floor lie on its front rim's lines.
TEST(SheetStraightLines, AStraightStretchIsOneLine)
{
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        int visible;
        int hidden;
    };
    const Case cases[] = {
        { "a side of two edges", blockWithASplitTop(), 4, 0 },
        { "a hidden side of two edges", blockWithAHiddenPocket(), 4, 4 },
        { "a spline straight on paper", blockWithASplineTop(), 4, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelIndex model;
        model.addPart("p", "block", c.shape);
        DrawingOptions options;
        options.viewIds = { "front" };
        options.standard.scales = { { 1, 1 } };
        const DrawingReport report = generateDrawing(model, {}, options, ProjectionSettings(), DimensionStyle());
        ASSERT_TRUE(report.success) << report.error.toStdString();
        const QString path = test::tempPath(QStringLiteral("straight.dxf"));
        ASSERT_TRUE(exportDrawingDxf(report, path, nullptr));
        const test::DxfSummary dxf = test::readDxfWithEzdxf(path);
        ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
        const Lines visible = linesOf(dxf, "Visible");
        const Lines hidden = linesOf(dxf, "Hidden");
        EXPECT_EQ(visible.count, c.visible);
        EXPECT_EQ(hidden.count, c.hidden);
        EXPECT_EQ(visible.shorter + hidden.shorter, 0);
        EXPECT_EQ(dxf.countsByLayer().value("Visible/ARC") + dxf.countsByLayer().value("Visible/ELLIPSE"), 0);
    }
}

} // namespace
} // namespace velto
