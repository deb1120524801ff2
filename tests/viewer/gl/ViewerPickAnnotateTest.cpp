// Leader notes and roughness labels placed by clicking on a 20 x 10 x 5 block
// seen from above, driven as the mouse handlers drive them: the context
// selects what lies under a pixel, then the click handler runs there.
#include "viewer/OcctViewerWidget.h"

#include "core/roughness/SurfaceRoughnessSettings.h"

#include "tests/support/GeometryAssertions.h"
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <AIS_TextLabel.hxx>

#include <gtest/gtest.h>

namespace {

using velto::test::samePoint;

class ViewerPickAnnotate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
        QSettings settings;
        settings.remove(QStringLiteral("surfaceRoughness"));
        widget = velto::test::shownViewer();
        ASSERT_TRUE(velto::test::displayBlock(*widget, dir.filePath("block.step")));
        widget->setViewOrientation(V3d_Zpos);
        widget->setStatusCallback([this](const QString& text) { statuses.push_back(text); });
    }

    void TearDown() override { QSettings().remove(QStringLiteral("surfaceRoughness")); }

    QPoint pixelOf(const gp_Pnt& point) const { return widget->projectToPixel(point); }

    // A left click at the pixel: the context selects what it detects there,
    // then the measure click handler runs.
    void clickAt(const QPoint& pixel)
    {
        const Handle(AIS_InteractiveContext)& context = widget->interactiveContext();
        context->MoveTo(pixel.x(), pixel.y(), widget->view3d(), Standard_False);
        context->SelectDetected(AIS_SelectionScheme_Replace);
        widget->setLastCursor(pixel);
        widget->handleMeasureClick();
    }

    // Whether a label showing `text` is displayed.
    bool showsLabel(const QString& text) const
    {
        AIS_ListOfInteractive shown;
        widget->interactiveContext()->DisplayedObjects(shown);
        for (const Handle(AIS_InteractiveObject) & object : shown) {
            const Handle(AIS_TextLabel) label = Handle(AIS_TextLabel)::DownCast(object);
            if (!label.IsNull()
                && QString::fromStdU16String(
                       std::u16string(reinterpret_cast<const char16_t*>(label->Text().ToExtString()),
                           static_cast<std::size_t>(label->Text().Length())))
                    == text)
                return true;
        }
        return false;
    }

    QString lastStatus() const { return statuses.empty() ? QString() : statuses.back(); }

    QTemporaryDir dir;
    std::unique_ptr<OcctViewerWidget> widget;
    std::vector<QString> statuses;
};

TEST_F(ViewerPickAnnotate, NoteIsCanceledByBlankTextAndStoredWithItsTextInOneUndoStep)
{
    QString given;
    int asked = 0;
    widget->setNoteTextEditor([&](QString& text) {
        ++asked;
        text = given;
        return true;
    });
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::LeaderNote);
    const QPoint onTop = pixelOf(gp_Pnt(10, 5, 5));
    const QPoint aside = onTop + QPoint(60, -40);

    given = QStringLiteral("   ");
    clickAt(onTop);
    EXPECT_EQ(lastStatus(), QStringLiteral("Move the cursor to place the note text, then click"));
    widget->updatePendingNotePlacement(aside);
    EXPECT_TRUE(showsLabel(QStringLiteral("Abc"))) << "the placeholder of a note without text";
    EXPECT_FALSE(widget->handleNoteClick());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lastStatus(), QStringLiteral("Note canceled - pick a point"));
    EXPECT_TRUE(widget->dimensionRecords().empty());
    EXPECT_FALSE(showsLabel(QStringLiteral("Abc")));

    given = QStringLiteral("  Deburr all edges ");
    clickAt(onTop);
    widget->updatePendingNotePlacement(aside);
    const std::size_t undoBefore = widget->dimensions()->undoDepth();
    ASSERT_TRUE(widget->handleNoteClick());
    EXPECT_EQ(lastStatus(), QStringLiteral("Note created - pick the next point or press Esc"));
    ASSERT_EQ(widget->dimensionRecords().size(), 1u);
    const velto::DimensionRecord note = widget->dimensionRecords()[0];
    EXPECT_EQ(note.type, velto::DimensionKind::Leader);
    EXPECT_EQ(note.style.valueOverride, QStringLiteral("Deburr all edges"));
    EXPECT_EQ(note.styleName, QStringLiteral("Custom"));
    EXPECT_EQ(note.style.name, QStringLiteral("Custom"));
    EXPECT_TRUE(note.styleOverride);
    EXPECT_TRUE(note.placement.placementPinned);
    // Seen from above while placing: the note lies in the plane through its
    // anchor on the top face, facing +Z.
    EXPECT_TRUE(note.placement.hasPlane);
    EXPECT_TRUE(note.placement.plane.Axis().Direction().IsParallel(gp::DZ(), 1e-9));
    ASSERT_FALSE(note.measurementPoints.empty());
    EXPECT_NEAR(note.measurementPoints.front().Z(), 5.0, 1e-6);
    EXPECT_NEAR(note.placement.plane.Location().Z(), 5.0, 1e-6);
    EXPECT_NEAR(note.placement.textPosition.Z(), 5.0, 1e-6);

    EXPECT_EQ(widget->dimensions()->undoDepth(), undoBefore + 1);
    ASSERT_TRUE(widget->undoDimensionEdit());
    EXPECT_TRUE(widget->dimensionRecords().empty()) << "one undo takes the whole note back";
}

TEST_F(ViewerPickAnnotate, RoughnessStartsAtTheDefaultAndEditsTheFacesOwnAnnotation)
{
    int edits = 0;
    widget->setRoughnessEditor([&](velto::SurfaceRoughnessRecord&) {
        ++edits;
        return true;
    });
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::SurfaceRoughness);
    const QPoint onTop = pixelOf(gp_Pnt(10, 5, 5));
    clickAt(onTop);
    EXPECT_EQ(lastStatus(), QStringLiteral("Move the cursor to place the roughness label, then click"));
    ASSERT_TRUE(widget->isPlacingRoughness());
    EXPECT_EQ(widget->pendingRoughnessRecord().notation, velto::SurfaceRoughnessNotation::Ra);
    EXPECT_EQ(widget->pendingRoughnessRecord().raValue, 3.2) << "no recent Ra value yet";
    widget->updatePendingRoughnessPlacement(onTop + QPoint(10, 10));
    ASSERT_TRUE(widget->handleRoughnessClick());
    // The view from above sees the top face face-on and its outline
    // edge-on: the symbol lies in the top face's own plane, where it shows.
    EXPECT_EQ(lastStatus(), QStringLiteral("Surface roughness created - pick the next face or press Esc"));
    ASSERT_EQ(widget->surfaceRoughnessRecords().size(), 1u);
    EXPECT_TRUE(widget->surfaceRoughnessRecords()[0].placement.plane.Axis().Direction().IsParallel(gp::DZ(), 1e-6));
    EXPECT_EQ(widget->surfaceRoughnessRecords()[0].raValue, 3.2);
    EXPECT_EQ(edits, 1);

    // The face has its annotation: a click opens it, never a second one.
    clickAt(onTop);
    EXPECT_EQ(edits, 2);
    EXPECT_FALSE(widget->isPlacingRoughness());
    EXPECT_EQ(widget->surfaceRoughnessRecords().size(), 1u);
    EXPECT_EQ(lastStatus(), QStringLiteral("Surface roughness updated - pick another face or press Esc"));

    // The triangle notation starts with one triangle.
    widget->clearSurfaceRoughness();
    velto::SurfaceRoughnessSettings().setDefaultNotation(velto::SurfaceRoughnessNotation::CompanyTriangle);
    clickAt(onTop);
    ASSERT_TRUE(widget->isPlacingRoughness());
    EXPECT_EQ(widget->pendingRoughnessRecord().notation, velto::SurfaceRoughnessNotation::CompanyTriangle);
    EXPECT_EQ(widget->pendingRoughnessRecord().triangleCount, 1);
}

// A leader note's leader runs from its anchor on the top face to its text;
// a roughness label brought within 18 pixels of it attaches to it, and
// taken away again (unpinned) goes back to its face.
TEST_F(ViewerPickAnnotate, RoughnessLabelAttachesToANearbyLeader)
{
    const velto::MeasurementResult leader
        = widget->dimensions()->addLeader(gp_Pnt(16, 5, 5), QString(), gp_Pnt(16, 9, 5), QStringLiteral("Note"));
    ASSERT_TRUE(leader.ok) << leader.error.toStdString();
    widget->refreshDimensionPresentations(nullptr);
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::SurfaceRoughness);
    clickAt(pixelOf(gp_Pnt(5, 5, 5)));
    ASSERT_TRUE(widget->isPlacingRoughness());

    // 5 pixels beside the middle of the leader.
    const QPoint middle = pixelOf(gp_Pnt(16, 7, 5));
    widget->updatePendingRoughnessPlacement(middle + QPoint(5, 0));
    const velto::SurfaceRoughnessRecord& pending = widget->pendingRoughnessRecord();
    EXPECT_EQ(pending.attachment.type, velto::SurfaceRoughnessAttachmentType::LeaderLine);
    EXPECT_EQ(pending.attachment.dimensionId, leader.record.id);
    // The symbol sits on the leader segment it attached to.
    ASSERT_TRUE(pending.attachment.fallbackSegment.has_value());
    const gp_Pnt& from = pending.attachment.fallbackSegment->start;
    const gp_Pnt& to = pending.attachment.fallbackSegment->end;
    EXPECT_NEAR(pending.anchorPoint.Distance(from) + pending.anchorPoint.Distance(to), from.Distance(to), 1e-9);
    EXPECT_TRUE(samePoint(pending.placement.textPosition, pending.anchorPoint));

    widget->updatePendingRoughnessPlacement(pixelOf(gp_Pnt(5, 5, 5)));
    EXPECT_EQ(widget->pendingRoughnessRecord().attachment.type, velto::SurfaceRoughnessAttachmentType::Face);
    EXPECT_TRUE(widget->pendingRoughnessRecord().attachment.dimensionId.isEmpty());
}

} // namespace
