#include "core/PartIndex.h"
#include "recognition/profile/ProfileRecognition.h"
#include "recognition/steel/AngleSteel.h"

#include "tests/planning/PlanningFixtures.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

using namespace velto;

// Every leaf of every real file: the recognised walls name real edges and
// faces, never the dominant face, and a refusal is a single message. What
// the profile commands make of them is in the goldens
// (scripts/real_file_goldens.py).
TEST(ProfilePlansRealFiles, EveryLeafRecognisesWallsOfItsOwn)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const test::RealStepFile* file : test::allRealStepFiles()) {
        ASSERT_TRUE(file->ok()) << file->name.toStdString();
        for (const PartIndex& part : file->model().parts) {
            SCOPED_TRACE(file->name.toStdString() + " " + part.id.toStdString());
            ProfileRecognition r;
            ASSERT_NO_THROW(r = recognizeProfile(part));
            EXPECT_EQ(r.ok, !r.walls.empty());
            EXPECT_EQ(r.messages.size(), r.ok ? 0 : 1);
            for (const ProfileWall& w : r.walls) {
                EXPECT_TRUE(test::namesSubShapeOf(part, w.edgeId, QLatin1Char('E'))) << w.edgeId.toStdString();
                EXPECT_TRUE(test::namesSubShapeOf(part, w.faceId, QLatin1Char('F'))) << w.faceId.toStdString();
                EXPECT_NE(w.faceId, r.dominantFaceId);
            }
        }
    }
}

// The angle bar as one part: a plain member, so its leg faces give no
// cut-out walls and no message.
TEST(ProfilePlansRealFiles, PlainAngleBarHasNoCutOuts)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const test::RealStepFile& file = test::realStepFile(QStringLiteral("Angle_Bar_L40x40x4_EN10056_S235JR.step"));
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
    const PartIndex& part = file.wholePart();
    const AngleSteelRecognition angle = recognizeAngleSteel(part);
    ASSERT_TRUE(angle.recognized);
    const ProfileRecognition cuts = angleSectionProfile(part, angle);
    EXPECT_EQ(cuts.archetype, QStringLiteral("angle"));
    EXPECT_TRUE(cuts.walls.empty());
    EXPECT_TRUE(cuts.messages.isEmpty());
}
