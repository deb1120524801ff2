// Hover and click in the 3D view take what the user sees under the cursor:
// an edge or a vertex that a face hides is neither highlighted nor picked,
// whatever the measure mode picks, while the edges the user sees are.
#include "viewer/OcctViewerWidget.h"

#include "core/StepReader.h"
#include "core/SubShapeId.h"

#include "tests/support/NamedStepFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>

#include <AIS_InteractiveContext.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <StdSelect_BRepOwner.hxx>
#include <V3d_View.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Mode = OcctViewerWidget::MeasureMode;
using velto::test::settle;

// A plate 100 x 60 x 4 with a groove 10 wide and 3.5 deep across its
// underside (y 25 to 35, z 0 to 3.5): seen from above, the groove's edges
// and corners lie behind the plate's top face, 0.5 mm under it, closer than
// the few pixels' depth within which the selection prefers an edge to a
// face.
TopoDS_Shape plateWithGroove()
{
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(100, 60, 4).Shape();
    const TopoDS_Shape groove = BRepPrimAPI_MakeBox(gp_Pnt(-1, 25, -1), gp_Pnt(101, 35, 3.5)).Shape();
    return BRepAlgoAPI_Cut(plate, groove).Shape();
}

class SeenPick : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        widget = new OcctViewerWidget();
        widget->resize(640, 480);
        widget->show();
        settle();
        const QString path = velto::test::tempPath(QStringLiteral("grooved-plate.step"));
        if (!velto::test::writeNamedPartsStep(path, { { QStringLiteral("Plate"), plateWithGroove() } }))
            return;
        velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
        QString error;
        int shown = 0;
        loaded = widget->displayModel(read, error, shown) && shown == 1;
        settle();
    }

    static void TearDownTestSuite()
    {
        delete widget;
        widget = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
        ASSERT_TRUE(loaded);
        widget->setViewOrientation(V3d_Zpos);
        widget->fitAll(0.1);
        widget->setStatusCallback([this](const QString& text) { status = text; });
        settle();
    }

    void TearDown() override
    {
        if (widget) {
            widget->setMeasureMode(Mode::None);
            widget->setStatusCallback(nullptr);
        }
    }

    // The sub-shape id of what the view holds as detected after the last
    // hover; empty when nothing is.
    static QString detected()
    {
        const Handle(AIS_InteractiveContext)& context = widget->interactiveContext();
        if (!context->HasDetected())
            return {};
        const Handle(StdSelect_BRepOwner) owner = Handle(StdSelect_BRepOwner)::DownCast(context->DetectedOwner());
        if (owner.IsNull() || !owner->HasShape())
            return QStringLiteral("(not a sub-shape)");
        const TopoDS_Shape shape = owner->HasLocation() ? owner->Shape().Moved(owner->Location()) : owner->Shape();
        return velto::subShapeId(widget->model(), shape);
    }

    // The id of the part's edge or vertex whose points all satisfy `where`.
    static QString edgeWhere(const std::function<bool(const gp_Pnt&)>& where)
    {
        for (const velto::EdgeRecord& edge : widget->model().parts.at(0).edges)
            if (edge.curveKind == velto::CurveKind::Line && where(edge.firstPoint) && where(edge.lastPoint))
                return velto::subShapeId(widget->model(), edge.edge);
        return {};
    }

    static QString vertexAt(const gp_Pnt& point)
    {
        for (const velto::VertexRecord& vertex : widget->model().parts.at(0).vertices)
            if (vertex.point.Distance(point) < 1e-6)
                return velto::subShapeId(widget->model(), vertex.vertex);
        return {};
    }

    // A move without a button held to the pixel. QTest would warp the X
    // pointer for it, which arrives whenever the server gets to it; the
    // event itself is sent, as the toolkit delivers it.
    static void hoverAt(const QPoint& pixel)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(pixel), QPointF(widget->mapToGlobal(pixel)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        settle();
    }

    // A hover over the pixel where the point shows.
    static QPoint hoverOver(const gp_Pnt& point)
    {
        const QPoint pixel = widget->projectToPixel(point);
        hoverAt(pixel);
        return pixel;
    }

    static OcctViewerWidget* widget;
    static bool loaded;
    QString status;
};

OcctViewerWidget* SeenPick::widget = nullptr;
bool SeenPick::loaded = false;

// The groove's upper edge along x at y = 25, z = 3.5, and its corner at x = 100
// lie right under the top face: over them the cursor sees the top face. Each
// mode that picks edges or vertices must leave them alone, and one that picks
// faces takes the face.
TEST_F(SeenPick, AnEdgeOrVertexBehindAFaceIsNeitherHighlightedNorPicked)
{
    const QString hiddenEdge
        = edgeWhere([](const gp_Pnt& p) { return std::abs(p.Y() - 25) < 1e-6 && std::abs(p.Z() - 3.5) < 1e-6; });
    const QString hiddenVertex = vertexAt(gp_Pnt(100, 25, 3.5));
    ASSERT_FALSE(hiddenEdge.isEmpty());
    ASSERT_FALSE(hiddenVertex.isEmpty());
    const struct {
        Mode mode;
        const char* name;
        gp_Pnt over;
        QString hidden;
        bool facePicked;
    } cases[] = {
        { Mode::Angle, "angle, over the edge", gp_Pnt(50, 25, 4), hiddenEdge, false },
        { Mode::EdgeLength, "edge length, over the edge", gp_Pnt(30, 25, 4), hiddenEdge, false },
        { Mode::Coordinate, "coordinate, over the corner", gp_Pnt(99.6, 25, 4), hiddenVertex, false },
        { Mode::PointDistance, "point distance, over the edge", gp_Pnt(70, 25, 4), hiddenEdge, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        widget->setMeasureMode(c.mode);
        status.clear();
        const QPoint pixel = hoverOver(c.over);
        const QString found = detected();
        EXPECT_NE(found.toStdString(), c.hidden.toStdString()) << "highlighted while hidden";
        if (c.facePicked)
            EXPECT_TRUE(found.contains(QLatin1String("/F"))) << found.toStdString();
        else
            EXPECT_TRUE(found.isEmpty()) << found.toStdString();

        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pixel);
        settle();
        const Handle(AIS_InteractiveContext)& context = widget->interactiveContext();
        context->InitSelected();
        if (context->MoreSelected()) {
            const Handle(StdSelect_BRepOwner) owner = Handle(StdSelect_BRepOwner)::DownCast(context->SelectedOwner());
            ASSERT_FALSE(owner.IsNull());
            EXPECT_NE(velto::subShapeId(widget->model(), owner->Shape()), c.hidden) << "picked while hidden";
        }
        // Where faces are picked the face is the first pick; elsewhere the
        // click takes nothing.
        EXPECT_EQ(status.contains(QLatin1String("second")), c.facePicked) << status.toStdString();
        widget->setMeasureMode(Mode::None);
    }
}

// The edges the user sees stay easy to take from just inside the face under
// the cursor, which bounds them: the top face's front edge seen from above,
// and the groove's mouth seen from below, while the groove's upper edge,
// drawn on the same line 3.5 mm further, is not taken in its place.
TEST_F(SeenPick, TheEdgesSeenUnderTheCursorAreStillPicked)
{
    const auto alongX = [](double y, double z) {
        return edgeWhere([y, z](const gp_Pnt& p) { return std::abs(p.Y() - y) < 1e-6 && std::abs(p.Z() - z) < 1e-6; });
    };
    const struct {
        const char* name;
        V3d_TypeOfOrientation view;
        gp_Pnt onEdge;
        gp_Pnt onFace; // a point of the face under the cursor, off the edge
        QString edge;
    } cases[] = {
        { "from above", V3d_Zpos, gp_Pnt(50, 0, 4), gp_Pnt(50, 1, 4), alongX(0, 4) },
        { "from below", V3d_Zneg, gp_Pnt(50, 25, 0), gp_Pnt(50, 24, 0), alongX(25, 0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.edge.isEmpty());
        widget->setViewOrientation(c.view);
        widget->fitAll(0.1);
        settle();
        widget->setMeasureMode(Mode::Angle);
        status.clear();
        // Three pixels off the edge, over the face.
        const QPoint edge = widget->projectToPixel(c.onEdge);
        const QPoint toward = widget->projectToPixel(c.onFace) - edge;
        const QPoint offset(
            toward.x() == 0 ? 0 : (toward.x() > 0 ? 3 : -3), toward.y() == 0 ? 0 : (toward.y() > 0 ? 3 : -3));
        hoverAt(edge + offset);
        EXPECT_EQ(detected().toStdString(), c.edge.toStdString());
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, edge + offset);
        settle();
        EXPECT_TRUE(status.contains(QLatin1String("second edge"))) << status.toStdString();
        widget->setMeasureMode(Mode::None);
    }
}

} // namespace

namespace {

// A face hides even an edge it bounds where it wraps round in front of it:
// seen from above at a slant, the far half of a cylinder's bottom rim lies
// behind the cylinder's own mantle, while its near half and the top rim are
// in view.
TEST(SeenPickOnACylinder, TheFarHalfOfARimBehindItsOwnMantleIsNotPicked)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
    auto widget = velto::test::shownViewer();
    widget->resize(640, 480);
    const QString path = velto::test::tempPath(QStringLiteral("seen-pick cylinder.step"));
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        path, { { QStringLiteral("Pin"), BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 10, 30).Shape() } }));
    velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
    QString error;
    int shown = 0;
    ASSERT_TRUE(widget->displayModel(read, error, shown)) << error.toStdString();
    widget->setViewOrientation(V3d_XposYnegZpos);
    widget->fitAll(0.2);
    settle();
    widget->setMeasureMode(Mode::Radius);

    // The eye looks from +x, -y, +z: the rims' far points lie towards -x, +y.
    const double r = 10.0 / std::sqrt(2.0);
    const struct {
        const char* name;
        gp_Pnt over;
        double rimZ; // the rim expected, or -1 for none
    } cases[] = {
        { "the bottom rim's far point", gp_Pnt(-r, r, 0), -1 },
        { "the bottom rim's near point", gp_Pnt(r, -r, 0), 0 },
        { "the top rim's far point", gp_Pnt(-r, r, 30), 30 },
    };
    const Handle(AIS_InteractiveContext)& context = widget->interactiveContext();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint pixel = widget->projectToPixel(c.over);
        QMouseEvent move(QEvent::MouseMove, QPointF(pixel), QPointF(widget->mapToGlobal(pixel)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget.get(), &move);
        settle();
        const Handle(StdSelect_BRepOwner) owner = Handle(StdSelect_BRepOwner)::DownCast(context->DetectedOwner());
        if (c.rimZ < 0) {
            EXPECT_TRUE(owner.IsNull()) << "a hidden rim was highlighted";
            continue;
        }
        ASSERT_FALSE(owner.IsNull()) << "the rim in view was not highlighted";
        ASSERT_EQ(owner->Shape().ShapeType(), TopAbs_EDGE);
        Bnd_Box box;
        BRepBndLib::Add(owner->Shape(), box);
        EXPECT_NEAR((box.CornerMin().Z() + box.CornerMax().Z()) / 2.0, c.rimZ, 1e-3);
    }
    widget->setMeasureMode(Mode::None);
}

} // namespace
