// Roughness records in the viewer widget on a real X11 window of a virtual
// X server: installing a project's list, the edits, and what the view shows
// after each of them.
#include "viewer/OcctViewerWidget.h"

#include "core/StepReader.h"
#include "presentation/SurfaceRoughnessPresenter.h"

#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ViewerRoughness : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
        widget = velto::test::shownViewer();
        ASSERT_TRUE(velto::test::displayBlock(*widget, dir.filePath("block.step")));
        part = widget->model().parts.at(0).id;
        widget->setSurfaceRoughnessChangedCallback([this] { ++changes; });
    }

    // An Ra annotation on face `face` of the block, its label 4 mm above the
    // anchor.
    velto::SurfaceRoughnessRecord record(int face, double ra) const
    {
        velto::GeometryReference reference;
        reference.id = QStringLiteral("%1/F%2").arg(part).arg(face);
        reference.type = velto::ReferenceKind::Face;
        velto::SurfaceRoughnessRecord r(reference, gp_Pnt(5, 5, 5));
        r.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        r.raValue = ra;
        r.placement.hasPlane = true;
        r.placement.plane = gp_Pln(gp_Pnt(5, 5, 5), gp::DZ());
        r.placement.textPosition = gp_Pnt(5, 5, 9);
        r.placement.hasTextPosition = true;
        return r;
    }

    // Yellow pixels (labels and leaders) of the whole model fitted into an
    // image; VELTO_VIEWER_IMAGES=<dir> keeps the image.
    int yellowPixels(const char* name)
    {
        const QString path = dir.filePath("view.png");
        QString error;
        EXPECT_TRUE(widget->renderViewportImage(path, 400, 300, error)) << error.toStdString();
        const QImage image = QImage(path).convertToFormat(QImage::Format_RGB888);
        const QString keep = qEnvironmentVariable("VELTO_VIEWER_IMAGES");
        if (!keep.isEmpty())
            image.save(keep + "/" + name + ".png");
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 200 && c.blue() < 80)
                    ++count;
            }
        return count;
    }

    std::vector<QString> shownIds() const
    {
        std::vector<QString> ids;
        for (const auto& entry : widget->roughnessPresentations()->entries())
            ids.push_back(entry.id);
        return ids;
    }

    QTemporaryDir dir;
    std::unique_ptr<OcctViewerWidget> widget;
    QString part;
    int changes = 0;
};

// Opening a project installs its annotations as they were saved: an undo
// right after must not remove them.
TEST_F(ViewerRoughness, InstalledRecordsAreShownColouredAndNotUndoable)
{
    const std::vector<velto::SurfaceRoughnessRecord> records { record(1, 1.6), record(2, 3.2), record(3, 1.6) };
    QString error;
    ASSERT_TRUE(widget->setSurfaceRoughnessRecords(std::vector(records), &error)) << error.toStdString();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shownIds(), (std::vector<QString> { records[0].id, records[1].id, records[2].id }));
    EXPECT_EQ(widget->roughnessFaceColors()->coloredFaces().size(), 3u);
    EXPECT_EQ(widget->roughnessFaceIds(), QStringList({ part + "/F1", part + "/F2", part + "/F3" }));
    EXPECT_GT(yellowPixels("roughness"), 30) << "labels are not on the picture";

    EXPECT_FALSE(widget->undoSurfaceRoughnessEdit());
    EXPECT_EQ(widget->surfaceRoughnessRecords().size(), 3u);
    EXPECT_EQ(changes, 1);

    // A refused list keeps the one installed.
    velto::SurfaceRoughnessRecord bad = record(4, 1.6);
    bad.raValue = -2.0;
    EXPECT_FALSE(widget->setSurfaceRoughnessRecords({ bad }, &error));
    EXPECT_EQ(error, QStringLiteral("Surface roughness records are invalid"));
    EXPECT_EQ(widget->surfaceRoughnessRecords().size(), 3u);
}

// One annotation that cannot be shown is reported; those after it still show.
TEST_F(ViewerRoughness, RefreshShowsEveryAnnotationItCanAndReportsTheFirstFailure)
{
    velto::SurfaceRoughnessRecord unplaced = record(1, 1.6);
    unplaced.placement.hasTextPosition = false;
    const velto::SurfaceRoughnessRecord good = record(2, 3.2);
    QString error;
    EXPECT_FALSE(widget->setSurfaceRoughnessRecords({ unplaced, good }, &error));
    EXPECT_EQ(error, QStringLiteral("Surface roughness label has no placement"));
    EXPECT_EQ(shownIds(), std::vector<QString> { good.id });
    EXPECT_EQ(changes, 1);
}

TEST_F(ViewerRoughness, EditsRefreshNotifyAndUndo)
{
    const velto::SurfaceRoughnessRecord a = record(1, 1.6);
    const velto::SurfaceRoughnessRecord b = record(2, 3.2);
    ASSERT_TRUE(widget->setSurfaceRoughnessRecords({ a, b }));
    changes = 0;

    EXPECT_TRUE(widget->setSurfaceRoughnessVisible(a.id, false));
    EXPECT_FALSE(widget->setSurfaceRoughnessVisible(a.id, false)) << "unchanged";
    EXPECT_FALSE(widget->interactiveContext()->IsDisplayed(widget->roughnessPresentations()->entries()[0].label));
    EXPECT_EQ(widget->roughnessFaceColors()->coloredFaces().size(), 1u) << "a hidden annotation colours nothing";
    EXPECT_EQ(changes, 1);

    EXPECT_TRUE(widget->removeSurfaceRoughness({ b.id }));
    EXPECT_FALSE(widget->removeSurfaceRoughness({ b.id }));
    EXPECT_EQ(widget->surfaceRoughnessRecords().size(), 1u);
    EXPECT_TRUE(widget->undoSurfaceRoughnessEdit());
    EXPECT_EQ(widget->surfaceRoughnessRecords().size(), 2u);
    EXPECT_TRUE(widget->redoSurfaceRoughnessEdit());
    EXPECT_EQ(widget->surfaceRoughnessRecords().size(), 1u);
    EXPECT_EQ(changes, 4);

    // Back on its face: the label at the anchor, no leader.
    velto::SurfaceRoughnessRecord moved = a;
    moved.visible = true;
    ASSERT_TRUE(widget->updateSurfaceRoughness(moved));
    ASSERT_TRUE(widget->resetSurfaceRoughnessPlacement(a.id));
    const velto::SurfaceRoughnessRecord& reset = widget->surfaceRoughnessRecords().front();
    EXPECT_TRUE(reset.placement.textPosition.IsEqual(reset.anchorPoint, 1e-12));
    EXPECT_FALSE(reset.placement.placementPinned);
    EXPECT_TRUE(widget->roughnessPresentations()->entries().front().leader.IsNull());
    EXPECT_FALSE(widget->resetSurfaceRoughnessPlacement(QUuid::createUuid().toString()));
}

TEST_F(ViewerRoughness, ClearingNotifiesOnlyWhenThereWasSomethingAndCanBeUndone)
{
    widget->clearSurfaceRoughness();
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(widget->setSurfaceRoughnessRecords({ record(1, 1.6) }));
    changes = 0;
    widget->clearSurfaceRoughness();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(widget->surfaceRoughnessRecords().empty());
    EXPECT_TRUE(widget->roughnessPresentations()->entries().empty());
    EXPECT_EQ(yellowPixels("roughness-cleared"), 0);
    EXPECT_TRUE(widget->undoSurfaceRoughnessEdit());
    EXPECT_EQ(shownIds().size(), 1u);

    // A new model starts without annotations or their history.
    widget->clearModel();
    EXPECT_TRUE(widget->surfaceRoughnessRecords().empty());
    EXPECT_FALSE(widget->undoSurfaceRoughnessEdit());
}

// A label placed on a curved face lies in the plane of the view it was
// placed from, where the user put it: on a cylinder Ø20 along Z seen from
// the front, the label clicked 60 px right of the face is drawn at that
// pixel, in a plane facing the view (the face's own normal at the middle of
// its parameters points sideways, and the label was seen edge-on).
TEST(ViewerRoughnessPlacing, ALabelOnACurvedFaceShowsWhereItWasPut)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
    QTemporaryDir dir;
    auto widget = velto::test::shownViewer();
    const QString path = dir.filePath("cylinder.step");
    ASSERT_TRUE(velto::test::writeNamedPartsStep(path, { { "Pin", velto::test::makeCylinder(10.0, 30.0) } }));
    velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
    QString error;
    int shown = -1;
    ASSERT_TRUE(widget->displayModel(read, error, shown)) << error.toStdString();
    widget->setFrontView();
    velto::test::settle();
    widget->setRoughnessEditor([](velto::SurfaceRoughnessRecord&) { return true; });
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::SurfaceRoughness);

    // The front view looks along +Y: the point of the mantle nearest the eye.
    const QPoint onFace = widget->projectToPixel(gp_Pnt(0.0, -10.0, 15.0));
    QTest::mouseMove(widget.get(), onFace);
    QTest::mouseClick(widget.get(), Qt::LeftButton, Qt::NoModifier, onFace);
    const QPoint put = onFace + QPoint(60, 0);
    QTest::mouseMove(widget.get(), put);
    QTest::mouseClick(widget.get(), Qt::LeftButton, Qt::NoModifier, put);

    ASSERT_EQ(widget->surfaceRoughnessRecords().size(), 1u);
    const velto::SurfaceRoughnessRecord& label = widget->surfaceRoughnessRecords().front();
    ASSERT_TRUE(label.placement.hasPlane);
    EXPECT_GT(std::abs(label.placement.plane.Axis().Direction().Dot(gp::DY())), 0.99)
        << "the label's plane faces the view";
    ASSERT_TRUE(label.placement.hasTextPosition);
    const QPoint drawn = widget->projectToPixel(label.placement.textPosition);
    EXPECT_LE((drawn - put).manhattanLength(), 3) << drawn.x() << ", " << drawn.y();
    // Its leader ends on the mantle.
    EXPECT_NEAR(std::hypot(label.anchorPoint.X(), label.anchorPoint.Y()), 10.0, 1e-3);
}

// A flat face seen face-on has its outline seen edge-on: the label placed on
// it lies in the face's own plane, where the user put it. The front face of
// a 100 x 50 x 20 box seen from the front, a label clicked 60 px right of the
// box: the label's plane is the face's (normal along Y), it is drawn at the
// clicked pixel, and its leader ends on the face's right edge (x = 100) at
// the clicked height (z = 10).
TEST(ViewerRoughnessPlacing, ALabelOnAFaceSeenFaceOnShowsWhereItWasPut)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
    QTemporaryDir dir;
    auto widget = velto::test::shownViewer();
    const QString path = dir.filePath("box.step");
    ASSERT_TRUE(velto::test::writeNamedPartsStep(path, { { "Box", velto::test::makeBox(100.0, 50.0, 20.0) } }));
    velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
    QString error;
    int shown = -1;
    ASSERT_TRUE(widget->displayModel(read, error, shown)) << error.toStdString();
    widget->setFrontView();
    velto::test::settle();
    QString said;
    widget->setStatusCallback([&said](const QString& text) { said = text; });
    widget->setRoughnessEditor([](velto::SurfaceRoughnessRecord&) { return true; });
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::SurfaceRoughness);

    const QPoint onFace = widget->projectToPixel(gp_Pnt(50.0, 0.0, 10.0));
    QTest::mouseMove(widget.get(), onFace);
    QTest::mouseClick(widget.get(), Qt::LeftButton, Qt::NoModifier, onFace);
    ASSERT_TRUE(widget->isPlacingRoughness()) << said.toStdString();
    const QPoint put = widget->projectToPixel(gp_Pnt(100.0, 0.0, 10.0)) + QPoint(60, 0);
    QTest::mouseMove(widget.get(), put);
    QTest::mouseClick(widget.get(), Qt::LeftButton, Qt::NoModifier, put);

    ASSERT_EQ(widget->surfaceRoughnessRecords().size(), 1u) << said.toStdString();
    EXPECT_EQ(said.toStdString(), "Surface roughness created - pick the next face or press Esc");
    const velto::SurfaceRoughnessRecord& label = widget->surfaceRoughnessRecords().front();
    ASSERT_TRUE(label.placement.hasPlane);
    EXPECT_GT(std::abs(label.placement.plane.Axis().Direction().Dot(gp::DY())), 0.99)
        << "the label lies in the front face's plane";
    ASSERT_TRUE(label.placement.hasTextPosition);
    const QPoint drawn = widget->projectToPixel(label.placement.textPosition);
    EXPECT_LE((drawn - put).manhattanLength(), 3) << drawn.x() << ", " << drawn.y();
    EXPECT_NEAR(label.anchorPoint.X(), 100.0, 1e-6);
    EXPECT_NEAR(label.anchorPoint.Y(), 0.0, 1e-6);
    EXPECT_NEAR(label.anchorPoint.Z(), 10.0, 0.5);

    // Moved 5 mm further right and placed again, as a drag stores it, it
    // stays in that plane.
    velto::SurfaceRoughnessRecord moved = label;
    moved.placement.textPosition.Translate(gp_Vec(5.0, 0.0, 0.0));
    ASSERT_TRUE(widget->updateSurfaceRoughness(moved));
    const velto::SurfaceRoughnessRecord& stored = widget->surfaceRoughnessRecords().front();
    EXPECT_GT(std::abs(stored.placement.plane.Axis().Direction().Dot(gp::DY())), 0.99);
    EXPECT_NEAR(stored.placement.textPosition.Distance(moved.placement.textPosition), 0.0, 1e-6);
}

} // namespace
