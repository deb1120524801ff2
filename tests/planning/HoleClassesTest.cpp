/*
 * Checks how a hole gets its class from the colours of its faces. A face colour is matched against
 * the rules, and the matches of the pilot faces are counted first; the hole's full face list is
 * used only when no pilot face matches a rule. A tie gives rule -1 and sets the ambiguous flag,
 * while no match at all gives -1 without it. Face numbers start at 1 and point into
 * PartIndex::faces, so the fixtures number their faces to fit.
 */
#include "planning/holes/HoleClasses.h"

#include "core/PartIndex.h"

#include <gtest/gtest.h>

#include <optional>

using namespace velto;

namespace {

// The first three repeat the colours of default rules 0, 1 and 2, so the expected rule indices
// below depend on those defaults. Grey is out of tolerance for all three.
const RgbColor kPrecision { 0.8, 0.2, 0.2 };
const RgbColor kNormal { 0.2, 0.0, 0.8 };
const RgbColor kThreaded { 1.0, 0.8, 0.0 };
const RgbColor kGrey { 0.5, 0.5, 0.5 };

// Six face records: the vote reads only their colours.
PartIndex colouredFaces(const std::vector<std::optional<RgbColor>>& colours)
{
    PartIndex part;
    part.id = QStringLiteral("P");
    for (std::size_t i = 0; i < colours.size(); ++i) {
        FaceRecord face;
        // Face n sits at faces[n - 1]; the hole records below refer to faces by this number.
        face.index = static_cast<int>(i + 1);
        face.colour = colours[i];
        part.faces.push_back(face);
    }
    return part;
}

// A counterbored hole: faces 1..3 make the pilot bore of diameter 6.6, face 4
// the counterbore of diameter 11, face 5 a cone that is not of the pilot size.
HoleRecord counterboredHole()
{
    HoleRecord hole;
    hole.kind = HoleKind::Counterbored;
    hole.diameter = 6.6;
    hole.counterboreDiameter = 11.0;
    HoleSegment counterbore { 0, 5.5, 5.5, 0.0, 6.5, 0.0, { 4 } };
    // The faces are out of order and 1 is listed twice on purpose: the pilot list has to come out
    // sorted and without repeats, or face 1 would vote twice.
    HoleSegment pilot { 0, 3.3, 3.3, 6.5, 20.0, 0.0, { 3, 1, 2, 1 } };
    HoleSegment tip { 1, 3.3, 0.0, 20.0, 22.0, 118.0, { 5 } };
    hole.segments = { counterbore, pilot, tip };
    hole.faces = { 1, 2, 3, 4, 5 };
    return hole;
}

TEST(HoleClasses, ClassNames)
{
    EXPECT_EQ(holeClassName(HoleClass::Normal), QStringLiteral("normal"));
    EXPECT_EQ(holeClassName(HoleClass::Precision), QStringLiteral("precision"));
    EXPECT_EQ(holeClassName(HoleClass::Threaded), QStringLiteral("threaded"));
    EXPECT_EQ(holeClassName(HoleClass::Unclassified), QStringLiteral("unclassified"));
    // A value outside the enumerators still gets a usable name.
    EXPECT_EQ(holeClassName(static_cast<HoleClass>(7)), QStringLiteral("unclassified"));
}

TEST(HoleClasses, ColourMatchWithinFiveStepsPerChannel)
{
    const std::vector<HoleColorRule> rules = defaultHoleColorRules();
    struct Case {
        const char* name;
        RgbColor colour;
        int expected;
    };
    // The limit applies to each channel alone and is inclusive: 5/255 off in one channel still
    // matches, 6/255 in one channel is enough to fail.
    const Case cases[] = {
        { "exact precision", kPrecision, 0 },
        { "4/255 off in green", { 0.8, 0.2 + 4.0 / 255.0, 0.2 }, 0 },
        { "5/255 off in blue", { 0.8, 0.2, 0.2 - 5.0 / 255.0 }, 0 },
        { "6/255 off in red", { 0.8 - 6.0 / 255.0, 0.2, 0.2 }, -1 },
        { "threaded", kThreaded, 2 },
        { "grey", kGrey, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matchColorRule(c.colour, rules, kHoleColorTolerance), c.expected);
    }
    // The first matching rule wins when two rules share a colour.
    std::vector<HoleColorRule> twins = rules;
    twins[2].color = kNormal;
    EXPECT_EQ(matchColorRule(kNormal, twins, kHoleColorTolerance), 1);
    EXPECT_EQ(matchColorRule(kNormal, {}, kHoleColorTolerance), -1);
}

TEST(HoleClasses, PilotFacesAreTheCylindersOfThePilotDiameter)
{
    EXPECT_EQ(pilotFaceIds(counterboredHole()), (std::vector<std::int32_t> { 1, 2, 3 }));
    HoleRecord countersunk;
    countersunk.diameter = 5.0;
    // The cone narrows to the pilot radius of 2.5 but is no cylinder, so face 7 stays out. The
    // cylinder's second radius of 2.5005 is slightly off and still counts as diameter 5.
    countersunk.segments = { { 1, 5.0, 2.5, 0.0, 2.5, 90.0, { 7 } }, { 0, 2.5, 2.5005, 2.5, 10.0, 0.0, { 9 } } };
    EXPECT_EQ(pilotFaceIds(countersunk), (std::vector<std::int32_t> { 9 }));
}

TEST(HoleClasses, VoteOverPilotFacesThenAllFaces)
{
    const std::vector<HoleColorRule> rules = defaultHoleColorRules();
    const std::nullopt_t none = std::nullopt;
    struct Case {
        const char* name;
        std::vector<std::optional<RgbColor>> colours; // faces 1..5
        int rule;
        bool ambiguous;
    };
    // A colour that fits no rule is no vote, so three grey pilots leave the count empty and the
    // threaded face 4 decides. A tie among the pilots is already a result: one precision against
    // one threaded stays ambiguous although faces 4 and 5 are both normal.
    const Case cases[] = {
        { "two precision pilots beat one threaded", { kPrecision, kPrecision, kThreaded, none, none }, 0, false },
        { "one of each is a tie", { kPrecision, kThreaded, none, none, none }, -1, true },
        { "a pilot tie does not fall back", { kPrecision, kThreaded, none, kNormal, kNormal }, -1, true },
        { "pilots decide over more votes elsewhere", { none, kThreaded, none, kNormal, kNormal }, 2, false },
        { "uncoloured pilots fall back to all faces", { none, none, none, kNormal, none }, 1, false },
        { "pilots of no rule's colour fall back", { kGrey, kGrey, kGrey, kThreaded, none }, 2, false },
        { "a tie over all faces is ambiguous", { none, none, none, kNormal, kThreaded }, -1, true },
        { "no colour anywhere", { none, none, none, none, none }, -1, false },
    };
    const HoleRecord hole = counterboredHole();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HoleColorVote vote = classifyHoleByColor(colouredFaces(c.colours), hole, rules);
        EXPECT_EQ(vote.ruleIndex, c.rule);
        EXPECT_EQ(vote.ambiguous, c.ambiguous);
    }
}

TEST(HoleClasses, VoteIgnoresFacesOutsideThePartAndWorksWithoutRules)
{
    HoleRecord hole = counterboredHole();
    // Of these numbers just 2 exists in a part of three faces, and it is precision. Faces 1 and 3
    // are threaded, so reading the number as a zero-based index would pick rule 2 instead of 0.
    hole.segments[1].faces = { 0, 2, 99 };
    hole.faces = { -1, 0, 2, 99 };
    const PartIndex part = colouredFaces({ kThreaded, kPrecision, kThreaded });
    const HoleColorVote vote = classifyHoleByColor(part, hole, defaultHoleColorRules());
    EXPECT_EQ(vote.ruleIndex, 0);
    EXPECT_FALSE(vote.ambiguous);

    // Without rules nothing can match, and an empty count must not pass for a tie.
    const HoleColorVote noRules = classifyHoleByColor(part, hole, {});
    EXPECT_EQ(noRules.ruleIndex, -1);
    EXPECT_FALSE(noRules.ambiguous);
}

} // namespace
