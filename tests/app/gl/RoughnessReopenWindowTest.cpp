// A project's roughness labels shown again when the window reopens it: every
// label drawn, at the size the finished view gives it, each leader ending on
// the point of its face nearest the text, also where that point lies on a
// hole's rim or on a face stored as a B-spline surface.
#include "app/MainWindow.h"

#include "core/PartIndex.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "project/ProjectFile.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/gl/WindowSetup.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QUuid>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <Prs3d_TextAspect.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using velto::test::tempPath;
using velto::test::windowWith;

namespace {

// A 100 x 100 x 10 block with a through hole of radius 10 at (50, 50), and
// beside it a cylinder of radius 10 and height 20 about (200, 0) stored as
// B-spline surfaces.
TopoDS_Shape blockAndSplineCylinder()
{
    const TopoDS_Shape block = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(100.0, 100.0, 10.0).Shape(),
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50.0, 50.0, -1.0), gp::DZ()), 10.0, 12.0).Shape())
                                   .Shape();
    const TopoDS_Shape cylinder = BRepBuilderAPI_NurbsConvert(
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(200.0, 0.0, 0.0), gp::DZ()), 10.0, 20.0).Shape())
                                      .Shape();
    return velto::test::compoundOf({ block, cylinder });
}

// The id of the face of any part whose box is the given one, within 1e-6.
std::optional<QString> faceWithBox(const velto::ModelIndex& model, const gp_Pnt& low, const gp_Pnt& high)
{
    for (const velto::PartIndex& part : model.parts)
        for (const velto::FaceRecord& face : part.faces) {
            Bnd_Box box;
            BRepBndLib::AddOptimal(face.face, box, Standard_False, Standard_False);
            if (box.CornerMin().Distance(low) < 1e-6 && box.CornerMax().Distance(high) < 1e-6)
                return part.id + QStringLiteral("/F%1").arg(face.index);
        }
    return std::nullopt;
}

velto::SurfaceRoughnessRecord label(
    const QString& faceId, const gp_Pnt& anchor, const gp_Dir& normal, const gp_Pnt& text, bool pinned)
{
    velto::GeometryReference face;
    face.id = faceId;
    face.type = velto::ReferenceKind::Face;
    velto::SurfaceRoughnessRecord record(face, anchor);
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.raValue = 3.2;
    record.placement.hasPlane = true;
    record.placement.plane = gp_Pln(anchor, normal);
    record.placement.textPosition = text;
    record.placement.hasTextPosition = true;
    record.placement.placementPinned = pinned;
    return record;
}

TEST(RoughnessReopenWindow, EveryLabelIsDrawnAtTheFinishedViewsSizeWithItsLeaderOnTheNearestPointOfItsFace)
{
    const QString step = tempPath(QStringLiteral("labels-reopened.step"));
    ASSERT_TRUE(velto::test::writeStep(blockAndSplineCylinder(), step));
    const QString project = velto::defaultProjectPath(step);
    QFile::remove(project);

    // Labels made and saved in one window. Twenty stand 4 above the block's
    // top; one is pinned over the hole, 2 right of its axis, so its leader
    // ends on the rim at (60, 50, 10); one is pinned 25 out along x in the
    // plane y = 10 of the cylinder's side, so its leader ends where the line
    // from the axis towards (225, 10) meets the side: 10 / sqrt(725) of the
    // way, at (209.2848, 3.7139, 5).
    const gp_Pnt rim(60.0, 50.0, 10.0);
    const gp_Pnt side(200.0 + 250.0 / std::sqrt(725.0), 100.0 / std::sqrt(725.0), 5.0);
    std::vector<velto::SurfaceRoughnessRecord> records;
    QString overHole;
    QString besideCylinder;
    {
        auto window = windowWith(step);
        const velto::ModelIndex& model = window->viewerWidget()->model();
        const std::optional<QString> top = faceWithBox(model, gp_Pnt(0, 0, 10), gp_Pnt(100, 100, 10));
        const std::optional<QString> round = faceWithBox(model, gp_Pnt(190, -10, 0), gp_Pnt(210, 10, 20));
        ASSERT_TRUE(top && round) << "the block's top or the cylinder's side was not found";
        for (int i = 0; i < 20; ++i) {
            const gp_Pnt anchor(5.0 + 4.5 * i, 10.0, 10.0);
            records.push_back(label(*top, anchor, gp::DZ(), anchor.Translated(gp_Vec(0, 0, 4)), false));
        }
        records.push_back(label(*top, gp_Pnt(30, 50, 10), gp::DZ(), gp_Pnt(52, 50, 14), true));
        overHole = records.back().id;
        records.push_back(label(*round, gp_Pnt(200, 10, 5), gp::DY(), gp_Pnt(225, 10, 5), true));
        besideCylinder = records.back().id;
        QString error;
        ASSERT_TRUE(window->viewerWidget()->setSurfaceRoughnessRecords(std::vector(records), &error))
            << error.toStdString();
        ASSERT_TRUE(window->saveProjectNow(&error)) << error.toStdString();
    }

    auto window = windowWith(project);
    OcctViewerWidget& viewer = *window->viewerWidget();
    ASSERT_EQ(viewer.surfaceRoughnessRecords().size(), records.size());
    const velto::SurfaceRoughnessPresenter* presenter = viewer.roughnessPresentations();
    ASSERT_NE(presenter, nullptr);
    ASSERT_EQ(presenter->entries().size(), records.size());
    // The size the view's scale and the sheet's scale give a label now.
    const double height = velto::roughnessLabelHeight(presenter->worldUnitsPerPixel(), presenter->drawingScale());
    EXPECT_GT(presenter->worldUnitsPerPixel(), 0.0);
    for (const velto::SurfaceRoughnessPresenter::Entry& entry : presenter->entries()) {
        ASSERT_FALSE(entry.label.IsNull()) << entry.id.toStdString();
        EXPECT_TRUE(viewer.interactiveContext()->IsDisplayed(entry.label)) << entry.id.toStdString();
        EXPECT_NEAR(entry.label->Attributes()->TextAspect()->Height(), height, 1e-9) << entry.id.toStdString();
        if (entry.id == overHole)
            EXPECT_LT(entry.record.anchorPoint.Distance(rim), 1e-6);
        if (entry.id == besideCylinder)
            EXPECT_LT(entry.record.anchorPoint.Distance(side), 1e-5);
    }
}

} // namespace
