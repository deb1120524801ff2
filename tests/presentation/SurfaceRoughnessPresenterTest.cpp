/*
 * Checks how surface roughness annotations are shown in an interactive context that has no window.
 * The presenter tests build records with raRecord(), hand them to display() and inspect the
 * entries it keeps, each with a label and possibly a leader. Others cover the label height, which
 * scale values the setters accept, and the font for the triangle mark. The last test covers the
 * tinting of faces, which works from the records and a part index and not from the presenter.
 */
#include "presentation/SurfaceRoughnessPresenter.h"

#include "core/PartIndex.h"
#include "core/roughness/SurfaceRoughnessSettings.h"

#include "tests/presentation/PresentationFixtures.h"

#include <QUuid>

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using velto::SurfaceRoughnessPresenter;
using velto::SurfaceRoughnessRecord;

// An Ra annotation on face 1 of part "p" with its label `offset` away from
// the anchor along X, in the XY plane.
SurfaceRoughnessRecord raRecord(double ra, double offset, const QString& face = QStringLiteral("p/F1"))
{
    velto::GeometryReference reference;
    reference.id = face;
    reference.type = velto::ReferenceKind::Face;
    SurfaceRoughnessRecord record(reference, gp_Pnt(5, 5, 0));
    // A fresh id for each record keeps two of them in one test from being refused as duplicates.
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.notation = velto::SurfaceRoughnessNotation::Ra;
    record.raValue = ra;
    record.placement.hasPlane = true;
    // An offset of 0.5 puts the label at (5.5, 5, 0), with the anchor at (5, 5, 0).
    record.placement.textPosition = gp_Pnt(5 + offset, 5, 0);
    record.placement.hasTextPosition = true;
    return record;
}

TEST(SurfaceRoughnessPresenter, RefusesWhatItCannotShowAndChangesNothing)
{
    SurfaceRoughnessPresenter presenter(velto::test::makeWindowlessContext());
    const SurfaceRoughnessRecord shown = raRecord(1.6, 0.0);
    QString error;
    ASSERT_TRUE(presenter.display(shown, 2, error)) << error.toStdString();

    SurfaceRoughnessRecord noId = raRecord(1.6, 0.0);
    noId.id.clear();
    // Built anew and not copied from the displayed record: with the same id it could be refused as
    // a duplicate before its missing placement counts.
    SurfaceRoughnessRecord unplaced = raRecord(3.2, 0.0);
    unplaced.placement.hasTextPosition = false;
    const struct {
        SurfaceRoughnessRecord record;
        const char* error;
    } cases[] = {
        { noId, "Surface roughness annotation has no id" },
        { shown, "Surface roughness annotation is already displayed" },
        { unplaced, "Surface roughness label has no placement" },
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(presenter.display(c.record, 2, error));
        EXPECT_EQ(error, QString::fromLatin1(c.error));
    }
    // The one entry is the record displayed first; none of the refused calls added or removed
    // anything.
    EXPECT_EQ(presenter.entries().size(), 1u);
}

// The leader appears once the label stands more than two pixels away from
// its anchor: at 0.1 model units per pixel, beyond 0.2.
TEST(SurfaceRoughnessPresenter, DrawsALeaderOnlyBeyondTwoPixels)
{
    Handle(AIS_InteractiveContext) context = velto::test::makeWindowlessContext();
    SurfaceRoughnessPresenter presenter(context);
    // Set before anything is displayed, because the leader threshold is measured in pixels at this
    // scale.
    presenter.setWorldUnitsPerPixel(0.1);
    QString error;
    // 0.15 units at 0.1 a pixel is 1.5 pixels, so no leader; the 0.5 of the next record is 5
    // pixels and gets one.
    const SurfaceRoughnessRecord near = raRecord(1.6, 0.15);
    const SurfaceRoughnessRecord far = raRecord(3.2, 0.5, QStringLiteral("p/F2"));
    ASSERT_TRUE(presenter.display(near, 2, error)) << error.toStdString();
    ASSERT_TRUE(presenter.display(far, 2, error)) << error.toStdString();
    ASSERT_EQ(presenter.entries().size(), 2u);
    EXPECT_TRUE(presenter.entries()[0].leader.IsNull());
    ASSERT_FALSE(presenter.entries()[1].leader.IsNull());
    // The leader is a single edge that runs from the label's position to the anchor, in that
    // order.
    const auto ends = velto::test::edgeEnds(presenter.entries()[1].leader->Shape());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].first.IsEqual(gp_Pnt(5.5, 5, 0), 1e-9));
    EXPECT_TRUE(ends[0].second.IsEqual(gp_Pnt(5, 5, 0), 1e-9));
    EXPECT_TRUE(context->IsDisplayed(presenter.entries()[1].label));
    // The leader leads back to its annotation's id, so an object found in the view can be traced
    // to its record.
    EXPECT_EQ(presenter.annotationIdForObject(presenter.entries()[1].leader), far.id);

    // This handle keeps the label alive once removeAll() has emptied the entries, so the context
    // can still be asked about it.
    const Handle(AIS_TextLabel) label = presenter.entries()[1].label;
    presenter.removeAll();
    EXPECT_TRUE(presenter.entries().empty());
    EXPECT_FALSE(context->IsDisplayed(label));
}

TEST(SurfaceRoughnessPresenter, LabelHeightFollowsTheDrawingScaleOrStaysInPixels)
{
    // 3.5 mm of paper at 1:2 with 0.1 mm per pixel: 3.5 / 0.5 / 0.1.
    EXPECT_NEAR(velto::roughnessLabelHeight(0.1, 0.5), 70.0, 1e-9);
    const double pixels = velto::SurfaceRoughnessSettings().textHeightPixels();
    // A drawing scale of 0 means none: the height is then the settings' pixel height, whatever the
    // units per pixel, as 0.1 and 7.0 show.
    EXPECT_DOUBLE_EQ(velto::roughnessLabelHeight(0.1, 0.0), pixels);
    EXPECT_DOUBLE_EQ(velto::roughnessLabelHeight(7.0, 0.0), pixels);

    SurfaceRoughnessPresenter presenter(velto::test::makeWindowlessContext());
    // A negative scale and a NaN both end up as 0, the value for no drawing scale, so neither
    // reaches the division in the label height.
    presenter.setDrawingScale(-1.0);
    EXPECT_EQ(presenter.drawingScale(), 0.0);
    presenter.setDrawingScale(std::nan(""));
    EXPECT_EQ(presenter.drawingScale(), 0.0);
    presenter.setWorldUnitsPerPixel(1.0);
    // A change of 0.9 percent is ignored and the old value stays; the 2 percent step below is
    // taken over.
    presenter.setWorldUnitsPerPixel(1.009);
    EXPECT_EQ(presenter.worldUnitsPerPixel(), 1.0);
    presenter.setWorldUnitsPerPixel(1.02);
    EXPECT_EQ(presenter.worldUnitsPerPixel(), 1.02);
}

TEST(SurfaceRoughnessPresenter, TriangleLabelsUseAFontWithTheMark)
{
    const std::string family = velto::symbolFontFamily();
    EXPECT_FALSE(family.empty());
    // Debian's base font has the mark; any machine running the suite has it.
    EXPECT_NE(family, "Segoe UI Symbol");
}

// The first visible annotation of a face decides its colour, even one with
// nothing to colour by; hidden annotations and unknown faces colour nothing.
TEST(RoughnessFaceColoring, FirstAnnotationOfAFaceDecides)
{
    velto::ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("Block"), BRepPrimAPI_MakeBox(10, 10, 10).Shape());
    Handle(AIS_InteractiveContext) context = velto::test::makeWindowlessContext();
    velto::RoughnessFaceColoring coloring(context);
    const velto::SurfaceRoughnessSettings settings;
    // The colouring is never handed this settings object, yet it follows the flag set here, so the
    // flag is shared beyond the object.
    settings.setFaceColoringEnabled(true);

    // The sole record on F3, so a tint there could come only from a hidden annotation.
    SurfaceRoughnessRecord hidden = raRecord(0.8, 0, QStringLiteral("p/F3"));
    hidden.visible = false;
    // On F1 the 1.6 comes before the 6.3 and wins. On F2 the -1.0 comes first and gives no colour,
    // which also keeps the 3.2 behind it from tinting the face. A box has six faces, so F99
    // matches none. That leaves one coloured face.
    const std::vector<SurfaceRoughnessRecord> records { raRecord(1.6, 0, QStringLiteral("p/F1")),
        raRecord(6.3, 0, QStringLiteral("p/F1")), raRecord(-1.0, 0, QStringLiteral("p/F2")),
        raRecord(3.2, 0, QStringLiteral("p/F2")), hidden, raRecord(3.2, 0, QStringLiteral("p/F99")) };
    coloring.colorFaces(records, model);
    ASSERT_EQ(coloring.coloredFaces().size(), 1u);
    EXPECT_EQ(coloring.coloredFaces()[0].first, QStringLiteral("p/F1"));
    Quantity_Color shown;
    coloring.coloredFaces()[0].second->Color(shown);
    // The settings' colours are sRGB, as the screen shows them: the tint
    // shows the same, not its components taken as linear (which paled it).
    const QColor expected = settings.colorForRa(1.6);
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    // Read back as sRGB to compare like with like, since the expected components are sRGB too; the
    // default linear reading would give other numbers.
    shown.Values(red, green, blue, Quantity_TOC_sRGB);
    EXPECT_NEAR(red, expected.redF(), 1e-4);
    EXPECT_NEAR(green, expected.greenF(), 1e-4);
    EXPECT_NEAR(blue, expected.blueF(), 1e-4);
    EXPECT_TRUE(context->IsDisplayed(coloring.coloredFaces()[0].second));

    settings.setFaceColoringEnabled(false);
    // The same records with the flag off: the call must also take away the tint left by the
    // earlier one, not merely add none.
    coloring.colorFaces(records, model);
    EXPECT_TRUE(coloring.coloredFaces().empty());
    // Leaves the shared flag on again for whatever reads the settings next.
    settings.setFaceColoringEnabled(true);
}

} // namespace
