// Where the viewer puts a roughness symbol (on an edge of its face seen
// edge-on, facing the viewer, on a dimension's leader) and the drawing scale
// it hands to whatever draws annotations, on a 20 x 10 x 5 block read back
// from a STEP file.
#include "viewer/OcctViewerWidget.h"

#include "core/PartIndex.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/QtOverlayRenderer.h"
#include "presentation/SurfaceRoughnessPresenter.h"

#include "tests/support/GeometryAssertions.h"
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QApplication>
#include <QTemporaryDir>

#include <BRepPrimAPI_MakeCylinder.hxx>

#include <gtest/gtest.h>

namespace {

using velto::test::sameDir;
using velto::test::samePoint;

class ViewerAnnotationPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
        widget = velto::test::shownViewer();
        ASSERT_TRUE(velto::test::displayBlock(*widget, dir.filePath("block.step")));
    }

    // The id of the block's planar face whose outward normal is `normal`.
    QString faceAlong(const gp_Dir& normal) const
    {
        const velto::PartIndex& part = widget->model().parts.at(0);
        for (const velto::FaceRecord& face : part.faces)
            if (face.surfaceKind == velto::SurfaceKind::Plane && velto::faceNormal(face).IsEqual(normal, 1e-9))
                return QStringLiteral("%1/F%2").arg(part.id).arg(face.index);
        return {};
    }

    velto::SurfaceRoughnessRecord onFace(const gp_Dir& normal, const gp_Pnt& anchor, const gp_Pnt& text) const
    {
        velto::GeometryReference reference;
        reference.id = faceAlong(normal);
        reference.type = velto::ReferenceKind::Face;
        velto::SurfaceRoughnessRecord record(reference, anchor);
        record.raValue = 3.2;
        record.placement.textPosition = text;
        record.placement.hasTextPosition = true;
        return record;
    }

    QTemporaryDir dir;
    std::unique_ptr<OcctViewerWidget> widget;
};

// The top face (z = 5) meets the front (y = 0), back (y = 10), left (x = 0)
// and right (x = 20) faces. A text at (7, 1, 5) lies 1 from the front edge, 7
// from the left one.
TEST_F(ViewerAnnotationPlacement, UnpinnedSymbolSitsOnTheNearestEdgeInTheNeighboursPlane)
{
    velto::SurfaceRoughnessRecord record = onFace(gp::DZ(), gp_Pnt(10, 5, 5), gp_Pnt(7, 1, 5));
    ASSERT_TRUE(widget->computeAnnotationPlacement(record));
    const velto::DimensionPlacement& placement = record.placement;
    EXPECT_TRUE(placement.hasPlane);
    EXPECT_TRUE(sameDir(placement.plane.Axis().Direction(), -gp::DY(), 1e-9));
    EXPECT_TRUE(placement.plane.Position().XDirection().IsParallel(gp::DX(), 1e-9));
    EXPECT_TRUE(placement.hasDirection);
    EXPECT_TRUE(sameDir(placement.direction, gp::DZ(), 1e-9));
    EXPECT_TRUE(samePoint(record.anchorPoint, gp_Pnt(7, 0, 5), 1e-9));
    EXPECT_TRUE(samePoint(placement.textPosition, gp_Pnt(7, 0, 5), 1e-9));
    EXPECT_EQ(placement.viewId, QStringLiteral("front"));
}

// A symbol the user put in the plane of the right face stays in that plane
// (or the antiparallel left one): the left edge wins over the nearer front
// edge.
TEST_F(ViewerAnnotationPlacement, StoredPlaneWinsOverANearerEdge)
{
    velto::SurfaceRoughnessRecord record = onFace(gp::DZ(), gp_Pnt(10, 5, 5), gp_Pnt(7, 1, 5));
    record.placement.plane = gp_Pln(gp_Pnt(20, 5, 5), gp::DX());
    record.placement.hasPlane = true;
    ASSERT_TRUE(widget->computeAnnotationPlacement(record));
    EXPECT_TRUE(sameDir(record.placement.plane.Axis().Direction(), -gp::DX(), 1e-9));
    EXPECT_TRUE(samePoint(record.anchorPoint, gp_Pnt(0, 1, 5), 1e-9));
    EXPECT_EQ(record.placement.viewId, QStringLiteral("left"));
}

// Pinned, the symbol keeps its text where the user put it (in the edge's
// plane) and its anchor goes to the face point nearest the text: the text
// itself when that lies on the face.
TEST_F(ViewerAnnotationPlacement, PinnedSymbolKeepsItsTextAndAnchorsOnTheFace)
{
    struct Case {
        const char* name;
        gp_Pnt text;
        gp_Pnt anchor;
    };
    const Case cases[] = {
        { "text on the edge", gp_Pnt(7, 0, 5), gp_Pnt(7, 0, 5) },
        // Projected onto the front plane: (7, 0, 9), 4 above the edge.
        { "text above the edge", gp_Pnt(7, 1, 9), gp_Pnt(7, 0, 5) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velto::SurfaceRoughnessRecord record = onFace(gp::DZ(), gp_Pnt(10, 5, 5), c.text);
        record.placement.placementPinned = true;
        ASSERT_TRUE(widget->computeAnnotationPlacement(record));
        EXPECT_TRUE(sameDir(record.placement.plane.Axis().Direction(), -gp::DY(), 1e-9));
        EXPECT_TRUE(samePoint(record.placement.textPosition, gp_Pnt(c.text.X(), 0, c.text.Z()), 1e-9));
        EXPECT_TRUE(samePoint(record.anchorPoint, c.anchor, 1e-7));
    }
}

// A dimension that is gone leaves the symbol on the leader it was attached
// to: unpinned at the stored parameter, pinned at the foot of its text.
TEST_F(ViewerAnnotationPlacement, LeaderAttachedSymbolWithoutItsDimensionKeepsTheFallbackSegment)
{
    velto::SurfaceRoughnessRecord record = onFace(gp::DZ(), gp_Pnt(10, 5, 5), gp_Pnt(3, 4, 11));
    record.attachment.type = velto::SurfaceRoughnessAttachmentType::LeaderLine;
    record.attachment.dimensionId = QStringLiteral("deleted");
    record.attachment.parameter = 0.25;
    record.attachment.fallbackSegment = velto::SurfaceRoughnessSegment { gp_Pnt(0, 0, 10), gp_Pnt(10, 0, 10) };

    velto::SurfaceRoughnessRecord unpinned = record;
    ASSERT_TRUE(widget->computeAnnotationPlacement(unpinned));
    EXPECT_EQ(unpinned.attachment.type, velto::SurfaceRoughnessAttachmentType::LeaderLine);
    EXPECT_EQ(unpinned.attachment.dimensionId, QStringLiteral("deleted"));
    EXPECT_DOUBLE_EQ(unpinned.attachment.parameter, 0.25);
    ASSERT_TRUE(unpinned.attachment.fallbackSegment.has_value());
    EXPECT_TRUE(samePoint(unpinned.attachment.fallbackSegment->end, gp_Pnt(10, 0, 10), 0.0));
    EXPECT_TRUE(samePoint(unpinned.anchorPoint, gp_Pnt(2.5, 0, 10), 1e-12));
    EXPECT_TRUE(samePoint(unpinned.placement.textPosition, gp_Pnt(2.5, 0, 10), 1e-12));
    // No stored plane: the segment's plane faces +Z.
    EXPECT_TRUE(sameDir(unpinned.placement.plane.Axis().Direction(), gp::DZ(), 1e-12));
    EXPECT_EQ(unpinned.placement.viewId, QStringLiteral("top"));

    velto::SurfaceRoughnessRecord pinned = record;
    pinned.placement.placementPinned = true;
    ASSERT_TRUE(widget->computeAnnotationPlacement(pinned));
    EXPECT_DOUBLE_EQ(pinned.attachment.parameter, 0.3);
    EXPECT_TRUE(samePoint(pinned.anchorPoint, gp_Pnt(3, 0, 10), 1e-12));
    EXPECT_TRUE(samePoint(pinned.placement.textPosition, gp_Pnt(3, 4, 10), 1e-12));

    // Without a fallback the symbol goes back onto its face.
    velto::SurfaceRoughnessRecord lost = record;
    lost.attachment.fallbackSegment.reset();
    ASSERT_TRUE(widget->computeAnnotationPlacement(lost));
    EXPECT_EQ(lost.attachment.type, velto::SurfaceRoughnessAttachmentType::Face);
    EXPECT_TRUE(lost.attachment.dimensionId.isEmpty());
}

TEST_F(ViewerAnnotationPlacement, RecordWithoutFaceOrDirectionIsLeftAlone)
{
    velto::SurfaceRoughnessRecord record = onFace(gp::DZ(), gp_Pnt(1, 2, 3), gp_Pnt(4, 5, 6));
    record.faceReference.id.clear();
    const velto::SurfaceRoughnessRecord before = record;
    EXPECT_FALSE(widget->computeAnnotationPlacement(record));
    EXPECT_FALSE(record.placement.hasPlane);
    EXPECT_TRUE(samePoint(record.anchorPoint, before.anchorPoint, 0.0));
}

// A full cylinder's side has no straight edge with a planar neighbour (only
// its seam): the symbol faces the face normal through its anchor, its x axis
// that of the principal view looking most nearly along that normal.
TEST_F(ViewerAnnotationPlacement, SymbolOnACylinderFacesItsNormal)
{
    velto::ModelIndex index;
    index.addPart(QStringLiteral("Pin"), QStringLiteral("Pin"), BRepPrimAPI_MakeCylinder(5, 10).Shape());
    widget->session().loadParts(std::move(index));
    const velto::PartIndex& part = widget->model().parts.at(0);
    const velto::FaceRecord* side = nullptr;
    for (const velto::FaceRecord& face : part.faces)
        if (face.surfaceKind == velto::SurfaceKind::Cylinder)
            side = &face;
    ASSERT_NE(side, nullptr);
    const gp_Dir normal = velto::faceNormal(*side);

    velto::GeometryReference reference;
    reference.id = QStringLiteral("Pin/F%1").arg(side->index);
    reference.type = velto::ReferenceKind::Face;
    velto::SurfaceRoughnessRecord record(reference, gp_Pnt(0, 5, 4));
    record.raValue = 1.6;
    ASSERT_TRUE(widget->computeAnnotationPlacement(record));
    EXPECT_TRUE(sameDir(record.placement.plane.Axis().Direction(), normal, 1e-9));
    EXPECT_TRUE(samePoint(record.placement.plane.Location(), gp_Pnt(0, 5, 4), 1e-12));
    const velto::DrawingView* view = widget->drawingViewSet().findView(record.placement.viewId);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->principal);
    EXPECT_GT(view->frame.Direction().Dot(normal), 0.7);
    EXPECT_TRUE(sameDir(record.placement.plane.Position().XDirection(), view->frame.XDirection(), 1e-9));
}

TEST_F(ViewerAnnotationPlacement, AnnotationScaleReachesEveryDrawer)
{
    ASSERT_NE(widget->presenter(), nullptr);
    widget->setAnnotationScale(0.5);
    EXPECT_EQ(widget->currentAnnotationScale(), 0.5);
    EXPECT_EQ(widget->presenter()->drawingScale(), 0.5);
    EXPECT_EQ(widget->roughnessPresentations()->drawingScale(), 0.5);
    if (widget->annotationOverlay())
        EXPECT_EQ(widget->annotationOverlay()->drawingScale(), 0.5);

    // Automatic on a loaded model: the scale a sheet fit of the block picks,
    // a positive one.
    widget->setAnnotationScale(0.0);
    EXPECT_GT(widget->currentAnnotationScale(), 0.0);

    // Automatic without a model: no drawing scale at all.
    widget->clearModel();
    widget->setAnnotationScale(0.5);
    widget->setAnnotationScale(std::nan(""));
    EXPECT_EQ(widget->currentAnnotationScale(), 0.0);
    EXPECT_EQ(widget->presenter()->drawingScale(), 0.0);
    EXPECT_EQ(widget->roughnessPresentations()->drawingScale(), 0.0);
    if (widget->annotationOverlay())
        EXPECT_EQ(widget->annotationOverlay()->drawingScale(), 0.0);
}

} // namespace
