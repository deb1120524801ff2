#include "core/LeaderNoteLayout.h"

#include "core/DimensionStyle.h"

#include "tests/support/GeometryAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace velto {
namespace {

using test::sameDir;
using test::samePoint;

const gp_Dir kZ(0, 0, 1);

// Default style (text 32 px, arrow 16 px, landing before 35 px, padding
// 11 px) at 0.1 per pixel. A leader 10 long from the tip at the origin to the
// knee (6, 8): the arrow is 1.6 (0.35 x 10 = 3.5 does not cap it); the landing
// runs 0.35 x 32 x 0.1 = 1.12 below the knee; before the text it is
// max(1.6, min(11.2, 35) x 0.1) = 1.6; after it the padding is min(8, 11) =
// 8 px; "ABCD" is estimated at 4 x 32 x 0.55 = 70.4 px.
TEST(LeaderNoteLayout, DefaultStyleLeaderTenLong)
{
    const LeaderNoteLayout layout
        = layoutLeaderNote(gp_Pnt(0, 0, 0), gp_Pnt(6, 8, 0), kZ, DimensionStyle(), 0.1, "ABCD", "top", -1.0);
    EXPECT_NEAR(layout.arrowLength, 1.6, 1e-12);
    EXPECT_NEAR(layout.arrowHalfWidth, 1.6 * (2.0 - std::sqrt(3.0)), 1e-12);
    EXPECT_TRUE(samePoint(layout.arrowBase, gp_Pnt(0.96, 1.28, 0)));
    EXPECT_TRUE(sameDir(layout.leaderDirection, gp_Dir(-0.6, -0.8, 0)));
    EXPECT_TRUE(samePoint(layout.tip, gp_Pnt(0, 0, 0)));
    EXPECT_TRUE(samePoint(layout.knee, gp_Pnt(6, 8, 0)));
    EXPECT_TRUE(sameDir(layout.textDirection, gp_Dir(1, 0, 0)));
    EXPECT_TRUE(sameDir(layout.landingDirection, gp_Dir(1, 0, 0)));
    EXPECT_TRUE(samePoint(layout.landingStart, gp_Pnt(4.4, 6.88, 0)));
    EXPECT_TRUE(samePoint(layout.landingEnd, gp_Pnt(6 + 7.84, 6.88, 0)));
    EXPECT_TRUE(sameDir(layout.textNormal, kZ));
    EXPECT_DOUBLE_EQ(layout.textHeight, 32.0);
}

TEST(LeaderNoteLayout, LandingAndTextSizes)
{
    struct Case {
        const char* name;
        gp_Pnt tip;
        gp_Pnt knee;
        QString text;
        double textWidth;
        double arrowLength;
        gp_Pnt landingStart;
        gp_Pnt landingEnd;
    };
    const std::vector<Case> cases = {
        // A given width gets no padding: 6 + 50 x 0.1.
        { "given width", gp_Pnt(0, 0, 0), gp_Pnt(6, 8, 0), "ABCD", 50.0, 1.6, gp_Pnt(4.4, 6.88, 0),
            gp_Pnt(11, 6.88, 0) },
        // One character is estimated at the minimum of 1.8 text heights (57.6 px).
        { "short text", gp_Pnt(0, 0, 0), gp_Pnt(6, 8, 0), "A", -1.0, 1.6, gp_Pnt(4.4, 6.88, 0),
            gp_Pnt(6 + 6.56, 6.88, 0) },
        // Knee left of the tip: the landing turns to -X and the text ends at the knee.
        { "knee left of the tip", gp_Pnt(10, 0, 0), gp_Pnt(4, 8, 0), "ABCD", -1.0, 1.6, gp_Pnt(5.6, 6.88, 0),
            gp_Pnt(4 - 7.84, 6.88, 0) },
        // Leader 1 long: the arrow shrinks to 0.35; the landing before the text
        // is then the capped 1.12.
        { "short leader", gp_Pnt(0, 0, 0), gp_Pnt(0.6, 0.8, 0), "ABCD", -1.0, 0.35, gp_Pnt(0.6 - 1.12, 0.8 - 1.12, 0),
            gp_Pnt(0.6 + 7.84, 0.8 - 1.12, 0) },
    };
    for (const Case& c : cases) {
        const LeaderNoteLayout layout
            = layoutLeaderNote(c.tip, c.knee, kZ, DimensionStyle(), 0.1, c.text, "top", c.textWidth);
        EXPECT_NEAR(layout.arrowLength, c.arrowLength, 1e-12) << c.name;
        EXPECT_TRUE(samePoint(layout.landingStart, c.landingStart)) << c.name;
        EXPECT_TRUE(samePoint(layout.landingEnd, c.landingEnd)) << c.name;
    }
}

TEST(LeaderNoteLayout, ViewChoosesTheTextsUpDirection)
{
    struct Case {
        const char* name;
        gp_Dir normal;
        QString viewId;
        gp_Pnt landingStart; // knee at (6, 8, 0), tip at the origin
        gp_Dir textNormal;
    };
    const std::vector<Case> cases = {
        { "top: +Y up", kZ, "top", gp_Pnt(4.4, 6.88, 0), kZ },
        // +Z has no part in the XY plane: up becomes normal x x = +Y.
        { "front on an XY note", kZ, "front", gp_Pnt(4.4, 6.88, 0), kZ },
        // -Y up turns the baseline above the knee and the text's normal over.
        { "bottom: -Y up", kZ, "bottom", gp_Pnt(4.4, 9.12, 0), gp_Dir(0, 0, -1) },
        // A note in the XZ plane seen from the front stands on +Z.
        { "front on an XZ note", gp_Dir(0, -1, 0), "front", gp_Pnt(4.4, 8, -1.12), gp_Dir(0, -1, 0) },
    };
    for (const Case& c : cases) {
        const LeaderNoteLayout layout = layoutLeaderNote(
            gp_Pnt(0, 0, 0), gp_Pnt(6, 8, 0), c.normal, DimensionStyle(), 0.1, "ABCD", c.viewId, -1.0);
        EXPECT_TRUE(samePoint(layout.landingStart, c.landingStart)) << c.name;
        EXPECT_TRUE(sameDir(layout.textNormal, c.textNormal)) << c.name;
    }
}

TEST(LeaderNoteLayout, TipOnTheKneeIsTooShort)
{
    for (const gp_Pnt& knee : { gp_Pnt(1, 2, 3), gp_Pnt(1, 2, 3 + 1e-9) }) {
        try {
            layoutLeaderNote(gp_Pnt(1, 2, 3), knee, kZ, DimensionStyle(), 0.1, "A", "top", -1.0);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "leader note is too short");
        }
    }
}

} // namespace
} // namespace velto
