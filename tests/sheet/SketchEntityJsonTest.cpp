/*
 * Pins the JSON form of sketch entities, the tables of style and kind names, and the life of frame
 * overrides. Entities are built in memory and written, or literals are parsed and read, and the
 * two directions meet in a list that is written and read back. Expected output is compared as
 * whole compact text, so a key too many fails as surely as a missing one. The reader is held to be
 * lenient about values but strict about id and kind: entries it cannot use are handed back, to be
 * written out again after the good ones.
 */
#include "sheet/SketchEntity.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace velto {
namespace {

// A literal that does not parse gives an empty object instead of a failure, so a typo in a test
// string shows up as defaults being read.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// QJsonObject keeps its keys sorted, so the text does not depend on the order in which the writer
// inserts them.
std::string compact(const QJsonObject& json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
}

TEST(SketchEntityJson, EachKindWritesOnlyTheKeysThatMatterToIt)
{
    // The kind is left alone here, so this also pins that a default entity is a line. Its empty
    // text, source, group and layer and its false lock leave no keys behind.
    SketchEntity line;
    line.id = "l1";
    line.a = QPointF(1, 2);
    line.b = QPointF(3.5, 4);
    line.lineStyle = static_cast<int>(SketchLineStyle::ThickCenter);
    line.color = QColor(200, 10, 20, 128);
    EXPECT_EQ(compact(sketchEntityToJson(line)),
        R"({"a":{"x":1,"y":2},"b":{"x":3.5,"y":4},"color":{"a":128,"b":20,"g":10,"r":200},)"
        R"("id":"l1","kind":"line","lineStyle":"thick_center"})");

    // The circle writes neither b nor any text key. Its colour and style were not set, so the
    // expected text shows the defaults: ink (20, 23, 28, 255) and "thin".
    SketchEntity circle;
    circle.id = "c1";
    circle.kind = static_cast<int>(SketchEntityKind::Circle);
    circle.a = QPointF(10, 20);
    circle.radius = 5;
    EXPECT_EQ(compact(sketchEntityToJson(circle)),
        R"({"a":{"x":10,"y":20},"color":{"a":255,"b":28,"g":23,"r":20},"id":"c1","kind":"circle",)"
        R"("lineStyle":"thin","radius":5})");

    // A note has no color or lineStyle of its own; its colour travels inside textProps. The keys
    // for group, layer, source, source path and lock appear because they are set here, while
    // lineWeightMm 0.25 is the untouched default.
    SketchEntity note;
    note.id = "n1";
    note.kind = static_cast<int>(SketchEntityKind::Note);
    note.a = QPointF(0, 0);
    note.b = QPointF(5, 6);
    note.text = "Deburr";
    note.textProps.heightMm = 2.5;
    note.source = "frame-template";
    note.groupId = "frame-template:a3";
    note.layerName = "TITLE";
    note.sourcePath = "/frames/A3.dxf";
    note.locked = true;
    EXPECT_EQ(compact(sketchEntityToJson(note)),
        R"({"a":{"x":0,"y":0},"b":{"x":5,"y":6},"groupId":"frame-template:a3","id":"n1","kind":"note",)"
        R"("layerName":"TITLE","locked":true,"source":"frame-template","sourcePath":"/frames/A3.dxf",)"
        R"("text":"Deburr","textProps":{"color":{"a":255,"b":28,"g":23,"r":20},"heightMm":2.5,"lineWeightMm":0.25}})");
}

TEST(SketchEntityJson, UnknownKindAndStyleNumbersAreWrittenAsLineAndThin)
{
    // Known kinds run from 0 to 3 and known styles from 0 to 5, so 9 and -3 lie outside on either
    // side.
    SketchEntity entity;
    entity.id = "x";
    entity.kind = 9;
    entity.lineStyle = -3;
    const QJsonObject json = sketchEntityToJson(entity);
    EXPECT_EQ(json.value("kind").toString(), "line");
    EXPECT_EQ(json.value("lineStyle").toString(), "thin");
    // The fallback also chooses which keys are written: b is there because the entity is treated
    // as a line, not just named one.
    EXPECT_TRUE(json.contains("b"));
}

TEST(SketchEntityJson, ATextEntityComesBackWithTheInkColour)
{
    // The entity's own red is lost in the round trip, since a text writes no color key; the blue
    // of textProps is what survives. Both are set to different values so that a mix-up would show.
    SketchEntity text;
    text.id = "t1";
    text.kind = static_cast<int>(SketchEntityKind::Text);
    text.text = "Line one\nline two";
    text.color = QColor(255, 0, 0);
    text.textProps.color = QColor(0, 0, 255);
    const QJsonObject json = sketchEntityToJson(text);
    EXPECT_FALSE(json.contains("color"));
    EXPECT_FALSE(json.contains("lineStyle"));
    EXPECT_FALSE(json.contains("locked"));

    // A fresh entity, so red could come back only through the JSON, and the default ink shows that
    // it was not written.
    SketchEntity back;
    ASSERT_TRUE(sketchEntityFromJson(json, back));
    EXPECT_EQ(back.color, QColor(20, 23, 28, 255));
    EXPECT_EQ(back.textProps.color, QColor(0, 0, 255));
    EXPECT_EQ(back.text, "Line one\nline two");
    EXPECT_FALSE(back.locked);
}

// A wrong value does not reject the entity, it costs that value alone. Colour channels fall back
// one by one: {"r":255} gives (255, 23, 28, 255). Numbers out of range are clamped, so 1e308
// becomes 255 and -4 becomes 0, while the string "9" is no number and leaves blue at 28.
TEST(SketchEntityJson, ReaderFillsMissingOrMistypedValuesWithDefaults)
{
    struct Case {
        const char* json;
        int lineStyle;
        QColor color;
        double radius;
    };
    const Case cases[] = {
        { R"({"id":"a","kind":"line","lineStyle":"dotted"})", 0, QColor(20, 23, 28, 255), 0.0 },
        { R"({"id":"a","kind":"line","lineStyle":"thick_dashed","color":{"r":255}})", 5, QColor(255, 23, 28, 255),
            0.0 },
        { R"({"id":"a","kind":"line","color":{}})", 0, QColor(20, 23, 28, 255), 0.0 },
        { R"({"id":"a","kind":"line","color":{"r":1e308,"g":-4,"b":"9"}})", 0, QColor(255, 0, 28, 255), 0.0 },
        { R"({"id":"a","kind":"circle","radius":"12"})", 0, QColor(20, 23, 28, 255), 0.0 },
        { R"({"id":"a","kind":"circle","radius":12.5,"locked":"true"})", 0, QColor(20, 23, 28, 255), 12.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        SketchEntity entity;
        ASSERT_TRUE(sketchEntityFromJson(parse(c.json), entity));
        EXPECT_EQ(entity.lineStyle, c.lineStyle);
        EXPECT_EQ(entity.color, c.color);
        EXPECT_EQ(entity.radius, c.radius);
        // The last case holds the string "true", which does not count as a boolean and so does not
        // lock the entity.
        EXPECT_FALSE(entity.locked);
    }
}

TEST(SketchEntityJson, ListKeepsGoodEntitiesAndHandsBackUnusableOnes)
{
    // Two of the seven entries are usable. The others lack an id, have an empty one, name an
    // unknown kind, spell a kind with a capital, or are no object at all. The first entry has a
    // bad y and no b.x, yet stays, because faulty coordinates only fall back to 0.
    const QJsonObject list = parse(R"({"entities":[
        {"id":"first","kind":"line","a":{"x":1,"y":"bad"},"b":{"y":7}},
        {"kind":"line"},
        {"id":"","kind":"line"},
        {"id":"arc","kind":"arc"},
        {"id":"caps","kind":"Line"},
        42,
        {"id":"last","kind":"note","text":"N","textProps":{"heightMm":5}}
    ]})");
    QJsonArray unread;
    const std::vector<SketchEntity> entities = readSketchEntities(list, &unread);
    ASSERT_EQ(entities.size(), 2u);
    // What is not an entity is handed back as written, in its order.
    const QJsonArray all = list.value("entities").toArray();
    EXPECT_EQ(unread, QJsonArray({ all[1], all[2], all[3], all[4], all[5] }));
    // The good entities go first and the unread ones after them: 2 + 5 = 7 entries. So "last"
    // moves from index 6 to 1, the first unread entry lands at index 2, and the number 42 closes
    // the list.
    const QJsonArray written = writeSketchEntities(entities, unread).value("entities").toArray();
    ASSERT_EQ(written.size(), 7);
    EXPECT_EQ(written[1].toObject().value("id"), "last");
    EXPECT_EQ(written.last(), all[5]);
    EXPECT_EQ(written[2], all[1]);
    EXPECT_EQ(entities[0].id, "first");
    EXPECT_EQ(entities[0].a, QPointF(1, 0));
    EXPECT_EQ(entities[0].b, QPointF(0, 7));
    EXPECT_EQ(entities[1].id, "last");
    EXPECT_EQ(entities[1].kind, static_cast<int>(SketchEntityKind::Note));
    EXPECT_EQ(entities[1].textProps.heightMm, 5.0);
    // A textProps object that gives only the height keeps the default line weight.
    EXPECT_EQ(entities[1].textProps.lineWeightMm, 0.25);

    // A missing list and a list that is an object instead of an array both read as no entities.
    EXPECT_TRUE(readSketchEntities(QJsonObject()).empty());
    EXPECT_TRUE(readSketchEntities(parse(R"({"entities":{"id":"a"}})")).empty());
    EXPECT_EQ(compact(writeSketchEntities({})), R"({"entities":[]})");
}

TEST(SketchEntityJson, WriteThenReadKeepsEveryEntityOfAMixedList)
{
    std::vector<SketchEntity> entities(4);
    // The index serves as the kind: 0 line, 1 circle, 2 text, 3 note. Radius, style and text are
    // set only on kinds that write them; elsewhere they would be dropped and the comparison below
    // would fail.
    for (int i = 0; i < 4; ++i) {
        entities[i].id = newSketchEntityId();
        entities[i].kind = i;
        entities[i].a = QPointF(i * 1.25, -i);
        entities[i].b = QPointF(100 - i, 0.125 * i);
        entities[i].radius = i == 1 ? 7.75 : 0.0;
        entities[i].text = i >= 2 ? QStringLiteral("\u5bf8\u6cd5 %1 \u05e9\u05dc\u05d5\u05dd").arg(i) : QString();
        entities[i].lineStyle = i < 2 ? 2 + i : 0;
        entities[i].textProps.heightMm = 2.0 + i;
        entities[i].layerName = i == 3 ? QStringLiteral("FRAME") : QString();
    }
    const std::vector<SketchEntity> back = readSketchEntities(writeSketchEntities(entities));
    ASSERT_EQ(back.size(), entities.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].id, entities[i].id);
        // 36 characters is the length of a UUID with hyphens and without braces.
        EXPECT_EQ(back[i].id.size(), 36);
        EXPECT_EQ(back[i].kind, entities[i].kind);
        EXPECT_EQ(back[i].a, entities[i].a);
        EXPECT_EQ(back[i].text, entities[i].text);
        EXPECT_EQ(back[i].lineStyle, entities[i].lineStyle);
        EXPECT_EQ(back[i].layerName, entities[i].layerName);
    }
    // The end point b is compared for the line and the note; a circle does not write it.
    EXPECT_EQ(back[0].b, entities[0].b);
    EXPECT_EQ(back[1].radius, 7.75);
    EXPECT_EQ(back[3].b, entities[3].b);
    EXPECT_EQ(back[3].textProps.heightMm, 5.0);
}

// Numbers just outside the table, 6 and -1, must give the name and the pen of style 0. Qt measures
// a dash pattern in pen widths, so the same 14-3-2-3 comes out twice as long with a pen twice as
// wide.
TEST(SketchEntityStyles, NamesAndPensFollowTheStyleTable)
{
    struct Row {
        int style;
        const char* name;
        double factor;
        Qt::PenStyle pen;
        // True where a custom dash pattern is expected. Styles drawn with Qt's own DashLine are
        // false here, as their pattern list stays empty.
        bool dashed;
    };
    const Row rows[] = {
        { 0, "thin", 1.0, Qt::SolidLine, false },
        { 1, "thin_dashed", 1.0, Qt::DashLine, false },
        { 2, "center", 1.0, Qt::CustomDashLine, true },
        { 3, "thick", 2.0, Qt::SolidLine, false },
        { 4, "thick_center", 2.0, Qt::CustomDashLine, true },
        { 5, "thick_dashed", 2.0, Qt::DashLine, false },
        { 6, "thin", 1.0, Qt::SolidLine, false },
        { -1, "thin", 1.0, Qt::SolidLine, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        EXPECT_EQ(sketchLineStyleName(row.style), row.name);
        const SketchLinePen pen = sketchLinePen(row.style);
        EXPECT_EQ(pen.widthFactor, row.factor);
        EXPECT_EQ(pen.penStyle, row.pen);
        EXPECT_EQ(pen.dashPattern, row.dashed ? QList<qreal>({ 14, 3, 2, 3 }) : QList<qreal>());
    }
    // 3 is the last known kind; 4 falls back to the line, as the writer does.
    EXPECT_EQ(sketchEntityKindName(3), "note");
    EXPECT_EQ(sketchEntityKindName(4), "line");
}

TEST(FrameOverrides, CopiesBecomeUnlockedOverridesThatCanBeRemovedAgain)
{
    // The two entities differ in their group: the first one keeps its template group as an
    // override, the second has none and receives "frame-override".
    SketchEntity framed;
    framed.id = "frame-1";
    framed.source = "frame-template";
    framed.groupId = "frame-template:a3";
    framed.locked = true;
    SketchEntity loose = framed;
    loose.id = "frame-2";
    loose.groupId.clear();
    std::vector<SketchEntity> copies { framed, loose };
    // Works in place: source, id and lock change, and each copy needs a fresh id because the frame
    // entity it came from keeps the old one.
    makeFrameOverrides(copies);
    EXPECT_EQ(copies[0].source, "frame-override");
    EXPECT_EQ(copies[0].groupId, "frame-template:a3");
    EXPECT_EQ(copies[1].groupId, "frame-override");
    EXPECT_FALSE(copies[0].locked);
    EXPECT_NE(copies[0].id, "frame-1");
    EXPECT_NE(copies[0].id, copies[1].id);
    EXPECT_EQ(copies[0].id.size(), 36);

    SketchEntity drawn;
    drawn.id = "mine";
    // Overrides and drawn entities alternate, so the removal has to pick them out one by one and
    // keep the order of the rest. The first override still carries the template's group, so the
    // group name "frame-override" alone would not find it.
    std::vector<SketchEntity> sketch { drawn, copies[0], drawn, copies[1] };
    // Both drawn entries are copies of one entity; a second id makes them distinguishable after
    // the removal.
    sketch[2].id = "mine-too";
    EXPECT_TRUE(hasFrameOverrides(sketch));
    removeFrameOverrides(sketch);
    ASSERT_EQ(sketch.size(), 2u);
    EXPECT_EQ(sketch[0].id, "mine");
    EXPECT_EQ(sketch[1].id, "mine-too");
    EXPECT_FALSE(hasFrameOverrides(sketch));
}

} // namespace
} // namespace velto
