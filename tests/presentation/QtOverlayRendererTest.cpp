/*
 * Checks which records, selection and view scale the overlay renderer holds, and when it repaints.
 * Records go in through the add, set and update calls and are read back in stored order. Repaints
 * are detected through the overlay the fixture shares with the renderer: a marker painter goes in,
 * an operation runs, and a repaint has put another painter in its place. One test paints into a
 * recorder instead, to see which texts come out. The fixture has no projection; the last test
 * builds its own renderers to compare the scale with and without one.
 */
#include "presentation/QtOverlayRenderer.h"
#include "presentation/AnnotationOverlay.h"
#include "tests/presentation/PaintRecorder.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using velto::DimensionRecord;
using velto::QtOverlayRenderer;

DimensionRecord record(const QString& id, double value = 1.0)
{
    DimensionRecord r;
    r.id = id;
    r.modelValue = value;
    return r;
}

// The kind is the same for every record made here, so in the selection test the members differ
// just by id, group id and group type.
DimensionRecord progressive(const QString& id, const QString& group, velto::DimensionGroupType type)
{
    DimensionRecord r = record(id);
    r.type = velto::DimensionKind::Coordinate;
    r.groupId = group;
    r.groupType = type;
    return r;
}

// Keeps the stored order, so one comparison checks both which records are there and where they
// stand.
std::vector<QString> ids(const std::vector<DimensionRecord>& records)
{
    std::vector<QString> out;
    for (const DimensionRecord& r : records)
        out.push_back(r.id);
    return out;
}

// A fixed scale, to tell the renderer's own value from the projection's.
class ScaleOnly : public velto::IViewportProjection {
public:
    gp_Dir viewDirection() const override { return gp_Dir(0, 0, 1); }
    // Differs from the 3.0 the test stores and from the 1.0 given without a projection, so the
    // value read back tells its source.
    double worldUnitsPerPixel() const override { return 0.25; }
    QPoint projectToPixel(const gp_Pnt&) const override { return {}; }
    QPointF projectToPixelF(const gp_Pnt&) const override { return {}; }
    QRect viewportRect() const override { return QRect(0, 0, 10, 10); }
};

// The renderer repaints by giving the overlay a new paint callable; a
// marker callable left in place shows that an operation did not repaint.
class RendererFixture : public ::testing::Test {
protected:
    // Must stay declared before the renderer: members are initialised in declaration order, and
    // the renderer's initialiser reads this pointer.
    std::shared_ptr<velto::AnnotationOverlay> overlay = std::make_shared<velto::AnnotationOverlay>(nullptr);
    QtOverlayRenderer renderer { nullptr, overlay };
    bool markerRan = false;

    // Call it right before the operation under test. A repaint during the set-up would already
    // have replaced the marker, and the operation would then seem to have repainted.
    void installMarker()
    {
        markerRan = false;
        overlay->setPainter([this](QPainter&) { markerRan = true; });
    }
    // Renders the overlay and reports whether the marker stayed silent. It means something only
    // after installMarker(): with no marker in place the flag stays false and the answer is true.
    bool repainted()
    {
        // The image merely gives the painter something to draw on; its pixels are not looked at.
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        markerRan = false;
        overlay->render(&painter);
        return !markerRan;
    }
};

TEST_F(RendererFixture, SameIdReplacesInPlaceAndRemoveKeepsOrder)
{
    renderer.addDimension(record("a", 1));
    renderer.addDimension(record("b", 2));
    renderer.addDimension(record("c", 3));
    // The update hits index 0, so a renderer that removed and appended would give b, c, a here.
    EXPECT_TRUE(renderer.updateDimension(record("a", 9)));
    ASSERT_EQ(ids(renderer.dimensions()), (std::vector<QString> { "a", "b", "c" }));
    EXPECT_DOUBLE_EQ(renderer.dimensions()[0].modelValue, 9);

    EXPECT_TRUE(renderer.removeDimension("b"));
    EXPECT_EQ(ids(renderer.dimensions()), (std::vector<QString> { "a", "c" }));
    EXPECT_EQ(renderer.dimensionCount(), 2);
}

TEST_F(RendererFixture, OperationsThatMatchNothingDoNotRepaint)
{
    // The one record is "a". The misses below with "A" and "a " show that ids are compared
    // exactly, with case and trailing space counting.
    renderer.addDimension(record("a"));
    QString error;
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        { "removeDimension", [&] { EXPECT_FALSE(renderer.removeDimension("A")); } },
        { "setDimensionVisible", [&] { EXPECT_FALSE(renderer.setDimensionVisible("a ", false)); } },
        // A view change sets every record's visibility again; one it already
        // has must not cost a repaint.
        { "setDimensionVisible unchanged", [&] { EXPECT_TRUE(renderer.setDimensionVisible("a", true)); } },
        { "setDimensionsVisibility unchanged or unknown",
            [&] {
                // One entry sets what the record already has and the other matches no record, so
                // the batch as a whole changes nothing.
                renderer.setDimensionsVisibility({ { "a", true }, { "A", false } });
            } },
        { "removeRoughness", [&] { EXPECT_FALSE(renderer.removeRoughness("r")); } },
        { "clearRoughness", [&] { renderer.clearRoughness(); } },
        { "clearRoughnessPreview", [&] { renderer.clearRoughnessPreview(); } },
        { "setSelectionEnabled", [&] { renderer.setSelectionEnabled(false); } },
        { "setHoveredDimension none while none is", [&] { renderer.setHoveredDimension(QString()); } },
        { "updateWorldUnitsPerPixel 0", [&] { renderer.updateWorldUnitsPerPixel(0.0); } },
        { "updateWorldUnitsPerPixel -1", [&] { renderer.updateWorldUnitsPerPixel(-1.0); } },
        { "updateRoughness unknown",
            [&] {
                velto::SurfaceRoughnessRecord r;
                r.id = "nope";
                EXPECT_FALSE(renderer.updateRoughness(r, 2, error));
                EXPECT_EQ(error, "Surface roughness annotation not found");
            } },
        { "addRoughness without id",
            [&] {
                EXPECT_FALSE(renderer.addRoughness(velto::SurfaceRoughnessRecord {}, 2, error));
                EXPECT_EQ(error, "Surface roughness annotation has no id");
            } },
    };
    for (const auto& [name, operation] : cases) {
        SCOPED_TRACE(name);
        // Installed anew for each case, so that a repaint in one does not show up as a failure of
        // the next.
        installMarker();
        operation();
        EXPECT_FALSE(repainted());
    }
    EXPECT_EQ(renderer.dimensionCount(), 1);

    // The counterpart to the refused 0 and -1: a positive scale is stored and repaints, which also
    // shows that the marker can be displaced.
    installMarker();
    renderer.updateWorldUnitsPerPixel(0.5);
    EXPECT_TRUE(repainted());
    EXPECT_DOUBLE_EQ(renderer.storedWorldUnitsPerPixel(), 0.5);

    // Every move of the pointer over one value hovers it again: only the
    // first repaints.
    installMarker();
    renderer.setHoveredDimension("a");
    EXPECT_TRUE(repainted());
    // The first hover replaced the marker, so it has to go back in before the second one can be
    // judged.
    installMarker();
    renderer.setHoveredDimension("a");
    EXPECT_FALSE(repainted());
}

TEST_F(RendererFixture, VisibilityFlagsEveryRecordWithTheId)
{
    // Two records share the id "a", at indexes 0 and 2; setDimensions keeps both, and hiding "a"
    // must reach both.
    renderer.setDimensions({ record("a"), record("b"), record("a") });
    installMarker();
    EXPECT_TRUE(renderer.setDimensionVisible("a", false));
    EXPECT_TRUE(repainted());
    EXPECT_FALSE(renderer.dimensions()[0].visible);
    EXPECT_TRUE(renderer.dimensions()[1].visible);
    EXPECT_FALSE(renderer.dimensions()[2].visible);
}

TEST_F(RendererFixture, VisibilityInOneBatchReachesThePaint)
{
    // Text records, painted at the origin without a projection.
    const auto text = [](const QString& id) {
        DimensionRecord r = record(id);
        r.type = velto::DimensionKind::FaceArea;
        r.measurementPoints = { gp_Pnt(0, 0, 0) };
        // The override makes the painted text equal the id, so the recorder's texts name the
        // records that were painted.
        r.style.valueOverride = id;
        return r;
    };
    renderer.setDimensions({ text("a"), text("b"), text("c"), text("a") });
    const auto paintedTexts = [&] {
        velto::test::PaintRecorder device;
        {
            // The inner scope ends the painter before the recorder's texts are read.
            QPainter painter(&device);
            overlay->render(&painter);
        }
        std::vector<QString> texts;
        for (const auto& painted : device.texts)
            texts.push_back(painted.text);
        // Sorted so that the comparison does not depend on the order of painting.
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    ASSERT_EQ(paintedTexts(), (std::vector<QString> { "a", "a", "b", "c" }));

    installMarker();
    renderer.setDimensionsVisibility({ { "a", false }, { "c", false }, { "zz", false } });
    EXPECT_TRUE(repainted());
    EXPECT_EQ(paintedTexts(), (std::vector<QString> { "b" }));
    // The records are shared with the paint, not frozen in it.
    renderer.setDimensionsVisibility({ { "a", true } });
    // Both records named "a" return, while "c" stays hidden because the second batch does not
    // mention it.
    EXPECT_EQ(paintedTexts(), (std::vector<QString> { "a", "a", "b" }));
}

TEST_F(RendererFixture, SelectionsHoldEachIdOnce)
{
    // Only p1 and p2 belong to the progressive group "g": x has another group type, and the group
    // id of q differs in case.
    renderer.setDimensions({ progressive("p1", "g", velto::DimensionGroupType::Progressive),
        progressive("x", "g", velto::DimensionGroupType::Ordinate),
        progressive("p2", "g", velto::DimensionGroupType::Progressive),
        progressive("q", "G", velto::DimensionGroupType::Progressive) });

    renderer.setSelectedDimensions({ "x", "p2", "x" }, true);
    // The repeated "x" is dropped and the order of first mention is kept.
    EXPECT_EQ(renderer.selectedDimensionIds(), (std::vector<QString> { "x", "p2" }));
    // A group of another type that shares the id is not part of it.
    renderer.selectProgressiveGroup("g", false);
    // With false the group joins the selection: p2 is already in it and keeps its place, and p1
    // goes to the end.
    EXPECT_EQ(renderer.selectedDimensionIds(), (std::vector<QString> { "x", "p2", "p1" }));
    renderer.selectProgressiveGroup("g", true);
    // With true the group replaces the selection, so x is gone and the ids follow the order of the
    // records.
    EXPECT_EQ(renderer.selectedDimensionIds(), (std::vector<QString> { "p1", "p2" }));

    renderer.setPreview(record("preview"));
    EXPECT_TRUE(renderer.hasPreview());
    // Clearing the dimensions takes the preview and the selection along, so no selected id is left
    // without its record.
    renderer.clearDimensions();
    EXPECT_TRUE(renderer.isEmpty());
    EXPECT_FALSE(renderer.hasPreview());
    EXPECT_TRUE(renderer.selectedDimensionIds().empty());
}

TEST(QtOverlayRenderer, ViewScaleComesFromTheProjection)
{
    QtOverlayRenderer withoutProjection(nullptr, nullptr);
    // Without a projection the stored 3.0 does not show through; the view scale stays at 1.0.
    withoutProjection.setWorldUnitsPerPixel(3.0);
    EXPECT_DOUBLE_EQ(withoutProjection.worldUnitsPerPixel(), 1.0);

    QtOverlayRenderer withProjection(std::make_shared<ScaleOnly>(), nullptr);
    withProjection.setWorldUnitsPerPixel(3.0);
    EXPECT_DOUBLE_EQ(withProjection.worldUnitsPerPixel(), 0.25);
    EXPECT_DOUBLE_EQ(withProjection.storedWorldUnitsPerPixel(), 3.0);
}

} // namespace
