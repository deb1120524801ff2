// Assembly placement by picking and the dimension context menu on the real
// AS1 assembly (a plate, brackets, bolts, nuts and a rod), read once for the
// whole program and shown in one widget.
#include "viewer/OcctViewerWidget.h"

#include "core/StepReader.h"
#include "core/SubShapeId.h"
#include "planning/contact/PlanarContact.h"

#include "tests/support/TestData.h"
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>

#include <AIS_InteractiveObject.hxx>

#include <gtest/gtest.h>

namespace {

// Drives the viewer widget through assembly placement, the dimension context menu, value editing
// and reattachment, and checks each by what the widget reports back. The widget and its loaded
// assembly are shared by the suite, while the list of status texts belongs to the single test.
// Before each test, SetUp clears the dimensions and leaves any measure mode, because the tests
// count records and take the first one as their own. Placement tests select a part and then send
// the click; menu tests first measure an edge, then open the menu through a helper that answers it
// from a timer.
class ViewerAssemblyMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        widget = new OcctViewerWidget();
        widget->resize(400, 300);
        widget->show();
        velto::test::settle();
        // Returning here leaves `loaded` false but the widget built, so TearDownTestSuite has the
        // same work to do either way.
        if (velto::test::realStepDir().isEmpty())
            return;
        velto::StepImportResult read
            = velto::readStepFile(velto::test::realStepDir() + QStringLiteral("/trj3_as1-tc-214.stp"), nullptr, {});
        QString error;
        int parts = 0;
        loaded = widget->displayModel(read, error, parts);
    }

    static void TearDownTestSuite()
    {
        delete widget;
        widget = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
        VELTO_REQUIRE_REAL_STEP_FILES();
        ASSERT_TRUE(loaded);
        statuses.clear();
        // The widget outlives the single test but `statuses` does not, so each test installs a
        // callback writing to its own list.
        widget->setStatusCallback([this](const QString& text) { statuses.push_back(text); });
        widget->clearDimensions();
        widget->setMeasureMode(OcctViewerWidget::MeasureMode::None);
    }

    // A pick of the part as the mouse release leaves it: the context has the
    // part selected.
    void pickPart(const QString& entry)
    {
        widget->selectLabel(entry);
        // The click carries no part of its own and works on the current selection, so selecting
        // has to come first.
        widget->handlePlacementClick();
    }

    QString lastStatus() const { return statuses.empty() ? QString() : statuses.back(); }

    static OcctViewerWidget* widget;
    static bool loaded;
    std::vector<QString> statuses;
};

OcctViewerWidget* ViewerAssemblyMenu::widget = nullptr;
bool ViewerAssemblyMenu::loaded = false;

TEST_F(ViewerAssemblyMenu, PlacementPicksBaseThenTouchingPartsAndStoresThemOnEnter)
{
    const velto::ModelIndex& model = widget->model();
    ASSERT_GE(model.parts.size(), 3u);
    // The base: the part with the largest box (the plate); the active part:
    // the first other part lying on it.
    const velto::PartIndex* base = &model.parts[0];
    // Measures the bounding box, not the solid: a thin or hollow part counts with the full product
    // of its three extents.
    auto volume = [](const velto::PartIndex& part) {
        const gp_Vec d(part.boundsMin(), part.boundsMax());
        return d.X() * d.Y() * d.Z();
    };
    for (const velto::PartIndex& part : model.parts)
        if (volume(part) > volume(*base))
            base = &part;
    // Only the kind Touching counts; whatever other kind the contact search returns is taken as
    // not touching.
    auto touches = [](const velto::PartIndex& a, const velto::PartIndex& b) {
        return velto::findPlanarContact(a, b, 0, 0, 0).kind == velto::PlanarContactKind::Touching;
    };
    // Parts are told apart by address, so these pointers must keep pointing into the same
    // `model.parts`. Testing `!touching` before the contact search keeps the first match and
    // spares the search for the parts after it.
    const velto::PartIndex* touching = nullptr;
    for (const velto::PartIndex& part : model.parts)
        if (&part != base && !touching && touches(part, *base))
            touching = &part;
    ASSERT_NE(touching, nullptr);
    // A part touching neither of the two.
    const velto::PartIndex* loose = nullptr;
    // May find nothing: `loose` then stays null and the step that needs it is left out, whereas a
    // missing touching part fails the test. It must avoid both parts because both are placed by
    // the time it is picked.
    for (const velto::PartIndex& part : model.parts)
        if (&part != base && &part != touching && !loose && !touches(part, *base) && !touches(part, *touching))
            loose = &part;

    widget->setMeasureMode(OcctViewerWidget::MeasureMode::AssemblyPlacement);
    pickPart(base->id);
    EXPECT_EQ(lastStatus(), QStringLiteral("Base part set — pick the next part to place."));
    // Picking the base a second time must be turned down, not start a placement of the part
    // against itself.
    pickPart(base->id);
    EXPECT_EQ(lastStatus(), QStringLiteral("Part already placed — pick an unplaced part."));

    pickPart(touching->id);
    // Captures the base's name and the number of dimensions announced. The number is kept for the
    // comparison with what the commit really stores. The parentheses of "dimension(s)" are escaped
    // because they are literal text in the message.
    const QRegularExpression planned(
        QStringLiteral("^Contact with \"(.+)\" — Enter places (\\d+) dimension\\(s\\), Esc skips\\.$"));
    const QRegularExpressionMatch match = planned.match(lastStatus());
    ASSERT_TRUE(match.hasMatch()) << lastStatus().toStdString();
    EXPECT_EQ(match.captured(1), base->name);
    // Parts neither placed nor active fade; the base and the active one not.
    for (const velto::PartIndex& part : model.parts) {
        // A part without a displayed object has no transparency to check and is passed over.
        const Handle(AIS_InteractiveObject) object = widget->labelObject(part.id);
        if (object.IsNull())
            continue;
        const bool shown = &part == base || &part == touching;
        EXPECT_NEAR(object->Transparency(), shown ? 0.0 : 0.78, 1e-6) << part.name.toStdString();
    }

    ASSERT_TRUE(widget->commitAssemblyPlacement());
    // The active part's id comes before the base's: part A placed on part B gives "assembly/A/B/".
    // Ids are used here, while the status text shows the name.
    const QString prefix = QStringLiteral("assembly/%1/%2/").arg(touching->id, base->id);
    int stored = 0;
    // Each matching key adds 1, so a status announcing 4 dimensions needs exactly 4 records under
    // this prefix.
    for (const velto::DimensionRecord& record : widget->dimensionRecords())
        stored += record.intentKey.startsWith(prefix) ? 1 : 0;
    EXPECT_EQ(stored, match.captured(2).toInt()) << "\"dimension assembly\" stores what was previewed";
    EXPECT_NEAR(widget->labelObject(touching->id)->Transparency(), 0.0, 1e-6);
    EXPECT_FALSE(widget->commitAssemblyPlacement()) << "nothing active any more";

    // A part touching nothing can still be placed, as a further base.
    if (loose) {
        // The commit ended the active placement but not the mode, so another part can be picked
        // straight away.
        pickPart(loose->id);
        EXPECT_EQ(lastStatus(),
            QStringLiteral("No planar contact with placed parts — Enter places it as a new base, Esc skips."));
    }

    // Leaving the mode shows every part opaque again.
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::None);
    for (const velto::PartIndex& part : model.parts)
        if (const Handle(AIS_InteractiveObject) object = widget->labelObject(part.id); !object.IsNull())
            EXPECT_NEAR(object->Transparency(), 0.0, 1e-6);
}

// The first straight edge of the first part, measured.
QString measureStraightEdge(OcctViewerWidget& widget)
{
    const velto::PartIndex& part = widget.model().parts.at(0);
    // Tries the straight edges in order and passes over those the measurement refuses. The result
    // is the new record's id, or an empty string when no edge could be measured, which callers
    // must check.
    for (const velto::EdgeRecord& edge : part.edges) {
        if (edge.curveKind != velto::CurveKind::Line)
            continue;
        const velto::MeasurementResult result = widget.dimensions()->addStraightEdgeLength(
            edge.edge, velto::scopedSubShapeId(part, 'E', edge.index), gp::DZ());
        if (result.ok) {
            // The record was added through `dimensions()` directly, so the widget's presentations
            // are brought up to date here.
            widget.refreshDimensionPresentations(nullptr);
            return result.record.id;
        }
    }
    return {};
}

// Opens the menu, records what it shows and chooses the entry with `choose`
// as its text (none when empty).
struct MenuRun {
    QStringList entries; // "-" for a separator
    QString objectName;
    QString styleSheet;
};

// Opening the menu blocks until it closes, so the answer is queued beforehand and runs in the
// menu's own event loop. That is also why the lambda can fill the local `run` by reference.
MenuRun runMenu(OcctViewerWidget& widget, const OcctViewerWidget::PickedObject& picked, const QString& choose)
{
    MenuRun run;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // When no menu opens, the timer fires only after this function has returned; leaving here
        // keeps it from touching the captured locals. The caller sees empty entries.
        if (!menu)
            return;
        run.objectName = menu->objectName();
        run.styleSheet = menu->styleSheet();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            run.entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (!choose.isEmpty() && action->text() == choose)
                chosen = action;
        }
        if (chosen) {
            // Return triggers the active action, so the entry is chosen the way a keyboard user
            // would, and the menu closes by itself.
            menu->setActiveAction(chosen);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &enter);
        } else {
            // Also reached when `choose` matches no entry. Without closing, the blocking call
            // below would not return.
            menu->close();
        }
    });
    widget.showObjectContextMenu(picked, widget.mapToGlobal(QPoint(50, 50)));
    return run;
}

TEST_F(ViewerAssemblyMenu, MenuOffersMoveEditAndDeleteAndDeletesInOneUndoStep)
{
    const QString id = measureStraightEdge(*widget);
    ASSERT_FALSE(id.isEmpty());
    const OcctViewerWidget::PickedObject picked { 1, id };
    // Both fields have to fit: an unknown id gives no entries, and neither does the right id with
    // 2 in the first field.
    EXPECT_TRUE(widget->objectContextMenuItems({ 1, QStringLiteral("no-such-id") }).empty());
    EXPECT_TRUE(widget->objectContextMenuItems({ 2, id }).empty());

    const MenuRun looked = runMenu(*widget, picked, QString());
    EXPECT_EQ(looked.objectName, QStringLiteral("objectContextMenu"));
    EXPECT_EQ(looked.entries, QStringList({ "Edit Position", "Edit Value", "-", "Delete" }));
    EXPECT_TRUE(looked.styleSheet.contains(QStringLiteral("QMenu#objectContextMenu::item:selected")));
    EXPECT_EQ(widget->selectedDimensions(), std::vector<QString> { id }) << "the menu's dimension is selected";

    runMenu(*widget, picked, QStringLiteral("Edit Position"));
    EXPECT_EQ(lastStatus(), QStringLiteral("Edit Position: drag the selected dimension to move it"));

    // Taken after the position entry has run, so the difference of one belongs to the deletion
    // alone.
    const std::size_t undoBefore = widget->dimensions()->undoDepth();
    runMenu(*widget, picked, QStringLiteral("Delete"));
    EXPECT_EQ(lastStatus(), QStringLiteral("Dimension deleted"));
    EXPECT_TRUE(widget->dimensionRecords().empty());
    EXPECT_TRUE(widget->selectedDimensions().empty());
    EXPECT_EQ(widget->dimensions()->undoDepth(), undoBefore + 1);
    ASSERT_TRUE(widget->undoDimensionEdit());
    EXPECT_EQ(widget->dimensionRecords().size(), 1u);

    // On a dimension that is gone: no menu.
    widget->clearDimensions();
    // `picked` still holds the id of the dimension just cleared.
    EXPECT_TRUE(runMenu(*widget, picked, QString()).entries.isEmpty());
}

TEST_F(ViewerAssemblyMenu, AcceptedValueEditKeepsOnlyTheStyleAsTheRecordsOwn)
{
    const QString id = measureStraightEdge(*widget);
    ASSERT_FALSE(id.isEmpty());
    bool accept = false;
    // `accept` is captured by reference, so the same editor first refuses and later agrees. It
    // changes the record in both cases, which shows that a refusal discards the edited copy.
    widget->setDimensionEditor([&](velto::DimensionRecord& record) {
        record.style.precision = 3;
        record.visible = false; // not the editor's to change
        return accept;
    });
    const velto::DimensionRecord before = widget->dimensionRecords()[0];
    widget->runObjectContextAction({ 1, id }, 1);
    EXPECT_EQ(widget->dimensionRecords()[0].precision, before.precision) << "a refused edit changes nothing";

    accept = true;
    const std::size_t undoBefore = widget->dimensions()->undoDepth();
    widget->runObjectContextAction({ 1, id }, 1);
    const velto::DimensionRecord after = widget->dimensionRecords()[0];
    // The editor set only the style's precision. The "Custom" name, the record's own precision of
    // 3 and the override flag are added by the widget, and the editor's `visible = false` is
    // dropped.
    EXPECT_EQ(after.styleName, QStringLiteral("Custom"));
    EXPECT_EQ(after.style.name, QStringLiteral("Custom"));
    EXPECT_EQ(after.precision, 3);
    EXPECT_EQ(after.style.precision, 3);
    EXPECT_TRUE(after.styleOverride);
    EXPECT_TRUE(after.visible);
    EXPECT_EQ(widget->dimensions()->undoDepth(), undoBefore + 1);
    // The editor refers to the local `accept`, while the widget lives on into other tests, so it
    // is removed before the test ends.
    widget->setDimensionEditor(nullptr);
}

TEST_F(ViewerAssemblyMenu, ReattachingAnEdgeToAFaceIsRefusedAndChangesNothing)
{
    const QString id = measureStraightEdge(*widget);
    ASSERT_FALSE(id.isEmpty());
    // A copy, so that it keeps the old values whatever the reattachment does to the stored record.
    const velto::DimensionRecord before = widget->dimensionRecords()[0];
    // The dimension refers to an edge ("E" ids), so a face id of the same part differs in geometry
    // type, which is the reason given for the refusal.
    const QString face = widget->model().parts.at(0).id + QStringLiteral("/F3");
    QString error;
    EXPECT_FALSE(widget->reattachReference(id, 0, face, error));
    EXPECT_EQ(error, QStringLiteral("Reference must be reattached to the same geometry type"));
    const velto::DimensionRecord after = widget->dimensionRecords()[0];
    EXPECT_EQ(after.references[0].id, before.references[0].id);
    EXPECT_EQ(after.modelValue, before.modelValue);
}

} // namespace
