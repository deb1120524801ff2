/*
 * Exercises the presenter that turns dimension records into interactive objects, checking both
 * what it keeps per entry and what the AIS context really displays. The fixture gives each test a
 * windowless context and a presenter bound to it; tests feed in records, fetch the resulting entry
 * by id and ask the context whether its objects are shown. Several tests build a second presenter
 * on its own context as the reference for how a dimension should look at a given scale. Scale
 * tests depend on order: set a scale, display, change the scale, check what moved at once, then
 * settle the rest by timer, by one finishing call or by slices.
 */
#include "presentation/DimensionPresenter.h"

#include "core/DimensionRecord.h"
#include "presentation/DimensionBuilders.h"

#include "tests/presentation/PresentationFixtures.h"
#include "tests/support/GeometryAssertions.h"
#include "tests/support/TestEnvironment.h"

#include <AIS_Shape.hxx>
#include <AIS_TextLabel.hxx>
#include <Prs3d_ArrowAspect.hxx>
#include <Prs3d_TextAspect.hxx>
#include <PrsDim_AngleDimension.hxx>
#include <PrsDim_DiameterDimension.hxx>
#include <PrsDim_LengthDimension.hxx>
#include <PrsDim_RadiusDimension.hxx>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <Graphic3d_Group.hxx>
#include <PrsMgr_PresentationManager.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velto {
namespace {

// Shared ground for the tests: one context, one presenter on it, and helpers that display records
// and look up the result. googletest builds a new fixture object for each test, so entries and
// scales do not carry over from one test to the next.
class DimensionPresenterTest : public ::testing::Test {
protected:
    // Must stay declared above the presenter: members are initialised in declaration order, and
    // the presenter's initialiser takes this handle.
    Handle(AIS_InteractiveContext) context = test::makeWindowlessContext();
    DimensionPresenter presenter { context };

    bool display(const DimensionRecord& record)
    {
        // Cleared first, so that a message read after the call cannot be left over from an earlier
        // refusal.
        error.clear();
        return presenter.display(record, error);
    }
    // An angle shown as the kernel's own dimension, the one family of entries
    // that computes its look lazily; the presenter shows angles as line work
    // of its own, so the kernel's is shown as styleAndDisplay shows one.
    bool displayKernelAngle(const QString& id, double degrees)
    {
        error.clear();
        return showKernelAngle(presenter, test::angleRecord(id, degrees), error);
    }
    // Static and handed its presenter, so that it also works on a second presenter with a context
    // of its own. It builds the kernel dimension and then styles and displays it; if the build
    // fails, the && skips the second step and the message of the build stands.
    static bool showKernelAngle(DimensionPresenter& target, const DimensionRecord& record, QString& message)
    {
        // Filled in by the build step and passed on to the styling, as is the angular flag.
        Handle(PrsDim_Dimension) dimension;
        bool angular = false;
        return buildPrsDimDimension(target, record, dimension, angular, message)
            && target.styleAndDisplay(record, dimension, angular, record.modelValue, record.precision, record.visible,
                record.arrowMode, record.style, message);
    }
    // True if the object exists and this fixture's context displays it. A null handle counts as
    // not shown, so entry fields that a family leaves empty can be passed straight in. Objects of
    // a second presenter belong to another context and cannot be checked here.
    bool shown(const Handle(AIS_InteractiveObject) & object) const
    {
        return !object.IsNull() && context->IsDisplayed(object);
    }
    // Throws on an unknown id, which googletest reports as a failure of the running test, where a
    // null pointer would crash the whole run. The reference is to the presenter's own entry, so
    // look it up again after displaying, updating or removing dimensions.
    const DimensionPresenter::Entry& entry(const QString& id) const
    {
        const DimensionPresenter::Entry* e = presenter.findEntry(id);
        if (e == nullptr)
            throw std::runtime_error("no entry " + id.toStdString());
        return *e;
    }

    // Ends a pending restyle as the view does: by the presenter's own timer
    // (the event loop left running), or by a caller that cannot wait.
    void settleRestyle(bool byTimer)
    {
        if (!byTimer) {
            presenter.finishRestyle();
            return;
        }
        QElapsedTimer waited;
        waited.start();
        // The time limit ends the loop if the timer does not fire. Nothing is asserted here, so
        // callers check hasPendingRestyle() afterwards to tell a settled presenter from a
        // timed-out wait.
        while (presenter.hasPendingRestyle() && waited.elapsed() < test::kEventTimeoutMs) {
            // Timers fire from the event loop, and no loop runs during a test, so it is turned by
            // hand, for at most 20 ms a round.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // processEvents returns as soon as nothing is queued; the pause keeps the wait from
            // spinning at full load.
            QThread::msleep(5);
        }
    }

    // Message of the latest display() or displayKernelAngle() call; some tests also pass it
    // straight to update().
    QString error;
};

// A linear record 40 units long along X from the origin, good enough to display as it is. Tests
// for refusals spoil one property of it.
DimensionRecord linear(const QString& id)
{
    return test::linearRecord(id, gp_Pnt(0, 0, 0), gp_Pnt(40, 0, 0));
}

// One member of a progressive group: measured from the origin to a feature at (x, 10, 0), with the
// group's baseline through y = -10. The order is given apart from x, so tests can display members
// out of order. Members with the same group string are laid out together.
DimensionRecord member(const QString& id, const QString& group, int order, double x)
{
    return test::progressiveRecord(id, group, order, gp_Pnt(0, 0, 0), gp_Pnt(x, 10, 0), gp_Pnt(0, -10, 0));
}

// Shows each family of dimension once and checks which entry fields it fills: a lone label, a
// label with leader line and arrow, or a label with three pieces of line work.
TEST_F(DimensionPresenterTest, EveryKindGetsItsPresentation)
{
    const TopoDS_Edge circle = test::circleEdge(gp_Pnt(20, 10, 0), 4.0);
    // Text stands for a label and nothing else, Leader for a label with a leader line and an
    // arrowhead. Radius and diameter records fall under Leader when displayed.
    enum Family { Text, Leader };
    const struct {
        DimensionRecord record;
        Family family;
    } cases[] = {
        { test::textRecord("face_angle", DimensionKind::FaceAngle, gp_Pnt(1, 1, 0), 30), Text },
        { test::textRecord("edge_face_angle", DimensionKind::EdgeFaceAngle, gp_Pnt(1, 1, 0), 30), Text },
        { test::textRecord("three_point_angle", DimensionKind::ThreePointAngle, gp_Pnt(1, 1, 0), 30), Text },
        { test::textRecord("arc_length", DimensionKind::ArcLength, gp_Pnt(1, 1, 0), 3), Text },
        { test::textRecord("wire_length", DimensionKind::WireLength, gp_Pnt(1, 1, 0), 3), Text },
        { test::textRecord("face_area", DimensionKind::FaceArea, gp_Pnt(1, 1, 0), 800), Text },
        { test::textRecord("part_volume", DimensionKind::PartVolume, gp_Pnt(1, 1, 0), 8000), Text },
        { test::textRecord("bounding_box", DimensionKind::BoundingBox, gp_Pnt(1, 1, 0), 40), Text },
        { test::leaderRecord("leader", gp_Pnt(0, 20, 10), gp_Pnt(10, 30, 10), "NOTE"), Leader },
        { test::radialRecord("radius", DimensionKind::Radius, circle, 4), Leader },
        { test::radialRecord("diameter", DimensionKind::Diameter, circle, 8), Leader },
        { test::radialRecord("diameter_leader", DimensionKind::DiameterLeader, circle, 8), Leader },
    };
    for (const auto& c : cases) {
        // Names the record in failure messages, since the same assertions run for twelve of them.
        SCOPED_TRACE(c.record.id.toStdString());
        ASSERT_TRUE(display(c.record)) << error.toStdString();
        const DimensionPresenter::Entry& e = entry(c.record.id);
        EXPECT_TRUE(shown(e.object));
        // The line must be missing for Text as well as present for Leader, so a field filled for
        // the wrong family fails too.
        EXPECT_EQ(e.leaderLine.IsNull(), c.family != Leader);
        EXPECT_EQ(shown(e.leaderLine), c.family == Leader);
        EXPECT_EQ(shown(e.leaderArrow), c.family == Leader);
        // Neither family uses the kernel's own dimension object; the visible object is a plain
        // text label.
        EXPECT_TRUE(e.dimension.IsNull());
        EXPECT_FALSE(Handle(AIS_TextLabel)::DownCast(e.object).IsNull());
        EXPECT_FALSE(e.customLinear);
    }
    // Every linear kind with a plane is custom line work.
    for (DimensionKind kind : { DimensionKind::EdgeLength, DimensionKind::PointDistance, DimensionKind::MinimumDistance,
             DimensionKind::Coordinate, DimensionKind::CenterDistance, DimensionKind::AxisDistance,
             DimensionKind::ParallelFaceDistance }) {
        // The enum number goes into the id because the presenter refuses a second entry with the
        // same id, and these seven are all kept side by side.
        DimensionRecord record = linear(QStringLiteral("linear%1").arg(static_cast<int>(kind)));
        record.type = kind;
        ASSERT_TRUE(display(record)) << error.toStdString();
        const DimensionPresenter::Entry& e = entry(record.id);
        EXPECT_TRUE(e.customLinear);
        // Asserted, not just expected, because a later test relies on the same three objects: the
        // loop below would pass without checking anything on an empty list.
        ASSERT_EQ(e.linearObjects.size(), 3u);
        for (const auto& object : e.linearObjects)
            EXPECT_TRUE(shown(object));
        EXPECT_TRUE(shown(e.object));
        // The entry keeps the record it was built from, which can be matched by its id.
        EXPECT_EQ(e.linearRecord.id, record.id);
    }
    // An angle is line work of its own too (the arc with the rays, two
    // arrowheads) and its value a label facing the viewer, in the dimension
    // colour, drawn over the part.
    ASSERT_TRUE(display(test::angleRecord("angle", 90))) << error.toStdString();
    const DimensionPresenter::Entry& angle = entry("angle");
    EXPECT_TRUE(angle.customLinear);
    EXPECT_TRUE(angle.dimension.IsNull());
    ASSERT_EQ(angle.linearObjects.size(), 3u);
    for (const auto& object : angle.linearObjects)
        EXPECT_TRUE(shown(object));
    const Handle(AIS_TextLabel) value = Handle(AIS_TextLabel)::DownCast(angle.object);
    ASSERT_FALSE(value.IsNull());
    EXPECT_TRUE(shown(value));
    EXPECT_FALSE(value->HasOrientation3D());
    EXPECT_EQ(value->Attributes()->TextAspect()->Aspect()->Color().Name(), Quantity_NOC_YELLOW);
    EXPECT_EQ(value->Attributes()->TextAspect()->Aspect()->Style(), Aspect_TOST_ANNOTATION);
    EXPECT_EQ(angle.linearRecord.id, QStringLiteral("angle"));
    // Twelve table cases, seven linear kinds and one angle make 20, so no display replaced or
    // dropped an earlier entry.
    EXPECT_EQ(presenter.entries().size(), 20u);
}

// Each record is sound but for one defect. A refusal must give its message and leave neither an
// entry nor an object in the context.
TEST_F(DimensionPresenterTest, RefusedRecordsLeaveNothing)
{
    // An empty id is refused before anything else can go wrong with it, as the rest of the record
    // is sound.
    DimensionRecord noId = linear("");
    DimensionRecord radiusTwoRefs
        = test::radialRecord("r2", DimensionKind::Radius, test::circleEdge(gp_Pnt(0, 0, 0), 3.0), 3.0);
    // A radius is measured on one circle; a second reference makes the record incomplete even
    // though both name the same edge.
    radiusTwoRefs.references.push_back(radiusTwoRefs.references.front());
    DimensionRecord linearNoPlane = linear("np");
    linearNoPlane.placement.hasPlane = false;
    DimensionRecord noGroup = member("p", "", 0, 10);
    DimensionRecord notCoordinate = member("p", "g", 0, 10);
    // The record still carries its group, but a progressive member has to be of the kind its
    // builder gave it, so the changed type is refused with the progressive message and not treated
    // as a plain distance.
    notCoordinate.type = DimensionKind::PointDistance;
    DimensionRecord onePoint = member("p", "g", 0, 10);
    onePoint.measurementPoints.pop_back();
    DimensionRecord noPlane = member("p", "g", 0, 10);
    noPlane.placement.hasPlane = false;
    DimensionRecord noDirection = member("p", "g", 0, 10);
    noDirection.placement.hasDirection = false;
    const struct {
        DimensionRecord record;
        const char* message;
    } cases[] = {
        { noId, "Dimension has no id" },
        { radiusTwoRefs, "Dimension record is incomplete" },
        { linearNoPlane, "Dimension record is incomplete" },
        { noGroup, "Progressive dimension record is incomplete" },
        { notCoordinate, "Progressive dimension record is incomplete" },
        { onePoint, "Progressive dimension record is incomplete" },
        { noPlane, "Progressive dimension record is incomplete" },
        { noDirection, "Progressive dimension record is incomplete" },
    };
    // The cases share one presenter, so anything a refused record left behind would also show up
    // in the cases after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(display(c.record));
        EXPECT_EQ(error, c.message);
        EXPECT_TRUE(presenter.entries().empty());
        // Asking the context as well as the entry list catches objects that were displayed before
        // the refusal and then not taken down.
        AIS_ListOfInteractive displayed;
        context->DisplayedObjects(displayed);
        EXPECT_EQ(displayed.Size(), 0);
    }
}

// The second record with the same id is of another family, so the check goes by id alone, and the
// first entry keeps its very object and its linear form.
TEST_F(DimensionPresenterTest, DuplicateIdKeepsTheFirst)
{
    ASSERT_TRUE(display(linear("a")));
    const Handle(AIS_InteractiveObject) first = entry("a").object;
    DimensionRecord again = test::leaderRecord("a", gp_Pnt(0, 0, 0), gp_Pnt(5, 5, 0), "X");
    EXPECT_FALSE(display(again));
    EXPECT_EQ(error, "Dimension a is already displayed");
    ASSERT_EQ(presenter.entries().size(), 1u);
    EXPECT_EQ(entry("a").object, first);
    EXPECT_TRUE(entry("a").customLinear);
    // Ids are compared exactly.
    EXPECT_TRUE(display(linear("A")));
}

// Two switches decide what is seen: the visibility of the record and that of the presenter. An
// object is displayed when both are on, and turning one off must not forget the other.
TEST_F(DimensionPresenterTest, HiddenRecordsAndHiddenPresenter)
{
    DimensionRecord hidden = linear("hidden");
    hidden.visible = false;
    ASSERT_TRUE(display(hidden));
    EXPECT_FALSE(shown(entry("hidden").object));
    EXPECT_FALSE(shown(entry("hidden").linearObjects[0]));

    // A hidden presenter still accepts records and builds their entries; display() reports success
    // although nothing appears.
    presenter.setVisible(false);
    ASSERT_TRUE(display(test::leaderRecord("leader", gp_Pnt(0, 0, 0), gp_Pnt(5, 5, 0), "X")));
    ASSERT_TRUE(display(test::textRecord("area", DimensionKind::FaceArea, gp_Pnt(1, 1, 0), 5)));
    ASSERT_TRUE(display(test::angleRecord("angle", 90)));
    for (const auto& e : presenter.entries())
        EXPECT_FALSE(shown(e.object)) << e.id.toStdString();

    // Brings back the three dimensions displayed in the meantime, but not the entry whose own
    // record is hidden.
    presenter.setVisible(true);
    EXPECT_FALSE(shown(entry("hidden").object));
    EXPECT_TRUE(shown(entry("leader").object));
    EXPECT_TRUE(shown(entry("leader").leaderLine));
    EXPECT_TRUE(shown(entry("area").object));
    EXPECT_TRUE(shown(entry("angle").object));

    // Covers the label and its line work alike, though the entry was first displayed hidden.
    EXPECT_TRUE(presenter.setDimensionVisible("hidden", true));
    EXPECT_TRUE(shown(entry("hidden").object));
    for (const auto& object : entry("hidden").linearObjects)
        EXPECT_TRUE(shown(object));
    EXPECT_TRUE(presenter.setDimensionVisible("leader", false));
    EXPECT_FALSE(shown(entry("leader").object));
    EXPECT_FALSE(shown(entry("leader").leaderArrow));
    // An unknown id is reported with false and changes nothing.
    EXPECT_FALSE(presenter.setDimensionVisible("nobody", true));

    presenter.setVisible(false);
    AIS_ListOfInteractive displayed;
    context->DisplayedObjects(displayed);
    EXPECT_EQ(displayed.Size(), 0);
}

// update() removes the entry with the record's id, if there is one, and displays the new record in
// its place. It is not a rollback: when the new record is refused, the old dimension is gone.
TEST_F(DimensionPresenterTest, UpdateReplacesOrDisplays)
{
    // An id not yet shown is simply displayed.
    QString error2;
    ASSERT_TRUE(presenter.update(linear("a"), error2));
    // Handles to the old objects are kept so that, after the entry has been replaced, the context
    // can still be asked whether they were taken down.
    const Handle(AIS_InteractiveObject) old = entry("a").object;
    const Handle(AIS_InteractiveObject) oldLines = entry("a").linearObjects[0];
    ASSERT_TRUE(display(linear("b")));

    // Into another family, keeping the other entries.
    ASSERT_TRUE(presenter.update(test::leaderRecord("a", gp_Pnt(0, 0, 0), gp_Pnt(5, 5, 0), "X"), error2));
    ASSERT_EQ(presenter.entries().size(), 2u);
    // The replaced entry moves to the end: a, b becomes b, a. Code that walks the entries in order
    // sees an updated dimension last.
    EXPECT_EQ(presenter.entries()[0].id, "b");
    EXPECT_FALSE(shown(old));
    EXPECT_FALSE(shown(oldLines));
    EXPECT_FALSE(entry("a").leaderLine.IsNull());

    // A failing replacement still removes the old presentation.
    EXPECT_FALSE(presenter.update(test::leaderRecord("a", gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 0), "X"), error2));
    EXPECT_EQ(error2, "Leader note is too short");
    EXPECT_EQ(presenter.findEntry("a"), nullptr);
    ASSERT_EQ(presenter.entries().size(), 1u);
}

// Maps a picked object back to its dimension. Whichever part of an entry is given, label, arrow,
// baseline or line work, the answer is the id of the entry that holds it.
TEST_F(DimensionPresenterTest, ObjectIds)
{
    ASSERT_TRUE(display(linear("lin")));
    ASSERT_TRUE(display(test::leaderRecord("note", gp_Pnt(0, 0, 0), gp_Pnt(5, 5, 0), "X")));
    ASSERT_TRUE(display(member("m1", "g", 0, 10)));
    ASSERT_TRUE(display(member("m2", "g", 1, 25)));
    for (const auto& e : presenter.entries()) {
        for (const auto& object :
            { e.object, e.leaderLine, e.leaderArrow, e.groupBaseline, e.groupOrigin, e.memberLines, e.memberArrow }) {
            // Each family fills just some of these fields, and in a group one member alone holds
            // the baseline and origin, so null handles are passed over.
            if (!object.IsNull()) {
                EXPECT_EQ(presenter.dimensionIdForObject(object), e.id);
            }
        }
        for (const auto& object : e.linearObjects)
            EXPECT_EQ(presenter.dimensionIdForObject(object), e.id);
    }
    QString previewError;
    ASSERT_TRUE(presenter.showPreview(linear("preview"), previewError));
    ASSERT_FALSE(presenter.previewObjects().empty());
    // Preview objects belong to no entry and give an empty id, as do a label the presenter did not
    // make and a null handle.
    for (const auto& object : presenter.previewObjects())
        EXPECT_TRUE(presenter.dimensionIdForObject(object).isEmpty());
    EXPECT_TRUE(presenter.dimensionIdForObject(new AIS_TextLabel()).isEmpty());
    EXPECT_TRUE(presenter.dimensionIdForObject(Handle(AIS_InteractiveObject)()).isEmpty());
}

// setWorldUnitsPerPixel() restyles existing entries straight away. Labels and line work are moved
// in place, kernel dimensions get new arrow lengths, and unusable or practically equal scales are
// ignored.
TEST_F(DimensionPresenterTest, ViewScaleChangesRestyle)
{
    ASSERT_TRUE(display(linear("lin")));
    ASSERT_TRUE(display(test::leaderRecord("note", gp_Pnt(0, 0, 0), gp_Pnt(5, 5, 0), "X")));
    ASSERT_TRUE(display(test::textRecord("area", DimensionKind::FaceArea, gp_Pnt(1, 1, 0), 5)));
    ASSERT_TRUE(displayKernelAngle("angle", 50));
    const auto heightOf = [&](const QString& id) { return entry(id).object->Attributes()->TextAspect()->Height(); };
    const auto arrowOf
        = [&](const QString& id) { return entry(id).dimension->DimensionAspect()->ArrowAspect()->Length(); };
    // Without a view scale the angle's arrows are value x 0.16 long.
    EXPECT_DOUBLE_EQ(arrowOf("angle"), 8.0);
    EXPECT_DOUBLE_EQ(entry("angle").dimension->GetFlyout(), 16.0);

    // Zero, negative, infinite and not-a-number scales are refused. The stored scale stays 0,
    // which stands for no scale set, and the label object is untouched.
    for (double ignored : { 0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("") }) {
        const Handle(AIS_InteractiveObject) before = entry("lin").object;
        presenter.setWorldUnitsPerPixel(ignored);
        EXPECT_EQ(presenter.worldUnitsPerPixel(), 0.0);
        EXPECT_EQ(entry("lin").object, before);
    }

    presenter.setWorldUnitsPerPixel(0.5);
    EXPECT_DOUBLE_EQ(presenter.worldUnitsPerPixel(), 0.5);
    // 16 pixel arrows at half a unit a pixel; the flyout stays as it was.
    EXPECT_DOUBLE_EQ(arrowOf("angle"), 8.0);
    const Handle(AIS_InteractiveObject) linLabel = entry("lin").object;
    const Handle(AIS_InteractiveObject) noteLabel = entry("note").object;
    const Handle(AIS_InteractiveObject) areaLabel = entry("area").object;

    // A relative change of 1e-10 counts as no change. The stored scale remains exactly 0.5, since
    // a comparison of doubles would notice the difference.
    presenter.setWorldUnitsPerPixel(0.5 * (1 + 1e-10));
    EXPECT_EQ(entry("lin").object, linLabel);
    EXPECT_DOUBLE_EQ(presenter.worldUnitsPerPixel(), 0.5);

    const Handle(AIS_InteractiveObject) noteLine = entry("note").leaderLine;
    // Copied as a point, because the restyle moves this same label object and its old position
    // could not be read from it later.
    const gp_Pnt linAt = Handle(AIS_TextLabel)::DownCast(linLabel)->Position();
    presenter.setWorldUnitsPerPixel(0.25);
    // 16 pixels at 0.25 units a pixel are 4 units, half the length at the previous scale.
    EXPECT_DOUBLE_EQ(arrowOf("angle"), 4.0);
    // Labels and line work keep their objects, moved and reshaped to where a
    // presenter shown fresh at the new scale puts them.
    const Handle(AIS_InteractiveContext) otherContext = test::makeWindowlessContext();
    // Needs a context of its own; the scale is set before its records are displayed, so their
    // layout is made at 0.25 from the start.
    DimensionPresenter fresh(otherContext);
    fresh.setWorldUnitsPerPixel(0.25);
    QString ignored;
    ASSERT_TRUE(fresh.display(linear("lin"), ignored));
    ASSERT_TRUE(fresh.display(test::leaderRecord("note", gp_Pnt(0, 0, 0), gp_Pnt(5, 5, 0), "X"), ignored));
    const auto positionOf = [](const Handle(AIS_InteractiveObject) & label) {
        return Handle(AIS_TextLabel)::DownCast(label)->Position();
    };
    EXPECT_EQ(entry("lin").object, linLabel);
    EXPECT_TRUE(shown(linLabel));
    EXPECT_TRUE(test::samePoint(positionOf(linLabel), positionOf(fresh.findEntry("lin")->object)));
    // The dimension line 25 pixels off the measured points and the text 0.15
    // of its 32 pixels above it: 29.8 pixels, 14.9 units before, 7.45 now.
    EXPECT_NEAR(linAt.Distance(positionOf(linLabel)), 7.45, 1e-9);
    EXPECT_EQ(entry("note").object, noteLabel);
    EXPECT_EQ(entry("note").leaderLine, noteLine);
    EXPECT_TRUE(shown(noteLine));
    const auto noteEnds = test::edgeEnds(test::shapeOf(noteLine));
    const auto freshEnds = test::edgeEnds(test::shapeOf(fresh.findEntry("note")->leaderLine));
    // Must hold before the loop, which indexes both lists with one counter.
    ASSERT_EQ(noteEnds.size(), freshEnds.size());
    for (std::size_t i = 0; i < noteEnds.size(); ++i) {
        EXPECT_TRUE(test::samePoint(noteEnds[i].first, freshEnds[i].first));
        EXPECT_TRUE(test::samePoint(noteEnds[i].second, freshEnds[i].second));
    }
    // Plain text labels keep their object and the height they were made with.
    EXPECT_EQ(entry("area").object, areaLabel);
    EXPECT_DOUBLE_EQ(heightOf("area"), 32.0);

    // A drawing scale sizes labels from millimetres: 3.5 / 0.5 / 0.25 = 28.
    presenter.setDrawingScale(0.5);
    EXPECT_DOUBLE_EQ(heightOf("lin"), 28.0);
    EXPECT_DOUBLE_EQ(heightOf("note"), 28.0);
    EXPECT_DOUBLE_EQ(heightOf("area"), 32.0);
    // The kernel's text height is in model units, so 3.5 / 0.5 = 7 is not divided by the view
    // scale. The labels above are sized in pixels and take that further step to 28.
    EXPECT_DOUBLE_EQ(entry("angle").dimension->DimensionAspect()->TextAspect()->Height(), 7.0);
    // A negative drawing scale switches paper sizing off: the stored value becomes 0 and the
    // labels return to their 32 pixels.
    presenter.setDrawingScale(-3.0);
    EXPECT_EQ(presenter.drawingScale(), 0.0);
    EXPECT_DOUBLE_EQ(heightOf("lin"), 32.0);
}

// The diagonal of what the context computed for the object (mode 0): it
// follows the kernel dimension's text height and arrow size.
double computedExtent(const Handle(AIS_InteractiveContext) & context, const Handle(AIS_InteractiveObject) & object)
{
    const Handle(PrsMgr_Presentation) prs = context->MainPrsMgr()->Presentation(object, 0);
    // With no presentation computed yet the result is 0, which the callers rule out before they
    // compare sizes.
    if (prs.IsNull())
        return 0.0;
    const Bnd_Box box = prs->MinMaxValues();
    // A void box has no corners and Bnd_Box throws when asked for them, so it is tested first.
    return box.IsVoid() ? 0.0 : box.CornerMin().Distance(box.CornerMax());
}

// On a scale change the kernel dimension's aspect is updated at once, while its costly computed
// geometry waits until the zoom settles. Comparing computed sizes, not aspects, shows when the
// second step has happened.
TEST_F(DimensionPresenterTest, KernelDimensionsComputeOnceTheZoomSettles)
{
    // What an angle looks like when shown fresh at each scale; a restyle keeps
    // the flyout it was shown with (16 at half a unit a pixel).
    const auto freshExtent = [](double unitsPerPixel) {
        const Handle(AIS_InteractiveContext) other = test::makeWindowlessContext();
        DimensionPresenter fresh(other);
        fresh.setWorldUnitsPerPixel(unitsPerPixel);
        QString ignored;
        EXPECT_TRUE(showKernelAngle(fresh, test::angleRecord("angle", 90), ignored));
        const DimensionPresenter::Entry* shownAngle = fresh.findEntry("angle");
        shownAngle->dimension->SetFlyout(16.0);
        // A new flyout does not reach the computed geometry by itself, so the object is
        // redisplayed before it is measured. The false argument leaves out the viewer update.
        other->Redisplay(shownAngle->object, Standard_False);
        return computedExtent(other, shownAngle->object);
    };
    const double atHalf = freshExtent(0.5);
    const double atQuarter = freshExtent(0.25);
    ASSERT_GT(atHalf, 0.0);
    // The two sizes must differ clearly, or the checks below could not tell a finished restyle
    // from one that has not run.
    ASSERT_GT(std::abs(atHalf - atQuarter), 1e-3);

    for (const bool byTimer : { true, false }) {
        SCOPED_TRACE(byTimer ? "settled by the timer" : "finished by the caller");
        // The second round reuses the presenter left at 0.25. Emptying it first means that going
        // back to 0.5 finds no entry to restyle and leaves nothing pending.
        presenter.removeAll();
        presenter.setWorldUnitsPerPixel(0.5);
        ASSERT_TRUE(displayKernelAngle("angle", 90));
        ASSERT_TRUE(display(test::textRecord("area", DimensionKind::FaceArea, gp_Pnt(1, 1, 0), 800)));
        EXPECT_FALSE(presenter.hasPendingRestyle());
        EXPECT_NEAR(computedExtent(context, entry("angle").object), atHalf, 1e-9);

        // Two wheel steps: the aspect follows at once, the computed look waits.
        presenter.setWorldUnitsPerPixel(0.3);
        presenter.setWorldUnitsPerPixel(0.25);
        EXPECT_DOUBLE_EQ(entry("angle").dimension->DimensionAspect()->ArrowAspect()->Length(), 4.0);
        EXPECT_TRUE(presenter.hasPendingRestyle());
        // The computed size is still that of 0.5 although the arrow length already reads 4: the
        // aspect and the drawn geometry differ until the restyle is finished.
        EXPECT_NEAR(computedExtent(context, entry("angle").object), atHalf, 1e-9);

        settleRestyle(byTimer);
        EXPECT_FALSE(presenter.hasPendingRestyle());
        EXPECT_NEAR(computedExtent(context, entry("angle").object), atQuarter, 1e-9);
        EXPECT_TRUE(shown(entry("angle").object));
    }
}

// continueRestyle() takes a time budget and returns whether work is left, so a long restyle can be
// spread over several turns of the event loop.
TEST_F(DimensionPresenterTest, KernelDimensionsSettleInSlices)
{
    presenter.setWorldUnitsPerPixel(0.5);
    const std::vector<QString> ids { "a1", "a2", "a3" };
    for (const QString& id : ids)
        ASSERT_TRUE(displayKernelAngle(id, 90));
    std::vector<double> atHalf;
    for (const QString& id : ids)
        atHalf.push_back(computedExtent(context, entry(id).object));
    presenter.setWorldUnitsPerPixel(0.25);

    // A budget that is spent at once still computes one dimension a slice,
    // in entry order, and says whether any are left.
    for (std::size_t slice = 0; slice < ids.size(); ++slice) {
        SCOPED_TRACE(slice);
        // With three angles the calls return true, true and false: the last one computes a3 and
        // reports that nothing remains.
        EXPECT_EQ(presenter.continueRestyle(0), slice + 1 < ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const double extent = computedExtent(context, entry(ids[i]).object);
            // Arrows shrink from 8 to 4 units, so a computed angle must have become smaller, while
            // those after the current slice keep their old size to within 1e-9.
            if (i <= slice)
                EXPECT_LT(extent, atHalf[i] - 1e-3);
            else
                EXPECT_NEAR(extent, atHalf[i], 1e-9);
        }
    }
    EXPECT_FALSE(presenter.hasPendingRestyle());
    // Calling again with nothing pending is allowed and returns false.
    EXPECT_FALSE(presenter.continueRestyle(0));
}

// The height of the text box the kernel measured when it last computed the
// label (in pixels: the label keeps its screen size).
double computedLabelHeight(const Handle(AIS_InteractiveContext) & context, const Handle(AIS_InteractiveObject) & label)
{
    const Handle(PrsMgr_Presentation) prs = context->MainPrsMgr()->Presentation(label, 0);
    // The group list is checked before First(), as an empty sequence has no first element to give.
    if (prs.IsNull() || prs->Groups().IsEmpty())
        return 0.0;
    const Graphic3d_BndBox4f& box = prs->Groups().First()->BoundingBox();
    return box.IsValid() ? box.CornerMax().y() - box.CornerMin().y() : 0.0;
}

// Labels take part in the deferred computing too once a drawing scale sizes them, because a zoom
// then changes their height in pixels and not just their position.
TEST_F(DimensionPresenterTest, LabelsSizedOnPaperComputeOnceTheZoomSettles)
{
    // At 1:2 a 3.5 mm text is 7 units high: 14 pixels at half a unit a pixel,
    // 28 at a quarter.
    presenter.setWorldUnitsPerPixel(0.5);
    presenter.setDrawingScale(0.5);
    ASSERT_TRUE(display(linear("lin")));
    const Handle(AIS_InteractiveObject) label = entry("lin").object;
    const double before = computedLabelHeight(context, label);
    ASSERT_GT(before, 0.0);

    presenter.setWorldUnitsPerPixel(0.25);
    EXPECT_EQ(entry("lin").object, label);
    EXPECT_DOUBLE_EQ(label->Attributes()->TextAspect()->Height(), 28.0);
    EXPECT_TRUE(presenter.hasPendingRestyle());
    // The aspect already says 28 pixels, yet the measured box is the one computed at 14.
    EXPECT_DOUBLE_EQ(computedLabelHeight(context, label), before);

    presenter.finishRestyle();
    EXPECT_FALSE(presenter.hasPendingRestyle());
    // 28 / 14 = 2. The tolerance allows for a measured text box that does not grow in exact
    // proportion to the font height.
    EXPECT_NEAR(computedLabelHeight(context, label) / before, 2.0, 0.15);
    EXPECT_TRUE(shown(label));
}

// Pending work belongs to entries: replacing or removing the last waiting entry must end it, so
// that no later step touches an object that is gone.
TEST_F(DimensionPresenterTest, PendingRestyleEndsWithItsEntry)
{
    presenter.setWorldUnitsPerPixel(0.5);
    ASSERT_TRUE(displayKernelAngle("angle", 90));
    presenter.setWorldUnitsPerPixel(0.25);
    ASSERT_TRUE(presenter.hasPendingRestyle());
    // An updated record is built at the current scale and needs nothing more.
    ASSERT_TRUE(presenter.update(test::angleRecord("angle", 90), error)) << error.toStdString();
    EXPECT_FALSE(presenter.hasPendingRestyle());

    // Another id is needed because "angle" is still displayed, now as the presenter's own line
    // work after the update.
    ASSERT_TRUE(displayKernelAngle("kernel", 90));
    presenter.setWorldUnitsPerPixel(0.5);
    ASSERT_TRUE(presenter.hasPendingRestyle());
    presenter.removeAll();
    EXPECT_FALSE(presenter.hasPendingRestyle());
    // Finishing with no entries left must simply do nothing.
    presenter.finishRestyle();
}

// followViewScale() differs from setWorldUnitsPerPixel() in that it stores the scale and defers
// the whole restyle: label positions and arrow lengths both stay as they were until the camera
// settles, by timer or by an explicit finish.
TEST_F(DimensionPresenterTest, FollowedViewScaleRestylesOnceTheCameraSettles)
{
    const auto positionOf = [](const Handle(AIS_InteractiveObject) & label) {
        return Handle(AIS_TextLabel)::DownCast(label)->Position();
    };
    const auto arrowOf
        = [&](const QString& id) { return entry(id).dimension->DimensionAspect()->ArrowAspect()->Length(); };
    // Where a presenter shown fresh at a quarter of a unit a pixel puts them.
    const Handle(AIS_InteractiveContext) otherContext = test::makeWindowlessContext();
    DimensionPresenter fresh(otherContext);
    fresh.setWorldUnitsPerPixel(0.25);
    QString ignored;
    ASSERT_TRUE(fresh.display(linear("lin"), ignored));
    // m1 alone is enough as reference: its label is expected at the same place whether or not m2
    // shares the group.
    ASSERT_TRUE(fresh.display(member("m1", "g", 0, 10), ignored));
    const gp_Pnt freshLin = positionOf(fresh.findEntry("lin")->object);
    const gp_Pnt freshMember = positionOf(fresh.findEntry("m1")->object);

    for (const bool byTimer : { true, false }) {
        SCOPED_TRACE(byTimer ? "settled by the timer" : "finished by the caller");
        presenter.removeAll();
        presenter.setWorldUnitsPerPixel(0.5);
        ASSERT_TRUE(display(linear("lin")));
        ASSERT_TRUE(display(member("m1", "g", 0, 10)));
        ASSERT_TRUE(display(member("m2", "g", 1, 20)));
        ASSERT_TRUE(displayKernelAngle("angle", 90));
        const Handle(AIS_InteractiveObject) linLabel = entry("lin").object;
        // Positions are saved as points, since the labels are moved in place when the restyle
        // runs.
        const gp_Pnt linAt = positionOf(linLabel);
        const gp_Pnt memberAt = positionOf(entry("m1").object);

        // Two wheel steps: the scale is taken at once, the entries wait.
        presenter.followViewScale(0.3);
        presenter.followViewScale(0.25);
        EXPECT_DOUBLE_EQ(presenter.worldUnitsPerPixel(), 0.25);
        EXPECT_TRUE(presenter.hasPendingRestyle());
        EXPECT_TRUE(test::samePoint(positionOf(linLabel), linAt));
        EXPECT_TRUE(test::samePoint(positionOf(entry("m1").object), memberAt));
        // Still 16 x 0.5 = 8. Here even the aspect waits, unlike after setWorldUnitsPerPixel().
        EXPECT_DOUBLE_EQ(arrowOf("angle"), 8.0);
        // A record shown meanwhile is built at the new scale and needs nothing.
        ASSERT_TRUE(display(linear("late")));
        // The flag is kept per entry, so a newcomer is not marked although the older entries are
        // still waiting.
        EXPECT_FALSE(entry("late").restylePending);

        settleRestyle(byTimer);
        EXPECT_FALSE(presenter.hasPendingRestyle());
        EXPECT_EQ(entry("lin").object, linLabel);
        EXPECT_TRUE(test::samePoint(positionOf(linLabel), freshLin));
        EXPECT_TRUE(test::samePoint(positionOf(entry("m1").object), freshMember));
        EXPECT_DOUBLE_EQ(arrowOf("angle"), 4.0);
        EXPECT_TRUE(shown(entry("angle").object));
    }
}

// Deferred work is sliced per entry, except that a progressive group is restyled as one unit,
// because its members share a baseline and a layout.
TEST_F(DimensionPresenterTest, FollowedViewScaleRestylesInSlicesAndGroupsWhole)
{
    presenter.setWorldUnitsPerPixel(0.5);
    ASSERT_TRUE(display(linear("a")));
    ASSERT_TRUE(display(member("m1", "g", 0, 10)));
    ASSERT_TRUE(display(member("m2", "g", 1, 20)));
    ASSERT_TRUE(display(linear("b")));
    presenter.followViewScale(0.25);
    // Lists the waiting ids in entry order, with a space after each, so the expected strings end
    // in a space while something is pending.
    const auto pending = [&] {
        QString ids;
        for (const auto& e : presenter.entries())
            if (e.restylePending)
                ids += e.id + ' ';
        return ids;
    };
    // A spent budget still restyles one entry a slice, in entry order; a
    // group's first member brings the whole group along.
    EXPECT_TRUE(presenter.continueRestyle(0));
    // Starting from a, m1, m2, b: the first slice does a, the second does m1 and takes m2 with it,
    // the third does b and returns false.
    EXPECT_EQ(pending(), "m1 m2 b ");
    EXPECT_TRUE(presenter.continueRestyle(0));
    EXPECT_EQ(pending(), "b ");
    EXPECT_FALSE(presenter.continueRestyle(0));
    EXPECT_EQ(pending(), "");
    // An unchanged or unusable scale leaves nothing to do.
    for (const double same : { 0.25, 0.0, -1.0, std::nan("") }) {
        presenter.followViewScale(same);
        EXPECT_FALSE(presenter.hasPendingRestyle()) << same;
    }
}

// Changes several entries in one call. Entries not named, such as m2, keep their own visibility,
// and an unknown id is ignored without disturbing the others.
TEST_F(DimensionPresenterTest, VisibilityInOneBatch)
{
    ASSERT_TRUE(display(linear("lin")));
    ASSERT_TRUE(display(test::leaderRecord("note", gp_Pnt(0, 0, 0), gp_Pnt(5, 5, 0), "X")));
    ASSERT_TRUE(display(member("m1", "g", 0, 10)));
    ASSERT_TRUE(display(member("m2", "g", 1, 20)));

    presenter.setDimensionsVisibility({ { "lin", false }, { "note", true }, { "m1", false }, { "nobody", false } });
    EXPECT_FALSE(entry("lin").visible);
    for (const auto& object : entry("lin").linearObjects)
        EXPECT_FALSE(shown(object));
    EXPECT_FALSE(shown(entry("lin").object));
    EXPECT_TRUE(shown(entry("note").object));
    EXPECT_TRUE(shown(entry("note").leaderLine));
    // The group was laid out again without its hidden member: the other one
    // holds the baseline now.
    EXPECT_FALSE(shown(entry("m1").object));
    EXPECT_TRUE(shown(entry("m2").object));
    EXPECT_TRUE(shown(entry("m2").groupBaseline));

    // With m1 back, the group is laid out once more and the baseline returns to it, as it comes
    // before m2 in the group's order.
    presenter.setDimensionsVisibility({ { "lin", true }, { "m1", true } });
    EXPECT_TRUE(shown(entry("lin").object));
    EXPECT_TRUE(shown(entry("m1").object));
    EXPECT_TRUE(shown(entry("m1").groupBaseline));
}

// The same sizes as above, but for a kernel angle first displayed with the scale already set: 16
// pixels at 0.5 give 8 units.
TEST_F(DimensionPresenterTest, AngleSizedByViewScale)
{
    presenter.setWorldUnitsPerPixel(0.5);
    ASSERT_TRUE(displayKernelAngle("angle", 90));
    const DimensionPresenter::Entry& e = entry("angle");
    EXPECT_DOUBLE_EQ(e.dimension->DimensionAspect()->ArrowAspect()->Length(), 8.0);
    EXPECT_DOUBLE_EQ(e.dimension->GetFlyout(), 16.0);
    // The kernel holds an angle in radians. Model and display units are both set so that it
    // converts the value to degrees for its text.
    EXPECT_STREQ(e.dimension->GetDisplayUnits().ToCString(), "deg");
    EXPECT_STREQ(e.dimension->GetModelUnits().ToCString(), "rad");
}

// Previews live beside the entries and have no id. What is filled depends on the call: a kernel
// dimension, a list of objects, or a label with leader line and arrow. Starting a new preview
// takes down the earlier one whichever form it had.
TEST_F(DimensionPresenterTest, Previews)
{
    QString previewError;
    // A progressive member alone is previewed as the kernel's dimension.
    ASSERT_TRUE(presenter.showPreview(member("p", "g", 0, 10), previewError)) << previewError.toStdString();
    const Handle(PrsDim_Dimension) kernel = presenter.previewDimension();
    ASSERT_FALSE(kernel.IsNull());
    EXPECT_TRUE(shown(kernel));
    EXPECT_EQ(kernel->DimensionAspect()->LineAspect()->Aspect()->Color().Name(), Quantity_NOC_CYAN);
    EXPECT_TRUE(presenter.dimensionIdForObject(kernel).isEmpty());

    // An angle is previewed as it is shown: its line work and its value, in
    // the preview colour.
    ASSERT_TRUE(presenter.showPreview(test::angleRecord("p", 90), previewError)) << previewError.toStdString();
    EXPECT_FALSE(shown(kernel));
    EXPECT_TRUE(presenter.previewDimension().IsNull());
    ASSERT_EQ(presenter.previewObjects().size(), 4u); // value, line work, two arrowheads
    for (const auto& object : presenter.previewObjects()) {
        EXPECT_TRUE(shown(object));
        EXPECT_TRUE(presenter.dimensionIdForObject(object).isEmpty());
        Quantity_Color objectColour;
        object->Color(objectColour);
        EXPECT_EQ(objectColour.Name(), Quantity_NOC_CYAN);
    }
    // A copy of the list, as the presenter's own is emptied by the next preview and the old
    // objects must still be checked.
    const std::vector<Handle(AIS_InteractiveObject)> angle = presenter.previewObjects();

    // A new preview replaces the old one.
    ASSERT_TRUE(presenter.showPreview(
        test::radialRecord("p", DimensionKind::Radius, test::circleEdge(gp_Pnt(0, 0, 0), 5), 5), previewError));
    for (const auto& object : angle)
        EXPECT_FALSE(shown(object));
    // A single radius is previewed through the label, line and arrow fields, so the object list is
    // empty, unlike when several records are previewed together.
    EXPECT_TRUE(presenter.previewObjects().empty());
    ASSERT_FALSE(presenter.previewLabel().IsNull());
    Quantity_Color colour;
    presenter.previewArrow()->Color(colour);
    EXPECT_EQ(colour.Name(), Quantity_NOC_CYAN);
    EXPECT_TRUE(shown(presenter.previewLeaderLine()));

    // Several at once: radius records take the kernel's radius here; a refused
    // record is reported and the rest still shown.
    DimensionRecord refused = linear("bad");
    refused.placement.hasPlane = false;
    // Returns true when something could be shown, even though one record was refused; the message
    // then still names the refusal. Callers should not read a non-empty message as total failure.
    ASSERT_TRUE(presenter.showPreviews(
        { test::radialRecord("r", DimensionKind::Radius, test::circleEdge(gp_Pnt(0, 0, 0), 5), 5), refused,
            linear("lin") },
        previewError));
    EXPECT_EQ(previewError, "Dimension record is incomplete");
    EXPECT_FALSE(shown(presenter.previewLabel()));
    // One object for the radius and four for the linear record make five; the refused one in
    // between adds none.
    ASSERT_EQ(presenter.previewObjects().size(), 5u); // radius, then label and three linear objects
    EXPECT_FALSE(Handle(PrsDim_RadiusDimension)::DownCast(presenter.previewObjects()[0]).IsNull());
    for (const auto& object : presenter.previewObjects())
        EXPECT_TRUE(shown(object));

    // An empty list clears the preview and shows nothing.
    const std::vector<Handle(AIS_InteractiveObject)> before = presenter.previewObjects();
    EXPECT_FALSE(presenter.showPreviews({}, previewError));
    EXPECT_TRUE(presenter.previewObjects().empty());
    for (const auto& object : before)
        EXPECT_FALSE(shown(object));

    // A refused single preview also leaves no label of an earlier one behind.
    EXPECT_FALSE(presenter.showPreview(test::leaderRecord("n", gp_Pnt(1, 1, 0), gp_Pnt(1, 1, 0), "X"), previewError));
    EXPECT_EQ(previewError, "Leader note is too short");
    EXPECT_TRUE(presenter.previewLabel().IsNull());
}

// Selection is set by id or by group name. An ordinary dimension is selected through its label
// alone, whereas a group brings along its shared line work.
TEST_F(DimensionPresenterTest, SelectionFollowsIdsAndGroups)
{
    ASSERT_TRUE(display(linear("a")));
    ASSERT_TRUE(display(linear("b")));
    ASSERT_TRUE(display(member("m1", "g", 0, 10)));
    ASSERT_TRUE(display(member("m2", "g", 1, 25)));
    // Two ids match and one does not, so two objects are selected; the unknown id is skipped and
    // the order given does not matter.
    presenter.setSelectedDimensions({ "b", "nobody", "a" }, true);
    EXPECT_EQ(context->NbSelected(), 2);
    EXPECT_TRUE(context->IsSelected(entry("a").object));
    EXPECT_TRUE(context->IsSelected(entry("b").object));
    presenter.setSelectedDimensions({ "b" }, true);
    EXPECT_EQ(context->NbSelected(), 1);
    EXPECT_FALSE(context->IsSelected(entry("a").object));
    // Without clearing, a selection grows; selecting twice changes nothing.
    presenter.setSelectedDimensions({ "a", "b" }, false);
    EXPECT_EQ(context->NbSelected(), 2);

    presenter.selectProgressiveGroup("g", true);
    EXPECT_FALSE(context->IsSelected(entry("b").object));
    // Two labels, two extensions, two arrowheads, the baseline and the origin.
    EXPECT_EQ(context->NbSelected(), 8);
    // Selecting the group again without clearing keeps the count at 8: objects already selected
    // are not toggled off.
    presenter.selectProgressiveGroup("g", false);
    EXPECT_EQ(context->NbSelected(), 8);
    presenter.setSelectedDimensions({ "a" }, false);
    // The eight group objects plus the label of a.
    EXPECT_EQ(context->NbSelected(), 9);

    presenter.setSelectionEnabled(false);
    EXPECT_FALSE(presenter.isSelectionEnabled());
    // Counts the selection modes active on an object; with 0 the context offers nothing on it to
    // pick.
    const auto activeModes = [&](const Handle(AIS_InteractiveObject) & object) {
        TColStd_ListOfInteger modes;
        context->ActivatedModes(object, modes);
        return modes.Size();
    };
    EXPECT_EQ(activeModes(entry("a").object), 0);
    EXPECT_EQ(activeModes(entry("m1").groupBaseline), 0);
    // Displayed while selection is off: not selectable either.
    ASSERT_TRUE(display(linear("c")));
    EXPECT_EQ(activeModes(entry("c").object), 0);
    presenter.setSelectionEnabled(true);
    EXPECT_EQ(activeModes(entry("a").object), 1);
    // c was displayed while selection was off, so switching it on has to reach entries added in
    // between as well.
    EXPECT_EQ(activeModes(entry("c").object), 1);
    EXPECT_EQ(activeModes(entry("m1").groupBaseline), 1);
    // Line work is never selectable.
    EXPECT_EQ(activeModes(entry("a").linearObjects[0]), 0);
}

// One entry of a group owns the baseline and the origin mark: the visible member with the lowest
// order, whatever the sequence of display. Hiding the owner passes them to the next visible
// member.
TEST_F(DimensionPresenterTest, ProgressiveGroupOwnerAndVisibility)
{
    ASSERT_TRUE(display(member("m3", "g", 2, 30)));
    ASSERT_TRUE(display(member("m1", "g", 0, 10)));
    ASSERT_TRUE(display(member("m2", "g", 1, 20)));
    // Joins the ids of all entries that hold both shared objects, so two owners would read "m1,m2"
    // and fail the comparison.
    const auto owner = [&]() {
        QStringList owners;
        for (const auto& e : presenter.entries())
            if (!e.groupBaseline.IsNull() && !e.groupOrigin.IsNull())
                owners << e.id;
        return owners.join(',');
    };
    EXPECT_EQ(owner(), "m1");
    for (const auto& e : presenter.entries()) {
        EXPECT_TRUE(shown(e.object));
        EXPECT_TRUE(shown(e.memberLines));
        EXPECT_TRUE(shown(e.memberArrow));
    }
    // The baseline spans the origin and every member at y = -10.
    const auto baseline = test::edgeEnds(test::shapeOf(entry("m1").groupBaseline));
    ASSERT_EQ(baseline.size(), 1u);
    EXPECT_TRUE(test::samePoint(baseline[0].first, gp_Pnt(0, -10, 0)));
    // The end lies at x = 30, the farthest member, even though m3 was displayed first.
    EXPECT_TRUE(test::samePoint(baseline[0].second, gp_Pnt(30, -10, 0)));

    EXPECT_TRUE(presenter.setDimensionVisible("m1", false));
    EXPECT_EQ(owner(), "m2");
    EXPECT_TRUE(shown(entry("m2").groupBaseline));
    EXPECT_FALSE(shown(entry("m1").object));
    EXPECT_TRUE(presenter.setDimensionVisible("m2", false));
    EXPECT_TRUE(presenter.setDimensionVisible("m3", false));
    // With no member visible the ownership falls back to m1, the lowest of the whole group, and
    // yet nothing is displayed.
    EXPECT_EQ(owner(), "m1");
    AIS_ListOfInteractive displayed;
    context->DisplayedObjects(displayed);
    EXPECT_EQ(displayed.Size(), 0);

    // A group no entry has: nothing to do.
    QString refreshError;
    EXPECT_TRUE(presenter.refreshProgressiveGroup("other", refreshError));
    // Group names are compared exactly: "G" is not "g", so this refresh has nothing to do and
    // still succeeds.
    EXPECT_TRUE(presenter.refreshProgressiveGroup("G", refreshError));
}

// A new member is laid out together with its group. If the layout fails, the newcomer is removed
// and the group is shown as it was before.
TEST_F(DimensionPresenterTest, ProgressiveMemberThatBreaksTheLayoutIsDropped)
{
    ASSERT_TRUE(display(member("m1", "g", 0, 10)));
    ASSERT_TRUE(display(member("m2", "g", 1, 20)));
    // A feature on the baseline has no extension line.
    DimensionRecord onBaseline
        = test::progressiveRecord("bad", "g", 2, gp_Pnt(0, 0, 0), gp_Pnt(25, -10, 0), gp_Pnt(0, -10, 0));
    EXPECT_FALSE(display(onBaseline));
    EXPECT_EQ(error, "Progressive dimension group layout is invalid");
    ASSERT_EQ(presenter.entries().size(), 2u);
    EXPECT_TRUE(shown(entry("m1").groupBaseline));
    EXPECT_TRUE(shown(entry("m2").object));
}

// An update can move a member to another group, which touches two layouts: the group it joins and
// the one it leaves, whose baseline has to shrink.
TEST_F(DimensionPresenterTest, ProgressiveUpdateRedrawsTheOldGroup)
{
    ASSERT_TRUE(display(member("m1", "g", 0, 10)));
    ASSERT_TRUE(display(member("m2", "g", 1, 20)));
    ASSERT_TRUE(display(member("m3", "g", 2, 30)));
    const auto baselineEnd
        = [&](const QString& id) { return test::edgeEnds(test::shapeOf(entry(id).groupBaseline)).at(0).second; };
    EXPECT_TRUE(test::samePoint(baselineEnd("m1"), gp_Pnt(30, -10, 0)));
    // m3 leaves for a group of its own: g now ends at m2.
    QString updateError;
    ASSERT_TRUE(presenter.update(member("m3", "h", 0, 30), updateError)) << updateError.toStdString();
    // From 30 down to 20: the farthest member left in g is m2.
    EXPECT_TRUE(test::samePoint(baselineEnd("m1"), gp_Pnt(20, -10, 0)));
    EXPECT_TRUE(test::samePoint(baselineEnd("m3"), gp_Pnt(30, -10, 0)));
    // Restyling keeps each group whole.
    presenter.setWorldUnitsPerPixel(0.2);
    EXPECT_TRUE(shown(entry("m1").groupBaseline));
    EXPECT_TRUE(shown(entry("m3").groupBaseline));
    // m2 still holds none after the restyle, so ownership within g did not move or double.
    EXPECT_TRUE(entry("m2").groupBaseline.IsNull());
}

// Takes down entries and preview together, so the context ends up with no object at all.
TEST_F(DimensionPresenterTest, RemoveAllClearsTheView)
{
    ASSERT_TRUE(display(linear("a")));
    ASSERT_TRUE(display(member("m1", "g", 0, 10)));
    QString previewError;
    ASSERT_TRUE(presenter.showPreview(linear("p"), previewError));
    presenter.removeAll();
    EXPECT_TRUE(presenter.entries().empty());
    EXPECT_TRUE(presenter.previewObjects().empty());
    AIS_ListOfInteractive displayed;
    context->DisplayedObjects(displayed);
    EXPECT_EQ(displayed.Size(), 0);
}

// With a null context the presenter still accepts records and keeps entries, visibility and scale;
// what it cannot do is show anything.
TEST(DimensionPresenterWithoutContext, KeepsStateAndShowsNothing)
{
    DimensionPresenter presenter { Handle(AIS_InteractiveContext)() };
    QString error;
    ASSERT_TRUE(presenter.display(linear("a"), error)) << error.toStdString();
    ASSERT_TRUE(presenter.display(member("m", "g", 0, 10), error)) << error.toStdString();
    EXPECT_EQ(presenter.entries().size(), 2u);
    // The return value differs by family here: the linear entry reports false because nothing
    // could be changed on screen, though its visible flag is stored, while the progressive member
    // below reports true.
    EXPECT_FALSE(presenter.setDimensionVisible("a", false));
    EXPECT_FALSE(presenter.findEntry("a")->visible);
    EXPECT_TRUE(presenter.setDimensionVisible("m", false));
    // No object can be displayed, so a sound record still yields false.
    EXPECT_FALSE(presenter.showPreviews({ linear("p") }, error));
    presenter.setWorldUnitsPerPixel(0.3);
    EXPECT_DOUBLE_EQ(presenter.worldUnitsPerPixel(), 0.3);
    // Removal must work on entries whose objects were never displayed.
    presenter.removeAll();
    EXPECT_TRUE(presenter.entries().empty());
}

} // namespace
} // namespace velto
