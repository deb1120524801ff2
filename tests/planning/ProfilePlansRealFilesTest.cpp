#include "planning/profile/ProfileDimensionPlan.h"

#include "core/PartIndex.h"
#include "recognition/profile/ProfileRecognition.h"
#include "recognition/steel/AngleSteel.h"

#include "tests/planning/PlanningFixtures.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace velto;

namespace {

QString pointText(const gp_Pnt& p)
{
    return QStringLiteral("%1 %2 %3").arg(p.X(), 0, 'g', 12).arg(p.Y(), 0, 'g', 12).arg(p.Z(), 0, 'g', 12);
}

QString recognitionText(const ProfileRecognition& r)
{
    QString text = QStringLiteral("%1 %2 %3\n").arg(r.archetype, r.dominantFaceId, r.messages.join(';'));
    for (const ProfileWall& w : r.walls)
        text += QStringLiteral("%1 %2 %3 %4 %5\n")
                    .arg(w.edgeId, w.faceId, pointText(w.start), pointText(w.end))
                    .arg(w.curveKind);
    return text;
}

QString planText(const ProfileDimensionPlan& plan)
{
    QString text = plan.messages.join(';') + QLatin1Char('\n');
    for (const ProfilePositionDimension& d : plan.positions)
        text += QStringLiteral("%1 %2 %3 %4 %5\n")
                    .arg(d.faceId, d.key, pointText(d.point))
                    .arg(d.axis)
                    .arg(d.distance, 0, 'g', 12);
    for (const ProfileAxisTicks& axis : plan.axes) {
        for (const ProfileTick& t : axis.ticks)
            text += QStringLiteral("%1 %2 %3\n").arg(axis.axis).arg(t.faceId, pointText(t.point));
    }
    return text;
}

} // namespace

// Every leaf of every real file: recognised and planned twice with the same
// result, references naming real edges and faces, and a refusal being a
// single message.
TEST(ProfilePlansRealFiles, EveryLeafRecognisesAndPlansTheSameTwice)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const test::RealStepFile* file : test::allRealStepFiles()) {
        ASSERT_TRUE(file->ok()) << file->name.toStdString();
        for (const PartIndex& part : file->model().parts) {
            SCOPED_TRACE(file->name.toStdString() + " " + part.id.toStdString());
            ProfileRecognition r;
            ASSERT_NO_THROW(r = recognizeProfile(part));
            EXPECT_EQ(recognitionText(r), recognitionText(recognizeProfile(part)));
            EXPECT_EQ(r.ok, !r.walls.empty());
            EXPECT_EQ(r.messages.size(), r.ok ? 0 : 1);
            for (const ProfileWall& w : r.walls) {
                EXPECT_TRUE(test::namesSubShapeOf(part, w.edgeId, QLatin1Char('E'))) << w.edgeId.toStdString();
                EXPECT_TRUE(test::namesSubShapeOf(part, w.faceId, QLatin1Char('F'))) << w.faceId.toStdString();
                EXPECT_NE(w.faceId, r.dominantFaceId);
            }
            const gp_Pnt origin = part.hasBounds() ? part.boundsMin() : gp_Pnt();
            const ProfileDimensionPlan plan = planProfileDimensions(r, {}, {}, origin, origin);
            EXPECT_EQ(planText(plan), planText(planProfileDimensions(r, {}, {}, origin, origin)));
            std::cout << file->name.toStdString() << ' ' << part.id.toStdString() << ": "
                      << (r.ok ? r.archetype.toStdString() : r.messages.join(';').toStdString()) << ", "
                      << r.walls.size() << " walls, " << plan.positions.size() << " positions, " << plan.messages.size()
                      << " blend messages\n";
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
