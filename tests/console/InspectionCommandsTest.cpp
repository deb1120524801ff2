// "query", "show", "view" and the word rules of "describe", run in process
// on a model session so that its view state and what it asks of a display
// can be checked.
#include "console/CommandInterpreter.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "planning/DatumManager.h"
#include "recognition/ModelDescriptionJson.h"
#include "recognition/ModelDescriptionText.h"
#include "recognition/cache/FeatureCache.h"

#include "session/ModelSession.h"

#include "tests/support/RecordingDisplay.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Elips.hxx>

#include "tests/console/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// The corner heights are 0, 2, 1 and 0. A flat sheet through the first three corners would be at
// height 3 over (10, 10), so the 0 there twists the patch. That gives the tests a face which is
// reported as freeform, without an axis, and which "view face" refuses.
TopoDS_Shape bezierSkin()
{
    return velto::test::makeBezierPatch(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 2), gp_Pnt(0, 10, 1), gp_Pnt(10, 10, 0));
}

// A free edge that bounds no face, so "query arc/E1" ends in an empty face list.
TopoDS_Shape bezierEdge()
{
    // The bounds 1 and 3 are both inclusive, and three poles make a curve of degree 2. It starts
    // and ends on the outer poles, but the middle one merely pulls it: halfway along, y is 0.5 *
    // 10 = 5, not 10.
    TColgp_Array1OfPnt poles(1, 3);
    poles.SetValue(1, gp_Pnt(0, 0, 0));
    poles.SetValue(2, gp_Pnt(5, 10, 0));
    poles.SetValue(3, gp_Pnt(10, 0, 0));
    // The raw pointer turns into a reference-counted handle, which frees the curve with its last
    // user, so nothing is deleted here.
    return BRepBuilderAPI_MakeEdge(new Geom_BezierCurve(poles)).Edge();
}

// Member order matters: interpreter is bound to an object the session hands out, so session has to
// be declared before it. The display comes first and is therefore destroyed last, after the
// session that was given its address.
struct Console {
    velto::test::RecordingDisplay display;
    velto::ModelSession session;
    CommandInterpreter& interpreter = session.interpreter();

    // One part of every surface and curve kind.
    Console()
    {
        // The box has to stay the first part, because the show test takes its expected shapes from
        // parts.front(). Having more than one part is also what makes a bare "F1" ambiguous in the
        // query test.
        velto::ModelIndex model;
        model.addPart(QStringLiteral("box"), QStringLiteral("Box"), velto::test::makeBox(10, 40, 30));
        model.addPart(QStringLiteral("cyl"), QStringLiteral("Pin"), velto::test::makeCylinder(5, 20));
        model.addPart(QStringLiteral("cone"), QStringLiteral("Cone"), BRepPrimAPI_MakeCone(10, 5, 10).Shape());
        model.addPart(QStringLiteral("ball"), QStringLiteral("Ball"), BRepPrimAPI_MakeSphere(7).Shape());
        model.addPart(QStringLiteral("ring"), QStringLiteral("Ring"), BRepPrimAPI_MakeTorus(20, 5).Shape());
        model.addPart(QStringLiteral("skin"), QStringLiteral("Skin"), bezierSkin());
        model.addPart(QStringLiteral("ell"), QStringLiteral("Ellipse"),
            BRepBuilderAPI_MakeEdge(gp_Elips(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1)), 20, 10)).Edge());
        model.addPart(QStringLiteral("arc"), QStringLiteral("Bow"), bezierEdge());
        session.loadParts(std::move(model));
        // Attached after the parts are loaded, so the recorder is not yet connected while the load
        // runs.
        session.setDisplay(&display);
    }
    // The session is given a plain pointer to the display; it is taken back while both objects are
    // still alive.
    ~Console() { session.setDisplay(nullptr); }
    const velto::ModelIndex& model() const { return session.model(); }
};

} // namespace

TEST(QueryCommand, FacesEdgesAndVerticesOfEveryKind)
{
    Console c;
    // Worked out from the shapes: the box's x = 0 face 40 x 30; the pin's
    // mantle 2 pi 5 20; the cone frustum pi (10 + 5) sqrt(5^2 + 10^2) with its
    // centroid at 10 (10 + 2 5) / (3 (10 + 5)); the sphere 4 pi 7^2; the torus
    // 4 pi^2 20 5; the bilinear skin's mean height (0 + 1 + 2 + 0) / 4; the
    // ellipse 20 x 10 about 96.88 round; the quadratic bow
    // (1/20) integral_0^20 sqrt(100 + u^2) du = 14.79.
    const struct {
        const char* line;
        // Replies give the id in upper case without its part prefix, then the part's name:
        // "cyl/e2" comes back as "E2 (Pin)". The pin's seam E2 joins the mantle to itself, yet
        // each lists the other once. The ellipse and the bow belong to no face, so their replies
        // end in "faces: " with the trailing space.
        const char* reply;
    } cases[] = {
        { "query box/F1",
            // The face on x = 0: its normal points out of the box, to -X.
            "F1 (Box): plane, area 1200.00 mm\u00B2, centroid (0.00, 20.00, 15.00), axis (0.00, 0.00, 0.00) dir "
            "(-1.000, 0.000, 0.000), edges: E1 E2 E3 E4" },
        { "query cyl/F1",
            "F1 (Pin): cylinder, area 628.32 mm\u00B2, radius 5.00 mm, centroid (0.00, 0.00, 10.00), axis (0.00, "
            "0.00, 0.00) dir (0.000, 0.000, 1.000), edges: E1 E2 E3" },
        { "query cone/F1",
            "F1 (Cone): cone, area 526.86 mm\u00B2, radius 10.00 mm, centroid (0.00, 0.00, 4.44), axis (0.00, 0.00, "
            "0.00) dir (0.000, 0.000, 1.000), edges: E1 E2 E3" },
        { "query ball/F1",
            "F1 (Ball): sphere, area 615.75 mm\u00B2, radius 7.00 mm, centroid (0.00, 0.00, 0.00), axis (0.00, 0.00, "
            "0.00) dir (0.000, 0.000, 1.000), edges: E1 E2 E3" },
        { "query ring/F1",
            "F1 (Ring): torus, area 3947.84 mm\u00B2, radius 20.00 mm, centroid (0.00, 0.00, 0.00), axis (0.00, "
            "0.00, 0.00) dir (0.000, 0.000, 1.000), edges: E1 E2" },
        { "query skin/F1",
            "F1 (Skin): freeform, area 100.99 mm\u00B2, centroid (5.01, 4.99, 0.75), edges: E1 E2 E3 E4" },
        { "query box/E1",
            "E1 (Box): line, length 30.00 mm, from (0.00, 0.00, 0.00) to (0.00, 0.00, 30.00), faces: F1 F3" },
        { "query cyl/E1",
            "E1 (Pin): circle, length 31.42 mm, radius 5.00 mm, center (0.00, 0.00, 20.00), closed, faces: F1 F2" },
        { "query cyl/e2",
            "E2 (Pin): line, length 20.00 mm, from (5.00, 0.00, 0.00) to (5.00, 0.00, 20.00), faces: F1" },
        { "query ell/E1", "E1 (Ellipse): ellipse, length 96.88 mm, closed, faces: " },
        { "query arc/E1", "E1 (Bow): curve, length 14.79 mm, from (0.00, 0.00, 0.00) to (10.00, 0.00, 0.00), faces: " },
        { "query box/V2", "V2 (Box): (0.00, 0.00, 0.00)" },
        // Wrong forms and ids that do not resolve.
        { "query", "Usage: query <id>" },
        { "query box/F1 box/F2", "Usage: query <id>" },
        { "query F1", "Several parts are loaded; use <part>/F1" },
        { "query box/F7", "\"F7\" is out of range (the part has 6)" },
        { "query nope/F1", "Unknown part \"nope\"" },
    };
    for (const auto& cs : cases) {
        // The sign of a zero left over from integration is not what is checked.
        QString reply = c.interpreter.execute(QString::fromUtf8(cs.line));
        // The comma or bracket in the pattern limits this to coordinates with two decimals. A
        // direction such as "-0.000," does not match and would still fail the comparison, and
        // "-10.00," is left alone too.
        reply.replace(QStringLiteral("-0.00,"), QStringLiteral("0.00,"))
            .replace(QStringLiteral("-0.00)"), QStringLiteral("0.00)"));
        EXPECT_EQ(reply, QString::fromUtf8(cs.reply)) << cs.line;
    }
}

// Ids count from 1 and the records from 0, so e3 is edges[2] and V8 is vertices[7]. Unlike
// "query", the reply repeats the id just as it was typed.
TEST(ShowCommand, HighlightsFacesShadedAndTheRestAsWireframe)
{
    Console c;
    const velto::PartIndex& box = c.model().parts.front();
    EXPECT_EQ(c.interpreter.execute("show box/e3"), QStringLiteral("Highlighted box/e3 (show off to remove)"));
    // IsSame compares the underlying shape and its location but not the orientation, so a reversed
    // copy of the edge would also pass.
    EXPECT_TRUE(c.display.highlighted.IsSame(box.edges[2].edge));
    EXPECT_FALSE(c.display.highlightShaded);

    EXPECT_EQ(c.interpreter.execute("show box/F2"), QStringLiteral("Highlighted box/F2 (show off to remove)"));
    EXPECT_TRUE(c.display.highlighted.IsSame(box.faces[1].face));
    EXPECT_TRUE(c.display.highlightShaded);
    // Picking a vertex straight after a face shows that the shaded flag is set anew by each
    // highlight and does not linger from F2.
    EXPECT_EQ(c.interpreter.execute("show box/V8"), QStringLiteral("Highlighted box/V8 (show off to remove)"));
    EXPECT_TRUE(c.display.highlighted.IsSame(box.vertices[7].vertex));
    EXPECT_FALSE(c.display.highlightShaded);

    // Counted just before the command, so that the check below sees the one redraw that removing
    // the highlight causes and not those of the earlier highlights.
    const int redraws = c.display.redrawCount;
    EXPECT_EQ(c.interpreter.execute("show OFF"), QStringLiteral("Highlight removed"));
    EXPECT_TRUE(c.display.highlighted.IsNull());
    EXPECT_EQ(c.display.redrawCount, redraws + 1);
    EXPECT_EQ(c.interpreter.execute("show off"), QStringLiteral("Highlight removed")); // nothing shown: same reply

    // Failures change nothing.
    c.interpreter.execute("show box/E1");
    // "show off now" is rejected as a whole: the extra word must not be dropped, or the highlight
    // of E1 would be gone by the last check.
    for (const char* line : { "show", "show off now", "show box/E1 box/E2" })
        EXPECT_EQ(c.interpreter.execute(line), QStringLiteral("Usage: show <id> | show off")) << line;
    EXPECT_EQ(c.interpreter.execute("show box/E99"), QStringLiteral("\"E99\" is out of range (the part has 12)"));
    // E1 is still shown after three malformed commands and one id beyond the box's 12 edges.
    EXPECT_TRUE(c.display.highlighted.IsSame(box.edges[0].edge));
}

TEST(ViewCommand, StandardViewsFitFocusAndFaces)
{
    Console c;
    const QString usage
        = QStringLiteral("Usage: view front|back|top|bottom|left|right|axo|fit | view face <F id> | view focus on|off");
    // The rows share one session and run in order. Each "view face" row sets the name to "right",
    // so that the standard view after it has something to clear.
    const struct {
        const char* line;
        QString reply;
        const char* viewName; // the session's drawing view afterwards; null: unchanged
    } cases[] = {
        // A standard view is no drawing view of its own: it clears the one
        // "view face" chose.
        { "view face box/f1", QStringLiteral("Viewing box/f1 head-on"), "right" },
        { "view Top", QStringLiteral("View set to top"), "" },
        { "view face box/f1", QStringLiteral("Viewing box/f1 head-on"), "right" },
        { "view iso", QStringLiteral("View set to iso"), "" },
        { "VIEW BACK extra words", QStringLiteral("View set to back"), "" },
        { "view fit", QStringLiteral("View fitted to the model"), nullptr },
        { "view", usage, nullptr },
        { "view side", usage, nullptr },
        { "view diagonal", usage, nullptr },
        { "view focus", QStringLiteral("Usage: view focus on|off"), nullptr },
        { "view focus maybe", QStringLiteral("Usage: view focus on|off"), nullptr },
        { "view focus on now", QStringLiteral("Usage: view focus on|off"), nullptr },
        { "view face", QStringLiteral("Usage: view face <F id>"), nullptr },
        { "view face box/E3", QStringLiteral("box/E3 is not a face \u2014 view face needs an F<n> id"), nullptr },
        { "view face skin/F1",
            QStringLiteral("Face skin/F1 has no usable normal \u2014 pick a planar or cylindrical face"), nullptr },
        { "view face box/F9", QStringLiteral("\"F9\" is out of range (the part has 6)"), nullptr },
    };
    for (const auto& cs : cases) {
        // Read again for every row, because a null viewName means "as the previous row left it"
        // and not a fixed name.
        const QString before = c.session.currentViewName();
        EXPECT_EQ(c.interpreter.execute(QString::fromUtf8(cs.line)), cs.reply) << cs.line;
        // An empty literal stands for no drawing view. QString treats null and empty strings as
        // equal, so either form passes.
        EXPECT_EQ(c.session.currentViewName(), cs.viewName ? QString::fromLatin1(cs.viewName) : before) << cs.line;
    }

    // Switching off and then on checks both settings whatever the starting value is. The words are
    // matched without regard to case.
    EXPECT_EQ(c.interpreter.execute("view focus OFF"), QStringLiteral("Dimension view focus off"));
    EXPECT_FALSE(c.session.viewFocus());
    EXPECT_EQ(c.interpreter.execute("view focus ON"),
        QStringLiteral("Dimension view focus on \u2014 each standard view shows only its own dimensions"));
    EXPECT_TRUE(c.session.viewFocus());

    // The box's x = 0 face: along its stored plane normal, +X.
    EXPECT_EQ(c.interpreter.execute("view face box/f1"), QStringLiteral("Viewing box/f1 head-on"));
    // "query box/F1" reports -X for this same face, since it gives the normal that points out of
    // the solid. The two commands differ in sign on purpose of the test, and the tolerance is an
    // angle in radians.
    EXPECT_TRUE(c.session.viewDirection().IsEqual(gp_Dir(1, 0, 0), 1e-12));
    // A cylinder looks along its axis.
    EXPECT_EQ(c.interpreter.execute("view face cyl/F1"), QStringLiteral("Viewing cyl/F1 head-on"));
    EXPECT_TRUE(c.session.viewDirection().IsEqual(gp_Dir(0, 0, 1), 1e-12));
    EXPECT_EQ(c.interpreter.execute("view front"), QStringLiteral("View set to front"));
    // The previous command left the direction at +Z, so this also shows that a standard view
    // replaces the one taken from a face.
    EXPECT_TRUE(c.session.viewDirection().IsEqual(gp_Dir(0, -1, 0), 1e-12));
}

// "json" and "features" are keywords in any case and any position, and "features" wins when both
// are given. Any other word is taken as a part id, and the last one counts: "describe Bracket B"
// describes B. Ids are case-sensitive and names are not searched, so "bracket" is unknown although
// a part bears that name.
TEST(DescribeCommand, WordRulesPickTheDocumentAndThePart)
{
    velto::ModelIndex model;
    model.addPart(QStringLiteral("Bracket"), QStringLiteral("bracket"), velto::test::makeBox(100, 50, 5));
    model.addPart(QStringLiteral("B"), QStringLiteral("pin"), velto::test::makeCylinder(5, 20));
    velto::ModelSession session;
    // Passed without std::move, unlike in Console, because the expected documents are built from
    // the same model further down.
    session.loadParts(model);
    CommandInterpreter& interpreter = session.interpreter();

    // The expected replies come from the same functions a caller would use directly. The test thus
    // checks which document and part are chosen, not what the documents say.
    const QString text = velto::describeModelText(model);
    const QString geometry = velto::describeGeometryJson(model);
    const QString features = velto::describeFeaturesJson(model);
    const struct {
        const char* line;
        QString reply;
    } cases[] = {
        { "describe", text },
        { "DESCRIBE JSON", geometry },
        { "describe features", features },
        { "describe json features Bracket", velto::describeFeaturesJson(model, "Bracket") },
        { "describe Bracket json", velto::describeGeometryJson(model, "Bracket") },
        { "describe Bracket B", velto::describeModelText(model, "B") },
        { "describe bracket", QStringLiteral("Unknown part \"bracket\" \u2014 use list to see the parts") },
        { "describe features nope", QStringLiteral("Unknown part \"nope\" \u2014 use list to see the parts") },
    };
    for (const auto& cs : cases)
        EXPECT_EQ(interpreter.execute(QString::fromUtf8(cs.line)), cs.reply) << cs.line;

    // No parts are ever loaded here. Valid commands of four kinds must all get the same answer,
    // even "show off", which names no part.
    velto::ModelSession idle;
    for (const char* line : { "describe", "query F1", "show off", "view front" })
        EXPECT_EQ(idle.runCommand(QString::fromUtf8(line)), QStringLiteral("No model loaded")) << line;
}
