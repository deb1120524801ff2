// The overlay's painting primitives and drawers, painted through a fixed
// camera onto a device that records what was drawn. The camera looks down -Z
// at the origin from an 800 x 400 image with a view height of 200 model
// units: model (x, y, 0) lands on pixel (400 + 2x, 200 - 2y).
#include "presentation/OverlayPainting.h"
#include "presentation/AnnotationOverlay.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/QtOverlayRenderer.h"
#include "viewer/CameraViewportProjection.h"

#include "tests/presentation/PaintRecorder.h"
#include "tests/viewer/PlanCamera.h"

#include <QPainter>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using velto::DimensionKind;
using velto::DimensionRecord;
using velto::test::PaintRecorder;
namespace overlay = velto::overlay;

constexpr double kPi = 3.14159265358979323846;
const QColor kGold(255, 215, 0);
const QColor kCyan(0, 255, 255);

// Seen from above, 0.5 units a pixel, the origin at (400, 200).
std::shared_ptr<velto::CameraViewportProjection> topCamera()
{
    return velto::test::planCamera();
}

overlay::ProjectionFunction topProjection()
{
    return velto::makeProjection(topCamera());
}

TEST(OverlayPainting, TheCameraMapsAsTheFixtureSays)
{
    const QPointF p = topProjection()(gp_Pnt(10, 5, 0));
    EXPECT_NEAR(p.x(), 420.0, 1e-9);
    EXPECT_NEAR(p.y(), 190.0, 1e-9);
    EXPECT_EQ(velto::makeProjection(nullptr)(gp_Pnt(10, 5, 0)), QPointF(0, 0));
}

TEST(OverlayPainting, ArcsHaveAtLeastSixteenSegmentsAndFortyEightPerHalfTurn)
{
    const struct {
        double sweep;
        int segments;
    } cases[] = { { kPi / 4, 16 }, { kPi / 2, 24 }, { kPi, 48 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sweep);
        velto::AngleDimensionLayout layout;
        layout.vertex = gp_Pnt(0, 0, 0);
        layout.rayDirection1 = gp_Dir(1, 0, 0);
        layout.normal = gp_Dir(0, 0, 1);
        layout.radius = 50;
        layout.angle = c.sweep;
        layout.drawnArcTo = c.sweep;
        layout.arcStart = gp_Pnt(50, 0, 0);
        layout.extensionEnd1 = gp_Pnt(60, 0, 0);
        layout.extensionEnd2 = gp_Pnt(60 * std::cos(c.sweep), 60 * std::sin(c.sweep), 0);
        PaintRecorder recorder;
        QPainter painter(&recorder);
        overlay::drawAngleDimension(painter, layout, QString(), overlay::PainterStyle(), topProjection());
        painter.end();
        ASSERT_EQ(recorder.paths.size(), 1u);
        const QPainterPath& arc = recorder.paths[0].path;
        ASSERT_EQ(arc.elementCount(), c.segments + 1);
        // From the first ray counter-clockwise (upwards on screen) to the second.
        const QPointF end = arc.elementAt(arc.elementCount() - 1);
        EXPECT_NEAR(end.x(), 400 + 100 * std::cos(c.sweep), 1e-6);
        EXPECT_NEAR(end.y(), 200 - 100 * std::sin(c.sweep), 1e-6);
        EXPECT_TRUE(recorder.texts.empty()) << "an empty label draws no text";
    }
}

TEST(OverlayPainting, ArrowheadsAreOpenScreenSizedAndSkipTinyShafts)
{
    const struct {
        const char* name;
        QPointF base;
        double arrowLength;
        std::vector<QLineF> lines;
    } cases[] = {
        { "a shaft under half a pixel", QPointF(9.6, 0), 4, {} },
        { "length and half width", QPointF(0, 0), 4, { QLineF(10, 0, 6, 2), QLineF(10, 0, 6, -2) } },
        { "no length: as long as the shaft", QPointF(2, 0), 0, { QLineF(10, 0, 2, 2), QLineF(10, 0, 2, -2) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        overlay::PainterStyle style;
        style.arrowLength = c.arrowLength;
        PaintRecorder recorder;
        QPainter painter(&recorder);
        overlay::drawArrowhead(painter, c.base, QPointF(10, 0), 2.0, style);
        painter.end();
        ASSERT_EQ(recorder.lines.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_NEAR(recorder.lines[i].line.p1().x(), c.lines[i].p1().x(), 1e-9);
            EXPECT_NEAR(recorder.lines[i].line.p2().x(), c.lines[i].p2().x(), 1e-9);
            EXPECT_NEAR(recorder.lines[i].line.p2().y(), c.lines[i].p2().y(), 1e-9);
        }
    }
}

// The transform a single text was drawn under.
QTransform planarTextTransform(const gp_Dir& xDirection, const gp_Dir& normal, double worldUnitsPerPixel)
{
    velto::TextLabelPlacement placement;
    placement.position = gp_Pnt(10, 5, 0);
    placement.xDirection = xDirection;
    placement.normal = normal;
    placement.text = QStringLiteral("42");
    overlay::PainterStyle style;
    style.worldUnitsPerPixel = worldUnitsPerPixel;
    PaintRecorder recorder;
    QPainter painter(&recorder);
    overlay::drawTextLabel(painter, placement, style, topProjection());
    painter.end();
    EXPECT_EQ(recorder.texts.size(), 1u);
    return recorder.texts.empty() ? QTransform() : recorder.texts[0].transform;
}

TEST(OverlayPainting, TextInAPlaneSeenEdgeOnIsUnscaledAndNeverUpsideDown)
{
    const double r = std::sqrt(0.5);
    const struct {
        const char* name;
        gp_Dir x;
        gp_Dir normal;
        double unitsPerPixel;
        double degrees;
    } cases[] = {
        { "edge-on, reading right", gp_Dir(1, 0, 0), gp_Dir(0, 1, 0), 0.5, 0 },
        { "edge-on, reading left turns round", gp_Dir(-1, 0, 0), gp_Dir(0, 1, 0), 0.5, 0 },
        { "edge-on, rising", gp_Dir(r, r, 0), gp_Dir(r, -r, 0), 0.5, -45 },
        { "edge-on, rising backwards", gp_Dir(-r, -r, 0), gp_Dir(r, -r, 0), 0.5, -45 },
        { "edge-on, straight down the screen", gp_Dir(0, -1, 0), gp_Dir(1, 0, 0), 0.5, -90 },
        { "no scale, face-on plane", gp_Dir(-r, r, 0), gp_Dir(0, 0, 1), 0.0, 45 },
        // Tilted 85 degrees about X, the plane's text would be squashed to a
        // twelfth of its height ("4 . 7" for 49.7): it faces the viewer.
        { "nearly edge-on", gp_Dir(1, 0, 0), gp_Dir(0, -std::sin(85 * kPi / 180), std::cos(85 * kPi / 180)), 0.5, 0 },
        { "nearly edge-on, reading left turns round", gp_Dir(-1, 0, 0),
            gp_Dir(0, -std::sin(95 * kPi / 180), std::cos(95 * kPi / 180)), 0.5, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QTransform t = planarTextTransform(c.x, c.normal, c.unitsPerPixel);
        const double a = c.degrees * kPi / 180.0;
        EXPECT_NEAR(t.m11(), std::cos(a), 1e-9);
        EXPECT_NEAR(t.m12(), std::sin(a), 1e-9);
        EXPECT_NEAR(t.m21(), -std::sin(a), 1e-9);
        EXPECT_NEAR(t.m22(), std::cos(a), 1e-9);
        EXPECT_NEAR(t.dx(), 420, 1e-9);
        EXPECT_NEAR(t.dy(), 190, 1e-9);
    }
}

TEST(OverlayPainting, TextLiesInItsPlaneAndIsNeverMirrored)
{
    // 0.5 model units per pixel and a camera of 2 pixels per unit: one text
    // pixel is one screen pixel in a plane seen face-on, from either side.
    for (const gp_Dir& normal : { gp_Dir(0, 0, 1), gp_Dir(0, 0, -1) }) {
        SCOPED_TRACE(normal.Z());
        const QTransform t = planarTextTransform(gp_Dir(1, 0, 0), normal, 0.5);
        EXPECT_NEAR(t.m11(), 1, 1e-9);
        EXPECT_NEAR(t.m12(), 0, 1e-9);
        EXPECT_NEAR(t.m21(), 0, 1e-9);
        EXPECT_NEAR(t.m22(), 1, 1e-9) << "painter y down stays screen y down";
    }
    // Tilted 60 degrees about X: the text's height shrinks to cos 60 on screen.
    const QTransform tilted
        = planarTextTransform(gp_Dir(1, 0, 0), gp_Dir(0, -std::sin(kPi / 3), std::cos(kPi / 3)), 0.5);
    EXPECT_NEAR(tilted.m11(), 1, 1e-9);
    EXPECT_NEAR(tilted.m22(), 0.5, 1e-9);
    EXPECT_GT(tilted.determinant(), 0);
    // Tilted 75 degrees it is still read in its plane, foreshortened.
    const QTransform steep
        = planarTextTransform(gp_Dir(1, 0, 0), gp_Dir(0, -std::sin(75 * kPi / 180), std::cos(75 * kPi / 180)), 0.5);
    EXPECT_NEAR(steep.m11(), 1, 1e-9);
    EXPECT_NEAR(steep.m22(), std::cos(75 * kPi / 180), 1e-9);
}

// A value's box in a plane is drawn where the plane puts it and reads left
// to right, the right way up, from whichever side the plane is seen: turned
// about its middle, as the kernel turns a value it draws there. Mirrored
// about its baseline instead, a value seen from below stood on the far side
// of its baseline from where the kernel drew it, and one seen from behind
// stood on its head there.
TEST(OverlayPainting, ABoxSeenFromBehindIsTurnedAboutItsMiddleToReadInItsPlace)
{
    // Text pixels of 0.5 units, one screen pixel each; the box 40 wide, 15
    // above its baseline and 5 below, its origin at (10, 5, 0), pixel (420,
    // 190). A text pixel (x, y) lies in the plane at origin + 0.5 (x X - y Y).
    const QRectF box(-20, -15, 40, 20);
    overlay::PainterStyle style;
    style.worldUnitsPerPixel = 0.5;
    const struct {
        const char* name;
        gp_Dir x;
        gp_Dir normal;
        QRectF covers; // on screen, worked out from the plane's X and Y
    } cases[] = {
        { "from the front", gp_Dir(1, 0, 0), gp_Dir(0, 0, 1), QRectF(400, 175, 40, 20) },
        { "from the front, reading left and hanging down", gp_Dir(-1, 0, 0), gp_Dir(0, 0, 1),
            QRectF(400, 185, 40, 20) },
        { "from behind, hanging down (a view from below)", gp_Dir(1, 0, 0), gp_Dir(0, 0, -1),
            QRectF(400, 185, 40, 20) },
        { "from behind, reading left (a view from the back)", gp_Dir(-1, 0, 0), gp_Dir(0, 0, -1),
            QRectF(400, 175, 40, 20) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QTransform t = overlay::planeTransform(topProjection(), gp_Pnt(10, 5, 0), c.x, c.normal, style, box);
        const QRectF covered = t.mapRect(box);
        EXPECT_NEAR(covered.left(), c.covers.left(), 1e-9);
        EXPECT_NEAR(covered.top(), c.covers.top(), 1e-9);
        EXPECT_NEAR(covered.right(), c.covers.right(), 1e-9);
        EXPECT_NEAR(covered.bottom(), c.covers.bottom(), 1e-9);
        EXPECT_NEAR(t.m11(), 1, 1e-9) << "reads left to right";
        EXPECT_NEAR(t.m22(), 1, 1e-9) << "stands the right way up";
        EXPECT_NEAR(t.m12(), 0, 1e-9);
        EXPECT_NEAR(t.m21(), 0, 1e-9);
    }
}

DimensionRecord linearRecord(const QString& id)
{
    DimensionRecord record;
    record.id = id;
    record.type = DimensionKind::PointDistance;
    record.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(40, 0, 0) };
    record.modelValue = 40;
    record.placement.hasPlane = true;
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    record.placement.hasDirection = true;
    record.placement.direction = gp_Dir(1, 0, 0);
    record.placement.hasTextPosition = true;
    record.placement.textPosition = gp_Pnt(20, 10, 0);
    return record;
}

TEST(OverlayDrawers, TheDrawingScaleSizesTextsToPaper)
{
    // 3.5 mm of paper at 1:2 is 7 model units, 14 pixels on this camera: a
    // 32 pixel font is drawn at 14/32. Without a drawing scale the view scale
    // (0.5 units per pixel) keeps the font at its own pixel size.
    EXPECT_DOUBLE_EQ(velto::overlayDrawerScale(3.5, 32, 0.5, 0.5), 0.21875);
    const struct {
        double drawingScale;
        double textScale;
    } cases[] = { { 0.5, 14.0 / 32.0 }, { 0.0, 1.0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawingScale);
        DimensionRecord record = linearRecord("d");
        record.style.textHeightMm = 3.5;
        record.style.textHeightPixels = 32;
        PaintRecorder recorder;
        QPainter painter(&recorder);
        ASSERT_TRUE(velto::drawOverlayLinearDimension(painter, record, topCamera(), 0.5, c.drawingScale, false));
        painter.end();
        ASSERT_EQ(recorder.texts.size(), 1u);
        EXPECT_EQ(recorder.texts[0].text, "40");
        EXPECT_NEAR(recorder.texts[0].transform.m11(), c.textScale, 1e-9);
        EXPECT_NEAR(recorder.texts[0].transform.m22(), c.textScale, 1e-9);
        EXPECT_EQ(recorder.texts[0].color, kGold);
    }
}

TEST(OverlayDrawers, DrawableRecordsFollowTheirPlacementAndReferences)
{
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 10));
    const TopoDS_Edge line = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    const TopoDS_Edge line2 = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 10, 0));
    const auto edge = [](const TopoDS_Edge& e) {
        velto::GeometryReference ref;
        ref.type = velto::ReferenceKind::Edge;
        ref.shape = e;
        return ref;
    };
    const auto with = [](DimensionKind type, auto change) {
        DimensionRecord r;
        r.type = type;
        change(r);
        return r;
    };
    const auto plane = [](DimensionRecord& r) { r.placement.hasPlane = true; };
    const auto nothing = [](DimensionRecord&) {};
    const struct {
        const char* name;
        DimensionRecord record;
        bool drawable;
    } cases[] = {
        { "linear with a plane", with(DimensionKind::EdgeLength, plane), true },
        { "linear without a plane", with(DimensionKind::PointDistance, nothing), false },
        { "coordinate without a plane", with(DimensionKind::Coordinate, nothing), false },
        { "progressive coordinate",
            with(DimensionKind::Coordinate,
                [&](DimensionRecord& r) {
                    plane(r);
                    r.groupType = velto::DimensionGroupType::Progressive;
                }),
            true },
        { "progressive distance",
            with(DimensionKind::PointDistance,
                [&](DimensionRecord& r) {
                    plane(r);
                    r.groupType = velto::DimensionGroupType::Progressive;
                }),
            false },
        { "dangling linear",
            with(DimensionKind::EdgeLength,
                [&](DimensionRecord& r) {
                    plane(r);
                    r.state = velto::DimensionState::Dangling;
                }),
            false },
        { "radius on an edge",
            with(DimensionKind::Radius, [&](DimensionRecord& r) { r.references = { edge(circle) }; }), true },
        { "radius on two edges",
            with(DimensionKind::Diameter,
                [&](DimensionRecord& r) {
                    r.references = { edge(circle), edge(circle) };
                }),
            false },
        { "radius without a shape",
            with(DimensionKind::Radius, [&](DimensionRecord& r) { r.references = { velto::GeometryReference() }; }),
            false },
        { "angle of two edges in a plane",
            with(DimensionKind::Angle,
                [&](DimensionRecord& r) {
                    plane(r);
                    r.references = { edge(line), edge(line2) };
                }),
            true },
        { "angle without a plane",
            with(DimensionKind::Angle,
                [&](DimensionRecord& r) {
                    r.references = { edge(line), edge(line2) };
                }),
            false },
        { "leader",
            with(DimensionKind::Leader,
                [&](DimensionRecord& r) {
                    r.measurementPoints = { gp_Pnt() };
                    r.placement.hasTextPosition = true;
                }),
            true },
        { "leader without text position",
            with(DimensionKind::Leader, [&](DimensionRecord& r) { r.measurementPoints = { gp_Pnt() }; }), false },
        { "face area", with(DimensionKind::FaceArea, nothing), true },
        { "unknown type", with(static_cast<DimensionKind>(20), nothing), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(velto::isOverlayDrawable(c.record), c.drawable) << c.name;
}

TEST(OverlayDrawers, RecordsThatCannotBeLaidOutAreSkippedAndTheRestDrawn)
{
    const auto radial = [](const TopoDS_Edge& e) {
        DimensionRecord r;
        r.id = "r";
        r.type = DimensionKind::Radius;
        velto::GeometryReference ref;
        ref.type = velto::ReferenceKind::Edge;
        ref.shape = e;
        r.references = { ref };
        r.modelValue = 10;
        return r;
    };
    const gp_Ax2 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    {
        PaintRecorder recorder;
        QPainter painter(&recorder);
        EXPECT_FALSE(velto::drawOverlayRadialDimension(
            painter, radial(BRepBuilderAPI_MakeEdge(gp_Elips(axis, 20, 10))), topCamera(), 0.5, 0, false));
        EXPECT_FALSE(velto::drawOverlayRadialDimension(
            painter, radial(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0))), topCamera(), 0.5, 0, false));
        painter.end();
        EXPECT_TRUE(recorder.empty());
    }
    {
        PaintRecorder recorder;
        QPainter painter(&recorder);
        EXPECT_TRUE(velto::drawOverlayRadialDimension(
            painter, radial(BRepBuilderAPI_MakeEdge(gp_Circ(axis, 10))), topCamera(), 0.5, 0, true));
        painter.end();
        ASSERT_EQ(recorder.texts.size(), 1u);
        EXPECT_EQ(recorder.texts[0].text, "R10");
        EXPECT_EQ(recorder.texts[0].color, kCyan) << "selected";
    }

    // Collinear legs without a text position: the angle is left out, the
    // linear record after it still drawn.
    DimensionRecord angle;
    angle.id = "a";
    angle.type = DimensionKind::Angle;
    velto::GeometryReference first;
    first.type = velto::ReferenceKind::Edge;
    first.shape = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    velto::GeometryReference second = first;
    second.shape = BRepBuilderAPI_MakeEdge(gp_Pnt(10, 0, 0), gp_Pnt(20, 0, 0));
    angle.references = { first, second };
    angle.placement.hasPlane = true;
    // A reference that is not the edge the record says: the kernel's own
    // exception, not a std::exception, must not end the paint either.
    DimensionRecord notAnEdge = angle;
    notAnEdge.id = "v";
    notAnEdge.references[1].shape = BRepBuilderAPI_MakeVertex(gp_Pnt(5, 5, 0)).Vertex();
    notAnEdge.placement.hasTextPosition = true;
    PaintRecorder recorder;
    QPainter painter(&recorder);
    velto::drawOverlayDimensions(painter, topCamera(), { angle, notAnEdge, linearRecord("d") }, {}, 0.5, 0, true, {});
    painter.end();
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0].text, "40");
}

DimensionRecord tick(const QString& id, double x, int order, bool visible, const gp_Dir& normal = gp_Dir(0, 0, 1))
{
    DimensionRecord r;
    r.id = id;
    r.type = DimensionKind::Coordinate;
    r.groupId = "g";
    r.groupType = velto::DimensionGroupType::Progressive;
    r.groupOrder = order;
    r.visible = visible;
    r.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(x, 20, 0) };
    r.modelValue = x;
    r.placement.hasPlane = true;
    r.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), normal);
    r.placement.hasDirection = true;
    r.placement.direction = gp_Dir(1, 0, 0);
    r.placement.hasTextPosition = true;
    r.placement.textPosition = gp_Pnt(0, -20, 0);
    return r;
}

TEST(OverlayDrawers, ProgressiveGroupsOpenOnlyWithAMemberToShow)
{
    const struct {
        const char* name;
        bool first;
        bool second;
        std::vector<QString> selected;
        std::vector<QString> texts;
        QColor color;
    } cases[] = {
        { "every member hidden", false, false, {}, {}, QColor() },
        { "a hidden member keeps its tick without text", false, true, {}, { "60" }, kGold },
        { "selected by its first record in list order", true, true, { "b" }, { "30", "60" }, kCyan },
        { "a selected later record does not colour the group", true, true, { "a" }, { "30", "60" }, kGold },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // List order b, a; group order a (30), b (60).
        const std::vector<DimensionRecord> records = { tick("b", 60, 1, c.second), tick("a", 30, 0, c.first) };
        PaintRecorder recorder;
        QPainter painter(&recorder);
        velto::drawOverlayDimensions(painter, topCamera(), records, {}, 0.5, 0, true, c.selected);
        painter.end();
        if (c.texts.empty()) {
            EXPECT_TRUE(recorder.empty());
            continue;
        }
        EXPECT_EQ(recorder.ellipses, 1) << "the origin circle";
        EXPECT_EQ(recorder.polylines.size(), 2u) << "one extension per tick, shown or not";
        std::vector<QString> texts;
        for (const auto& t : recorder.texts) {
            texts.push_back(t.text);
            EXPECT_EQ(t.color, c.color);
        }
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(OverlayDrawers, ProgressiveTextsReadUpwardsFromEitherSideOfTheirPlane)
{
    // The ticks run up the screen from the baseline below the features; their
    // texts stand along them, reading bottom to top, whichever way the
    // group's plane faces the camera.
    for (const gp_Dir& normal : { gp_Dir(0, 0, 1), gp_Dir(0, 0, -1) }) {
        SCOPED_TRACE(normal.Z());
        PaintRecorder recorder;
        QPainter painter(&recorder);
        velto::drawOverlayDimensions(painter, topCamera(),
            { tick("a", 30, 0, true, normal), tick("b", 60, 1, true, normal) }, {}, 0.5, 0, true, {});
        painter.end();
        ASSERT_EQ(recorder.texts.size(), 2u);
        for (const auto& t : recorder.texts) {
            EXPECT_NEAR(t.transform.m11(), 0, 1e-9) << t.text.toStdString();
            EXPECT_NEAR(t.transform.m12(), -1, 1e-9) << "reading upwards: " << t.text.toStdString();
            EXPECT_GT(t.transform.determinant(), 0);
        }
    }
}

velto::SurfaceRoughnessRecord roughness(const QString& id, double ra, const gp_Pnt& at)
{
    velto::GeometryReference face;
    face.id = "part/F1";
    face.type = velto::ReferenceKind::Face;
    velto::SurfaceRoughnessRecord r(face, at);
    r.id = id;
    r.raValue = ra;
    r.placement.hasTextPosition = true;
    r.placement.textPosition = at.Translated(gp_Vec(10, 10, 0));
    return r;
}

TEST(QtOverlayRendererPaint, TheDimensionSwitchLeavesRoughnessAndPreviewsAreCyan)
{
    auto overlay = std::make_shared<velto::AnnotationOverlay>(nullptr);
    overlay->resize(800, 400);
    velto::QtOverlayRenderer renderer(topCamera(), overlay);
    renderer.addDimension(linearRecord("d"));
    DimensionRecord preview = linearRecord("p");
    preview.modelValue = 12;
    renderer.setPreview(preview);
    QString error;
    ASSERT_TRUE(renderer.addRoughness(roughness("r1", 1.6, gp_Pnt(-50, 0, 0)), 1, error)) << error.toStdString();
    ASSERT_TRUE(renderer.setRoughnessPreview(roughness("", 3.2, gp_Pnt(50, 0, 0)), 1, error)) << error.toStdString();
    renderer.setDimensionsVisible(false);

    const auto painted = [&overlay] {
        PaintRecorder recorder(800, 400);
        overlay->render(&recorder);
        std::map<QString, QColor> texts;
        for (const auto& t : recorder.texts)
            texts[t.text] = t.color;
        return texts;
    };
    std::map<QString, QColor> texts = painted();
    ASSERT_EQ(texts.size(), 2u);
    ASSERT_TRUE(texts.count("Ra 1.6"));
    EXPECT_NE(texts["Ra 1.6"], kCyan);
    EXPECT_EQ(texts["Ra 3.2"], kCyan);

    renderer.setDimensionsVisible(true);
    texts = painted();
    EXPECT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts["40"], kGold);
    EXPECT_EQ(texts["12"], kGold) << "a measure preview in the dimension colour";

    renderer.setSelectedRoughness({ "r1" }, true);
    renderer.setSelectedDimensions({ "d" }, true);
    texts = painted();
    EXPECT_EQ(texts["Ra 1.6"], kCyan);
    EXPECT_EQ(texts["40"], kCyan);
}

// The value under the pointer is painted in the selection colour, as the
// context lights a presentation under the pointer; the one beside it, the
// selection and the stored records are left as they are, and nothing stays
// lit once the pointer has left, or once the hovered record is gone.
TEST(QtOverlayRendererPaint, TheHoveredValueAloneIsCyanUntilThePointerLeavesIt)
{
    auto overlay = std::make_shared<velto::AnnotationOverlay>(nullptr);
    overlay->resize(800, 400);
    velto::QtOverlayRenderer renderer(topCamera(), overlay);
    DimensionRecord under = linearRecord("under");
    DimensionRecord beside = linearRecord("beside");
    beside.measurementPoints = { gp_Pnt(0, 60, 0), gp_Pnt(25, 60, 0) };
    beside.modelValue = 25;
    beside.placement.plane = gp_Pln(gp_Pnt(0, 60, 0), gp_Dir(0, 0, 1));
    beside.placement.textPosition = gp_Pnt(12.5, 70, 0);
    renderer.setDimensions({ under, beside });
    const auto colours = [&overlay] {
        PaintRecorder recorder(800, 400);
        overlay->render(&recorder);
        std::map<QString, QColor> texts;
        for (const auto& t : recorder.texts)
            texts[t.text] = t.color;
        return texts;
    };
    ASSERT_EQ(colours(), (std::map<QString, QColor> { { "40", kGold }, { "25", kGold } }));

    renderer.setHoveredDimension("under");
    EXPECT_EQ(colours(), (std::map<QString, QColor> { { "40", kCyan }, { "25", kGold } }));
    EXPECT_TRUE(renderer.selectedDimensionIds().empty()) << "a hover selects nothing";
    // Selected and hovered at once, then the pointer moves on to the other.
    renderer.setSelectedDimensions({ "under" }, true);
    renderer.setHoveredDimension("beside");
    EXPECT_EQ(colours(), (std::map<QString, QColor> { { "40", kCyan }, { "25", kCyan } }));
    renderer.setSelectedDimensions({}, true);
    renderer.setHoveredDimension(QString());
    EXPECT_EQ(colours(), (std::map<QString, QColor> { { "40", kGold }, { "25", kGold } }));

    // A hovered record that goes takes its highlight with it: a record of
    // that id added later is not lit.
    for (const bool removedAlone : { true, false }) {
        SCOPED_TRACE(removedAlone ? "removed" : "refreshed without it");
        renderer.setHoveredDimension("under");
        if (removedAlone)
            EXPECT_TRUE(renderer.removeDimension("under"));
        else
            renderer.setDimensions({ beside });
        EXPECT_TRUE(renderer.hoveredDimension().isEmpty());
        renderer.setDimensions({ under, beside });
        EXPECT_EQ(colours(), (std::map<QString, QColor> { { "40", kGold }, { "25", kGold } }));
    }
}

} // namespace

// A roughness label painted by the overlay over a face tinted in its own
// colour (the overlay paints the label in the face's colour): a dark box
// stands behind the text, so that the text reads against the tint. Before,
// the text went straight onto the tint, green on green.
TEST(OverlayPainting, ARoughnessLabelStandsOnADarkBoxOverItsTint)
{
    const QColor tint(0x4C, 0xBF, 0x7A);
    QImage image(800, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(tint);
    velto::RoughnessSymbolLayout layout;
    layout.anchorPoint = gp_Pnt(0, 0, 0);
    layout.leaderStart = layout.anchorPoint;
    layout.symbolPoint = layout.anchorPoint;
    overlay::PainterStyle style;
    style.textHeight = 32.0;
    {
        QPainter painter(&image);
        overlay::drawRoughnessSymbol(painter, layout, QStringLiteral("Ra 3.2"), tint, style, topProjection());
    }
    // The text stands centred on (400, 200) with its baseline there: the
    // box around it, and the text in the tint's colour inside the box.
    int dark = 0;
    QRect box;
    for (int y = 150; y <= 230; ++y)
        for (int x = 300; x <= 500; ++x) {
            if (qGray(image.pixel(x, y)) >= 50)
                continue;
            ++dark;
            box |= QRect(x, y, 1, 1);
        }
    EXPECT_GE(dark, 2000) << "no dark box behind the label";
    EXPECT_TRUE(box.contains(QPoint(400, 195))) << "the box is not behind the text";
    int text = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            text += image.pixelColor(x, y) == tint ? 1 : 0;
    EXPECT_GE(text, 100) << "no text on the box";
}
