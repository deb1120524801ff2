/*
 * Covers both directions between sub-shapes and their text ids: turning what a user types into a
 * part, kind and number, giving a shape its id, and reading ids in their stored form. Typed text
 * is handled leniently about case and blanks, stored text strictly. A resolved reference points
 * into the model's part list, so the model must stay alive and unchanged while the reference is in
 * use.
 */
#include "core/PartIndex.h"
#include "core/SubShapeId.h"

#include "tests/support/ShapeFixtures.h"

#include <TopLoc_Location.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

namespace velto {
namespace {

struct Outcome {
    bool ok = false;
    SubShapeRef ref;
    // A marker that no real message equals. It shows that a successful call leaves the caller's
    // error text alone instead of clearing it.
    QString error = QStringLiteral("<untouched>");
};

// Bundles the two output arguments with the return value. The outcome may hold a pointer into the
// model, so pass a model that outlives it, not a temporary.
Outcome resolve(const ModelIndex& model, const QString& text)
{
    Outcome outcome;
    outcome.ok = resolveSubShapeRef(model, text, outcome.ref, outcome.error);
    return outcome;
}

ModelIndex singlePart(const QString& id = QStringLiteral("0:1:1:2"))
{
    ModelIndex model;
    model.addPart(id, QStringLiteral("Block"), test::makeBoxWithHoles());
    return model;
}

TEST(ResolveSubShapeRef, SinglePartAcceptsCaseAndBlanks)
{
    const ModelIndex model = singlePart();
    // Blanks are dropped around the whole text and on both sides of the slash, and the letter may
    // have either case. With one part loaded, the part id may be left out.
    for (const char* text : { "F3", "f3", "  F3\t", "0:1:1:2/F3", " 0:1:1:2 / f3 " }) {
        const Outcome o = resolve(model, QString::fromLatin1(text));
        ASSERT_TRUE(o.ok) << text << ": " << o.error.toStdString();
        EXPECT_EQ(o.ref.part, &model.parts[0]) << text;
        EXPECT_EQ(o.ref.kind, SubShapeKind::Face) << text;
        EXPECT_EQ(o.ref.index, 3) << text;
        EXPECT_EQ(o.error, "<untouched>") << text;
    }
    const Outcome edge = resolve(model, "e12");
    EXPECT_TRUE(edge.ok);
    EXPECT_EQ(edge.ref.kind, SubShapeKind::Edge);
    EXPECT_EQ(edge.ref.index, 12);
    const Outcome vertex = resolve(model, "V1");
    EXPECT_TRUE(vertex.ok);
    EXPECT_EQ(vertex.ref.kind, SubShapeKind::Vertex);
}

TEST(ResolveSubShapeRef, ErrorTexts)
{
    const ModelIndex one = singlePart();
    // Counts are read from the fixture, so the expected messages follow it if the holes or edges
    // change.
    const QString faces = QString::number(one.parts[0].faces.size());
    const QString edges = QString::number(one.parts[0].edges.size());
    ModelIndex two = singlePart();
    two.addPart(QStringLiteral("0:1:1:3"), QStringLiteral("Other"), test::makeBox());
    const ModelIndex none;

    struct Row {
        const ModelIndex* model;
        QString text;
        QString error;
    };
    // The rows show the order of the checks: a model must be loaded, then the part must be clear,
    // then the letter known, then the number in range. A letter alone is an invalid id, but a
    // known letter with anything unusable after it, even a number too large for an int, is
    // reported as out of range. Outer blanks are gone from the messages, while the typed case
    // stays: " e4 " is quoted as e4.
    const Row rows[] = {
        { &none, "F1", "No model is loaded" },
        { &two, "F1", "Several parts are loaded; use <part>/F1" },
        { &two, " e4 ", "Several parts are loaded; use <part>/e4" },
        { &one, "0:1:1:9/F1", "Unknown part \"0:1:1:9\"" },
        { &one, "0:1:1:2 /", "Invalid id \"\" (expected F<n>, E<n> or V<n>)" },
        { &one, "F", "Invalid id \"F\" (expected F<n>, E<n> or V<n>)" },
        { &one, "X3", "Invalid id \"X3\" (expected F<n>, E<n> or V<n>)" },
        { &one, "F0", "\"F0\" is out of range (the part has " + faces + ")" },
        { &one, "F-1", "\"F-1\" is out of range (the part has " + faces + ")" },
        { &one, "Fx", "\"Fx\" is out of range (the part has " + faces + ")" },
        { &one, "F 3", "\"F 3\" is out of range (the part has " + faces + ")" },
        { &one, "F99", "\"F99\" is out of range (the part has " + faces + ")" },
        { &one, "E99999999999", "\"E99999999999\" is out of range (the part has " + edges + ")" },
        // Part names are outside input: markers in them stay as they are.
        { &one, "%2/F1", "Unknown part \"%2\"" },
    };
    for (const Row& row : rows) {
        SubShapeRef ref;
        // A number that no successful lookup can give, so any write to the result on failure would
        // show.
        ref.index = -7;
        QString error;
        EXPECT_FALSE(resolveSubShapeRef(*row.model, row.text, ref, error)) << row.text.toStdString();
        EXPECT_EQ(error, row.error) << row.text.toStdString();
        EXPECT_EQ(ref.index, -7) << "the result is untouched on failure";
    }
}

TEST(ResolveSubShapeRef, PartTextIsEverythingBeforeTheLastSlash)
{
    ModelIndex model;
    model.addPart(QStringLiteral("asm/bracket"), QStringLiteral("Bracket"), test::makeLBracket());
    model.addPart(QStringLiteral("asm/shaft"), QStringLiteral("Shaft"), test::makeSteppedShaft());
    // Splitting at the first slash would look for a part called "asm"; the last one gives
    // "asm/shaft" and E2.
    const Outcome o = resolve(model, "asm/shaft/E2");
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(o.ref.part, &model.parts[1]);
    EXPECT_EQ(o.ref.index, 2);
    // Exact, case-sensitive part ids.
    EXPECT_FALSE(resolve(model, "ASM/shaft/E2").ok);
}

TEST(ResolveSubShapeRef, ResolvedIdRoundTripsThroughSubShapeId)
{
    ModelIndex model = singlePart();
    // With a second part, an id without its part would be refused as ambiguous, so the round trip
    // also proves that the ids name their part.
    model.addPart(QStringLiteral("0:1:1:3"), QStringLiteral("Other"), test::makeSteppedShaft());
    for (const PartIndex& part : model.parts) {
        for (const EdgeRecord& edge : part.edges) {
            const QString id = subShapeId(model, edge.edge);
            const Outcome o = resolve(model, id);
            ASSERT_TRUE(o.ok) << id.toStdString();
            // Compares addresses, which works only because the loop takes the parts by reference.
            EXPECT_EQ(o.ref.part, &part);
            EXPECT_EQ(o.ref.kind, SubShapeKind::Edge);
            EXPECT_EQ(o.ref.index, edge.index);
        }
    }
}

// A part deep in an assembly is indexed through the chain of its
// instances' placements; the 3D view places its picture, and so every pick
// on it, by one transformation made of that chain. The same sub-shape in the
// same place has the same id; the same sub-shape placed elsewhere (another
// instance of the part) has none of this part's ids.
TEST(SubShapeResolver, ASubShapeInTheSamePlaceByAnotherPlacementHasItsId)
{
    gp_Trsf toSub;
    toSub.SetTranslation(gp_Vec(20, 30, 10));
    gp_Trsf inSub;
    // The rotation has to be set before the translation: SetRotation defines the whole
    // transformation anew and would wipe out a translation set earlier.
    inSub.SetRotation(gp_Ax1(gp::Origin(), gp::DZ()), 0.3);
    inSub.SetTranslationPart(gp_Vec(10, 5, 0));
    const TopoDS_Shape box = test::makeBox(100, 40, 30);
    ModelIndex model;
    // Multiplying two locations keeps both as links of a chain, whereas multiplying the
    // transformations would give one. The test depends on this difference.
    model.addPart(QStringLiteral("0:1:1:2/0:1:1:3"), QStringLiteral("Bracket"),
        box.Moved(TopLoc_Location(toSub) * TopLoc_Location(inSub)));
    const PartIndex& part = model.parts.front();
    gp_Trsf elsewhere = toSub;
    // Only 0.001 higher than the real place, so the match by position must be finer than that.
    elsewhere.SetTranslationPart(gp_Vec(20, 30, 10.001));
    for (const EdgeRecord& edge : part.edges) {
        // Takes the placement off but keeps the underlying edge, which can then be placed again in
        // different ways.
        const TopoDS_Shape own = edge.edge.Located(TopLoc_Location());
        // As the view picks it: the part's whole placement as one transformation.
        const TopoDS_Shape picked = own.Moved(TopLoc_Location(edge.edge.Location().Transformation()));
        // IsSame compares location objects, not the positions they amount to. If it held here, the
        // id would be found by plain identity and the comparison by place would go untested.
        ASSERT_FALSE(picked.IsSame(edge.edge)) << "the fixture must hold another location object";
        EXPECT_EQ(subShapeId(model, picked).toStdString(),
            scopedSubShapeId(part, SubShapeKind::Edge, edge.index).toStdString());
        // The product applies inSub first and then the shifted outer placement. It is still the
        // same underlying edge, yet in another place, so the id must be empty.
        EXPECT_TRUE(subShapeId(model, own.Moved(TopLoc_Location(elsewhere * inSub))).isEmpty());
    }
}

} // namespace
// Stored ids are read as written: upper-case letter, plain digits above 0;
// the part is whatever stands before the last slash.
TEST(ParseStoredSubShapeId, TakesOnlyTheStoredForm)
{
    // In rows with ok false, the part, kind and number are only fillers; the loop moves on before
    // it reads them. "e3" shows the difference from typed ids, where lower case is accepted. "/F1"
    // and "F3" both read as having an empty part.
    const struct {
        const char* text;
        bool ok;
        const char* part;
        SubShapeKind kind;
        int number;
    } cases[] = {
        { "0:1:1:2/E12", true, "0:1:1:2", SubShapeKind::Edge, 12 },
        { "F3", true, "", SubShapeKind::Face, 3 },
        { "a/b/V7", true, "a/b", SubShapeKind::Vertex, 7 },
        { "/F1", true, "", SubShapeKind::Face, 1 },
        { "e3", false, "", SubShapeKind::Face, 0 },
        { "E0", false, "", SubShapeKind::Face, 0 },
        { "E", false, "", SubShapeKind::Face, 0 },
        { "E-1", false, "", SubShapeKind::Face, 0 },
        { "E+1", false, "", SubShapeKind::Face, 0 },
        { "E 1", false, "", SubShapeKind::Face, 0 },
        { "E1x", false, "", SubShapeKind::Face, 0 },
        { "X3", false, "", SubShapeKind::Face, 0 },
        { "E99999999999", false, "", SubShapeKind::Face, 0 },
        { "p/", false, "", SubShapeKind::Face, 0 },
        { "", false, "", SubShapeKind::Face, 0 },
    };
    for (const auto& c : cases) {
        const std::optional<StoredSubShapeId> id = parseStoredSubShapeId(QString::fromUtf8(c.text));
        // Fatal on a mismatch, so the id is never read when it is absent although the row promised
        // one.
        ASSERT_EQ(id.has_value(), c.ok) << c.text;
        if (!id)
            continue;
        EXPECT_EQ(id->partId.toStdString(), c.part) << c.text;
        EXPECT_EQ(id->kind, c.kind) << c.text;
        EXPECT_EQ(id->number, c.number) << c.text;
    }
}

} // namespace velto
