// The sheet tools, drags and template-field editing driven by QTest events
// on the hand-made A3 sheet of SheetReportFixture at 2 pixels per mm: the
// sheet point (x, y) is the pixel (44 + 2x, 53 + 2y), so a pixel is half a
// millimetre and the 6-pixel pick tolerance 3 mm.
#include "sheet/view/DrawingViewWidget.h"

#include "tests/sheet/SheetReportFixture.h"
#include "tests/sheet/view/SheetViewFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {
namespace {

using Tool = DrawingViewWidget::Tool;

SketchEntity line(const QString& id, QPointF a, QPointF b)
{
    SketchEntity entity;
    entity.id = id;
    entity.a = a;
    entity.b = b;
    return entity;
}

SketchEntity text(const QString& id, QPointF a, const QString& content)
{
    SketchEntity entity;
    entity.id = id;
    entity.kind = static_cast<int>(SketchEntityKind::Text);
    entity.a = a;
    entity.text = content;
    return entity;
}

// A widget showing the sample sheet that counts its sketch-changed calls.
struct Sheet {
    DrawingViewWidget widget;
    int sketchChanges = 0;

    Sheet()
    {
        test::showSheet(widget, test::sampleSheetReport());
        widget.setSketchChangedHandler([this] { ++sketchChanges; });
    }
    QPoint at(QPointF mm) const { return test::pixelAt(widget, mm); }
    void click(QPointF mm, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(&widget, Qt::LeftButton, modifiers, at(mm));
        QTest::mouseRelease(&widget, Qt::LeftButton, modifiers, at(mm));
    }
    void press(QPointF mm) { QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, at(mm)); }
    void dragTo(QPointF mm, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        test::moveMouse(widget, at(mm), Qt::LeftButton, modifiers);
    }
    void release(QPointF mm) { QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, at(mm)); }
    // Whether the widget took the key.
    bool key(Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        event.setAccepted(false);
        QApplication::sendEvent(&widget, &event);
        return event.isAccepted();
    }
    const std::vector<SketchEntity>& sketch() const { return widget.sketchEntities(); }
};

TEST(DrawingViewTools, LineToolAddsLinesAndKeepsOneOfNoLengthThatIsNeverPicked)
{
    Sheet sheet;
    sheet.widget.setLineStyle(static_cast<int>(SketchLineStyle::Thick));
    sheet.widget.setTool(Tool::LineTool);
    sheet.click({ 250, 200 });
    EXPECT_TRUE(sheet.sketch().empty());
    sheet.click({ 250, 200 });
    ASSERT_EQ(sheet.sketch().size(), 1u);
    const SketchEntity zero = sheet.sketch()[0];
    EXPECT_EQ(zero.kind, static_cast<int>(SketchEntityKind::Line));
    EXPECT_EQ(zero.a, QPointF(250, 200));
    EXPECT_EQ(zero.b, QPointF(250, 200));
    EXPECT_EQ(zero.lineStyle, static_cast<int>(SketchLineStyle::Thick));
    EXPECT_EQ(zero.color, QColor(20, 23, 28, 255));
    EXPECT_EQ(zero.id.size(), 36) << zero.id.toStdString();
    EXPECT_EQ(sheet.sketchChanges, 1);

    // The next line starts afresh; its start snaps onto the end within
    // 2 pixels (1 mm), its end where nothing is near stays put.
    sheet.click({ 250.5, 200.5 });
    sheet.click({ 250, 230 });
    ASSERT_EQ(sheet.sketch().size(), 2u);
    EXPECT_EQ(sheet.sketch()[1].a, QPointF(250, 200));
    EXPECT_EQ(sheet.sketch()[1].b, QPointF(250, 230));
    EXPECT_NE(sheet.sketch()[1].id, zero.id);

    // Neither the select nor the trim tool picks the line of no length:
    // the select tool finds the other line only along its own length.
    sheet.widget.setTool(Tool::SelectTool);
    sheet.click({ 250, 199 });
    EXPECT_EQ(sheet.widget.selectedEntityId(), sheet.sketch()[1].id);
    sheet.click({ 250, 196 });
    EXPECT_TRUE(sheet.widget.selectedEntityId().isEmpty());
    sheet.widget.setSketchEntities({ zero, line("cross", { 240, 200 }, { 260, 200 }) });
    sheet.widget.setTool(Tool::TrimTool);
    sheet.click({ 250, 200 }); // the crossing line, not the zero line, is picked as the target
    sheet.click({ 250, 200 }); // the same line again: no cut
    EXPECT_EQ(sheet.sketch().size(), 2u);
}

TEST(DrawingViewTools, CircleTakesASnappedCentreAndTheMouseRadius)
{
    Sheet sheet;
    sheet.widget.setSketchEntities({ line("l", { 100, 150 }, { 110, 150 }) });
    sheet.widget.setTool(Tool::CircleTool);
    sheet.click({ 100.5, 150 }); // snaps to (100, 150)
    sheet.click({ 110.5, 150 }); // would snap to (110, 150), but the radius does not
    ASSERT_EQ(sheet.sketch().size(), 2u);
    const SketchEntity& circle = sheet.sketch()[1];
    EXPECT_EQ(circle.kind, static_cast<int>(SketchEntityKind::Circle));
    EXPECT_EQ(circle.a, QPointF(100, 150));
    EXPECT_DOUBLE_EQ(circle.radius, 10.5);
    EXPECT_EQ(sheet.sketchChanges, 1);

    // A second press on the centre itself draws nothing and ends the band.
    sheet.click({ 300, 200 });
    sheet.click({ 300, 200 });
    EXPECT_EQ(sheet.sketch().size(), 2u);
    EXPECT_EQ(sheet.sketchChanges, 1);
    sheet.click({ 300, 250 });
    EXPECT_EQ(sheet.sketch().size(), 2u) << "a new band started";
}

TEST(DrawingViewTools, TrimSplitsTheFirstLineWhereTheSecondCrossesIt)
{
    const SketchEntity first = line("first", { 200, 150 }, { 300, 150 });
    const SketchEntity cutter = line("cutter", { 250, 100 }, { 250, 200 });
    const SketchEntity apart = line("apart", { 200, 250 }, { 300, 250 });
    // Crosses "first" 0.0005 mm from its end.
    const SketchEntity nearEnd = line("near-end", { 299.9995, 120 }, { 299.9995, 180 });
    SketchEntity locked = line("locked", { 220, 100 }, { 220, 200 });
    locked.locked = true;

    struct Case {
        const char* name;
        QPointF secondClick;
        bool splits;
    };
    const Case cases[] = {
        { "crossing line", { 250, 180 }, true },
        { "nothing", { 350, 50 }, false },
        { "the same line", { 210, 150 }, false },
        { "a line that does not cross", { 210, 250 }, false },
        { "a crossing near the end", { 300, 170 }, false },
        { "a locked line", { 220, 180 }, false },
    };
    for (const Case& c : cases) {
        Sheet sheet;
        sheet.widget.setSketchEntities({ first, cutter, apart, nearEnd, locked });
        sheet.widget.setTool(Tool::TrimTool);
        sheet.click({ 230, 151 });
        sheet.click(c.secondClick);
        if (!c.splits) {
            EXPECT_EQ(sheet.sketch().size(), 5u) << c.name;
            EXPECT_EQ(sheet.sketchChanges, 0) << c.name;
            continue;
        }
        ASSERT_EQ(sheet.sketch().size(), 6u);
        EXPECT_EQ(sheet.sketchChanges, 1);
        // The target leaves; its pieces are appended, first then second.
        EXPECT_EQ(sheet.sketch()[0].id, "cutter");
        const SketchEntity& a = sheet.sketch()[4];
        const SketchEntity& b = sheet.sketch()[5];
        EXPECT_EQ(a.a, QPointF(200, 150));
        EXPECT_EQ(a.b, QPointF(250, 150));
        EXPECT_EQ(b.a, QPointF(250, 150));
        EXPECT_EQ(b.b, QPointF(300, 150));
        EXPECT_EQ(a.id.size(), 36);
        EXPECT_EQ(b.id.size(), 36);
        EXPECT_NE(a.id, b.id);
        for (const SketchEntity& entity : sheet.sketch())
            EXPECT_NE(entity.id, "first");
    }

    // A locked line is no target either; neither is a target that left the
    // sketch between the two clicks (an opened project replaces it).
    Sheet sheet;
    sheet.widget.setSketchEntities({ locked, cutter });
    sheet.widget.setTool(Tool::TrimTool);
    sheet.click({ 220, 120 });
    sheet.click({ 250, 150 });
    EXPECT_EQ(sheet.sketch().size(), 2u);
    sheet.widget.setTool(Tool::TrimTool);
    sheet.widget.setSketchEntities({ first, cutter });
    sheet.click({ 230, 151 });
    sheet.widget.setSketchEntities({ cutter, apart });
    sheet.click({ 250, 180 });
    EXPECT_EQ(sheet.sketch().size(), 2u);
    EXPECT_EQ(sheet.sketchChanges, 0);
}

TEST(DrawingViewTools, SelectDragsEntitiesAndDeletesTheSelectedOneButNeverALockedOne)
{
    SketchEntity note;
    note.id = "note";
    note.kind = static_cast<int>(SketchEntityKind::Note);
    note.a = { 300, 220 };
    note.b = { 320, 210 };
    note.text = "NOTE";
    SketchEntity circle;
    circle.id = "circle";
    circle.kind = static_cast<int>(SketchEntityKind::Circle);
    circle.a = { 350, 150 };
    circle.radius = 10;
    SketchEntity locked = line("locked", { 200, 240 }, { 280, 240 });
    locked.locked = true;

    Sheet sheet;
    sheet.widget.setSketchEntities(
        { line("line", { 200, 200 }, { 280, 200 }), text("text", { 200, 170 }, "AB"), note, circle, locked });
    sheet.widget.setTool(Tool::SelectTool);

    struct Case {
        const char* id;
        QPointF grab;
        QPointF a;
        QPointF b; // after a drag by (5, 10)
    };
    const Case cases[] = {
        { "line", { 240, 201 }, { 205, 210 }, { 285, 210 } },
        { "text", { 203, 168 }, { 205, 180 }, { 0, 0 } }, // a text moves its point a only
        { "note", { 310, 215 }, { 305, 230 }, { 325, 220 } },
        { "circle", { 360, 150 }, { 355, 160 }, { 0, 0 } },
    };
    int changes = 0;
    for (const Case& c : cases) {
        sheet.press(c.grab);
        EXPECT_EQ(sheet.widget.selectedEntityId(), c.id);
        sheet.dragTo(c.grab + QPointF(2, 4));
        sheet.dragTo(c.grab + QPointF(5, 10));
        sheet.release(c.grab + QPointF(5, 10));
        changes += 2;
        EXPECT_EQ(sheet.sketchChanges, changes) << "one call per move";
        const auto found = std::find_if(
            sheet.sketch().begin(), sheet.sketch().end(), [&](const SketchEntity& e) { return e.id == c.id; });
        ASSERT_NE(found, sheet.sketch().end());
        EXPECT_EQ(found->a, c.a) << c.id;
        EXPECT_EQ(found->b, c.b) << c.id;
    }
    // Moving after the release drags nothing.
    sheet.dragTo({ 100, 100 });
    EXPECT_EQ(sheet.sketchChanges, changes);

    // The locked line cannot be selected or dragged.
    sheet.press({ 240, 240 });
    EXPECT_TRUE(sheet.widget.selectedEntityId().isEmpty());
    sheet.dragTo({ 240, 260 });
    sheet.release({ 240, 260 });
    EXPECT_EQ(sheet.sketch()[4].a, QPointF(200, 240));

    // Delete removes the selected entity; with nothing selected the key is
    // still taken and nothing goes.
    sheet.click({ 205, 210 });
    ASSERT_EQ(sheet.widget.selectedEntityId(), "line");
    EXPECT_TRUE(sheet.key(Qt::Key_Delete));
    EXPECT_EQ(sheet.sketch().size(), 4u);
    EXPECT_TRUE(sheet.widget.selectedEntityId().isEmpty());
    EXPECT_TRUE(sheet.key(Qt::Key_Backspace));
    EXPECT_EQ(sheet.sketch().size(), 4u);

    // Only the select tool keeps the selection when the tool is set.
    sheet.click({ 355, 170 });
    ASSERT_EQ(sheet.widget.selectedEntityId(), "circle");
    sheet.widget.setTool(Tool::SelectTool);
    EXPECT_EQ(sheet.widget.selectedEntityId(), "circle");
    sheet.widget.setTool(Tool::LineTool);
    EXPECT_TRUE(sheet.widget.selectedEntityId().isEmpty());
}

TEST(DrawingViewTools, EscapeReturnsToPanAndIsLeftAloneByThePanTool)
{
    Sheet sheet;
    EXPECT_FALSE(sheet.key(Qt::Key_Escape)) << "the pan tool passes it on";
    EXPECT_EQ(sheet.widget.tool(), Tool::PanTool);

    sheet.widget.setTool(Tool::LineTool);
    sheet.click({ 100, 100 });
    EXPECT_TRUE(sheet.key(Qt::Key_Escape));
    EXPECT_EQ(sheet.widget.tool(), Tool::PanTool);
    EXPECT_EQ(sheet.widget.cursor().shape(), Qt::OpenHandCursor);
    // The band was cancelled: the next press starts a new line.
    sheet.widget.setTool(Tool::LineTool);
    sheet.click({ 120, 100 });
    EXPECT_TRUE(sheet.sketch().empty());
    sheet.click({ 140, 100 });
    ASSERT_EQ(sheet.sketch().size(), 1u);
    EXPECT_EQ(sheet.sketch()[0].a, QPointF(120, 100));
}

TEST(DrawingViewTools, TextToolsAskTheEditorAndDoNothingWithoutOne)
{
    Sheet sheet;
    sheet.widget.setTool(Tool::TextTool);
    sheet.click({ 100, 200 });
    sheet.widget.setTool(Tool::NoteTool);
    sheet.click({ 100, 200 });
    sheet.click({ 120, 190 });
    EXPECT_TRUE(sheet.sketch().empty());

    QString offeredText = "unset";
    DrawingTextProps offeredProps;
    offeredProps.heightMm = -1;
    QString answer = "HEAT TREAT";
    bool accept = true;
    sheet.widget.setTextPropsEditor([&](QString& t, DrawingTextProps& props) {
        offeredText = t;
        offeredProps = props;
        t = answer;
        props.heightMm = 5;
        return accept;
    });
    sheet.widget.setTool(Tool::TextTool);
    sheet.click({ 100, 200 });
    ASSERT_EQ(sheet.sketch().size(), 1u);
    EXPECT_EQ(offeredText, "");
    EXPECT_EQ(offeredProps.heightMm, 3.5);
    EXPECT_EQ(offeredProps.lineWeightMm, 0.25);
    EXPECT_EQ(offeredProps.color, QColor(20, 23, 28, 255));
    EXPECT_EQ(sheet.sketch()[0].kind, static_cast<int>(SketchEntityKind::Text));
    EXPECT_EQ(sheet.sketch()[0].a, QPointF(100, 200));
    EXPECT_EQ(sheet.sketch()[0].text, "HEAT TREAT");
    EXPECT_EQ(sheet.sketch()[0].textProps.heightMm, 5);

    sheet.widget.setTool(Tool::NoteTool);
    sheet.click({ 150, 200 });
    sheet.click({ 170, 190 });
    ASSERT_EQ(sheet.sketch().size(), 2u);
    EXPECT_EQ(sheet.sketch()[1].kind, static_cast<int>(SketchEntityKind::Note));
    EXPECT_EQ(sheet.sketch()[1].a, QPointF(150, 200));
    EXPECT_EQ(sheet.sketch()[1].b, QPointF(170, 190));
    accept = false;
    sheet.click({ 150, 250 });
    sheet.click({ 170, 240 });
    sheet.widget.setTool(Tool::TextTool);
    sheet.click({ 150, 250 });
    EXPECT_EQ(sheet.sketch().size(), 2u) << "declined";
    EXPECT_EQ(sheet.sketchChanges, 2);

    // Editing offers the entity's own text; the edit selects it, so Delete
    // then removes it.
    accept = true;
    answer = "QUENCH";
    sheet.widget.setTool(Tool::EditTextTool);
    sheet.click({ 102, 199 });
    EXPECT_EQ(offeredText, "HEAT TREAT");
    EXPECT_EQ(offeredProps.heightMm, 5);
    EXPECT_EQ(sheet.sketch()[0].text, "QUENCH");
    EXPECT_EQ(sheet.sketchChanges, 3);
    EXPECT_TRUE(sheet.key(Qt::Key_Delete));
    ASSERT_EQ(sheet.sketch().size(), 1u);
    EXPECT_EQ(sheet.sketch()[0].kind, static_cast<int>(SketchEntityKind::Note));

    // A double-click with the select tool edits too.
    answer = "NOTE 2";
    sheet.widget.setTool(Tool::SelectTool);
    QTest::mouseDClick(&sheet.widget, Qt::LeftButton, Qt::NoModifier, sheet.at({ 175, 189 }));
    EXPECT_EQ(sheet.sketch()[0].text, "NOTE 2");
}

// The editor is modal: while it is open a tool client may open a project,
// which replaces the sketch. The answer must not be written into an entity
// that is gone.
TEST(DrawingViewTools, AnEditorThatReplacesTheSketchLeavesTheNewSketchAlone)
{
    Sheet sheet;
    sheet.widget.setSketchEntities({ text("old", { 100, 200 }, "OLD") });
    const std::vector<SketchEntity> opened = { text("other", { 300, 100 }, "OTHER") };
    sheet.widget.setTextPropsEditor([&](QString& t, DrawingTextProps&) {
        sheet.widget.setSketchEntities(opened);
        t = "EDITED";
        return true;
    });
    sheet.widget.setTool(Tool::EditTextTool);
    sheet.click({ 102, 199 });
    ASSERT_EQ(sheet.sketch().size(), 1u);
    EXPECT_EQ(sheet.sketch()[0].id, "other");
    EXPECT_EQ(sheet.sketch()[0].text, "OTHER");
    EXPECT_EQ(sheet.sketchChanges, 0);

    // The note tool's band is gone once the sheet is cleared meanwhile.
    sheet.widget.setTextPropsEditor([&](QString& t, DrawingTextProps&) {
        sheet.widget.clearDrawing();
        t = "LATE";
        return true;
    });
    sheet.widget.setTool(Tool::NoteTool);
    sheet.click({ 150, 200 });
    sheet.click({ 170, 190 });
    EXPECT_TRUE(sheet.sketch().empty());
}

TEST(DrawingViewTools, DroppedDimensionsAndMovedViewsAreReported)
{
    Sheet sheet;
    std::vector<DrawingDimensionPlacementRequest> requests;
    std::vector<std::pair<QString, QPointF>> moves;
    sheet.widget.setDimensionPlacementHandler([&](const DrawingDimensionPlacementRequest& request) {
        requests.push_back(request);
        return true;
    });
    sheet.widget.setViewMovedHandler([&](const QString& id, const QPointF& delta) { moves.emplace_back(id, delta); });
    sheet.widget.setTool(Tool::SelectTool);

    // d0: linear, dimension line (50, 108)-(150, 108), text at (100, 106).
    // A click selects it and asks for nothing: a drop where the text
    // already is would pin the dimension there.
    sheet.click({ 70, 108 });
    EXPECT_EQ(sheet.widget.selectedDimensionId(), "d0");
    EXPECT_TRUE(requests.empty()) << "a click without movement moves nothing";
    sheet.press({ 70, 108 });
    sheet.dragTo({ 75, 112 });
    sheet.dragTo({ 80, 113 });
    sheet.release({ 80, 113 });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].dimensionId, "d0");
    EXPECT_EQ(requests[0].viewId, "front");
    EXPECT_EQ(requests[0].sheetPoint, QPointF(110, 111));
    EXPECT_EQ(requests[0].lineWorkKind, 1);
    EXPECT_EQ(sheet.widget.selectedDimensionId(), "d0") << "stays selected";
    // d1's text is turned upright at (40, 75); the text box is hit there.
    sheet.press({ 40, 78 });
    sheet.dragTo({ 42, 78 });
    sheet.release({ 42, 78 });
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].dimensionId, "d1");

    // The move-view tool drags the view under the press by its offset.
    sheet.widget.setTool(Tool::MoveViewTool);
    EXPECT_EQ(sheet.widget.cursor().shape(), Qt::SizeAllCursor);
    sheet.click({ 60, 60 });
    EXPECT_TRUE(moves.empty()) << "no movement, no move";
    sheet.press({ 60, 60 });
    sheet.dragTo({ 70, 55 });
    sheet.release({ 70, 55 });
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, "front");
    EXPECT_EQ(moves[0].second, QPointF(10, -5));
    sheet.press({ 180, 150 }); // no view there
    sheet.dragTo({ 190, 150 });
    sheet.release({ 190, 150 });
    EXPECT_EQ(moves.size(), 1u);
}

TEST(DrawingViewTools, TemplateFieldsAreSelectedMovedOnWholeMillimetresAndResized)
{
    // The fixture's title block starts at (230, 231) mm.
    TitleBlockState state;
    state.templateActive = true;
    TitleBlockField under;
    under.id = "under";
    under.x = 10;
    under.y = 10;
    under.width = 40;
    under.height = 8;
    TitleBlockField over = under;
    over.id = "over"; // covers under's bottom-right corner
    over.x = 45;
    over.y = 15;
    over.width = 20;
    over.height = 10;
    state.titleTemplate.fields = { under, over };

    Sheet sheet;
    sheet.widget.setTitleBlock(state);
    int fieldChanges = 0;
    sheet.widget.setTemplateFieldsChangedHandler([&] { ++fieldChanges; });
    sheet.widget.setMode(DrawingViewWidget::TemplateLayoutMode);
    const auto field = [&](int i) { return sheet.widget.titleBlock().titleTemplate.fields[i]; };

    struct Case {
        const char* name;
        QPointF to; // from a press at (250, 245) inside "under"
        Qt::KeyboardModifiers modifiers;
        QPointF position;
    };
    const Case cases[] = {
        { "by 2.5, 1.5 on the grid", { 252.5, 246.5 }, Qt::NoModifier, { 13, 12 } },
        { "with Shift by fractions", { 252.5, 246.5 }, Qt::ShiftModifier, { 12.5, 11.5 } },
        { "past the left and top edges", { 200, 200 }, Qt::NoModifier, { 0, 0 } },
    };
    for (const Case& c : cases) {
        sheet.widget.setTitleBlock(state);
        sheet.press({ 250, 245 });
        EXPECT_EQ(sheet.widget.selectedTemplateField(), 0);
        sheet.dragTo(c.to, c.modifiers);
        EXPECT_EQ(fieldChanges, 0) << "only at the release";
        sheet.release(c.to);
        EXPECT_EQ(fieldChanges, 1);
        fieldChanges = 0;
        EXPECT_EQ(QPointF(field(0).x, field(0).y), c.position) << c.name;
        EXPECT_EQ(QSizeF(field(0).width, field(0).height), QSizeF(40, 8)) << c.name;
    }

    // With "under" selected, its corner square (8 pixels, 4 mm) resizes it
    // although "over" lies on top there; never below 5 x 3 mm.
    sheet.widget.setTitleBlock(state);
    sheet.click({ 250, 245 });
    fieldChanges = 0;
    sheet.press({ 279, 248 });
    EXPECT_EQ(sheet.widget.selectedTemplateField(), 0);
    sheet.dragTo({ 180, 200 });
    sheet.release({ 180, 200 });
    EXPECT_EQ(QSizeF(field(0).width, field(0).height), QSizeF(5, 3));
    EXPECT_EQ(QPointF(field(0).x, field(0).y), QPointF(10, 10));
    EXPECT_EQ(fieldChanges, 1);
    // Without that selection the same place moves the field on top.
    sheet.widget.setTitleBlock(state);
    sheet.widget.setMode(DrawingViewWidget::TemplateLayoutMode);
    sheet.press({ 279, 248 });
    EXPECT_EQ(sheet.widget.selectedTemplateField(), 1);
    sheet.release({ 279, 248 });

    // A field is picked up to 12 pixels (6 mm) outside its edges; beyond,
    // the press clears the selection and pans.
    sheet.click({ 240, 236 });
    EXPECT_EQ(sheet.widget.selectedTemplateField(), 0);
    const QPointF pan = sheet.widget.pan();
    sheet.press({ 220, 100 });
    EXPECT_EQ(sheet.widget.selectedTemplateField(), -1);
    sheet.dragTo({ 225, 100 });
    sheet.release({ 225, 100 });
    EXPECT_EQ(sheet.widget.pan(), pan + QPointF(10, 0));
}

TEST(DrawingViewTools, ValuesModeSelectsAndActivatesFieldsAndNoToolActs)
{
    TitleBlockState state;
    state.templateActive = true;
    for (int i = 0; i < 4; ++i) {
        TitleBlockField field;
        field.id = QString("f%1").arg(i);
        field.x = 10 + 45 * i;
        field.y = 10;
        field.width = 40;
        field.height = 8;
        state.titleTemplate.fields.push_back(field);
    }
    Sheet sheet;
    sheet.widget.setTitleBlock(state);
    std::vector<int> activated;
    sheet.widget.setTemplateFieldActivatedHandler([&](int i) { activated.push_back(i); });
    sheet.widget.setTool(Tool::LineTool);
    sheet.widget.setMode(DrawingViewWidget::TitleBlockValuesMode);
    EXPECT_EQ(sheet.widget.tool(), Tool::LineTool) << "only the layout mode returns to panning";

    // Field 3 spans (375, 241)-(415, 249).
    sheet.click({ 390, 245 });
    EXPECT_EQ(sheet.widget.selectedTemplateField(), 3);
    sheet.click({ 100, 100 });
    sheet.click({ 120, 100 });
    EXPECT_EQ(sheet.widget.selectedTemplateField(), -1);
    EXPECT_TRUE(sheet.sketch().empty()) << "no tool acts in the values mode";
    QTest::mouseDClick(&sheet.widget, Qt::LeftButton, Qt::NoModifier, sheet.at({ 350, 245 }));
    EXPECT_EQ(activated, std::vector<int> { 2 });
    EXPECT_EQ(sheet.widget.selectedTemplateField(), 2);

    // Removing a field before the selected one keeps the selection on it.
    sheet.click({ 390, 245 });
    sheet.widget.removeTemplateField(1);
    EXPECT_EQ(sheet.widget.selectedTemplateField(), 2);
    sheet.widget.removeTemplateField(2);
    EXPECT_EQ(sheet.widget.selectedTemplateField(), -1);
}

} // namespace
} // namespace velto
