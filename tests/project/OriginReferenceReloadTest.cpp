// Position dimensions measured from a frame origin keep working after the
// project is saved and the model loaded again: the origin reference names no
// geometry, so the reload keeps it by its point, validation finds nothing and
// the other reference can still be re-attached.
#include "console/ReferenceReattach.h"
#include "core/DimensionService.h"
#include "core/DimensionValidation.h"
#include "core/OriginReference.h"
#include "core/PartIndex.h"
#include "project/ProjectFile.h"
#include "project/Reassociation.h"
#include "project/SourceIdentity.h"

#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;

namespace {

// The face of the part whose centroid is the point.
QString faceAt(const PartIndex& part, const gp_Pnt& centroid)
{
    for (const FaceRecord& face : part.faces) {
        if (face.centroid().Distance(centroid) < 1e-6)
            return QStringLiteral("%1/F%2").arg(part.id).arg(face.index);
    }
    ADD_FAILURE() << "no face at the point";
    return QString();
}

} // namespace

TEST(OriginReferences, Recognised)
{
    const auto at = [](const QString& id, bool hasPoint) {
        GeometryReference reference = GeometryReference::fromPoint(gp_Pnt(1, 2, 3), id);
        reference.hasPoint = hasPoint;
        return isOriginReference(reference);
    };
    EXPECT_EQ(partOriginReferenceId(QStringLiteral("0:1:1:1")), QStringLiteral("0:1:1:1/part-origin"));
    EXPECT_TRUE(at(QStringLiteral("0:1:1:1/part-origin"), true));
    EXPECT_TRUE(at(QStringLiteral("cs-part-bracket"), true));
    EXPECT_TRUE(at(QStringLiteral("cs-assembly"), true));
    // Without its point an origin is nothing to measure from.
    EXPECT_FALSE(at(QStringLiteral("P/part-origin"), false));
    EXPECT_FALSE(at(QStringLiteral("cs-assembly"), false));
    EXPECT_FALSE(at(QStringLiteral("P/V1"), true));
    EXPECT_FALSE(at(QStringLiteral("CS-assembly"), true));
    EXPECT_FALSE(at(QStringLiteral("P/part-origin2"), true));
}

TEST(OriginReferences, SurviveSaveReloadValidationAndReattach)
{
    const QString stepPath = test::tempPath(QStringLiteral("origin-block.step"));
    ASSERT_TRUE(test::writeStep(test::makeBox(100.0, 60.0, 20.0), stepPath));
    ModelIndex model;
    model.addPart(QStringLiteral("P"), QStringLiteral("Block"), test::readStepShape(stepPath));
    const PartIndex& part = model.parts.front();
    const QString endFace = faceAt(part, gp_Pnt(100, 30, 10));
    const QString sideFace = faceAt(part, gp_Pnt(50, 60, 10));

    // Along X from the part's corner (no frame) and from a frame origin at
    // x = 10, to the end face x = 100.
    DimensionService service;
    const gp_Dir view(0, 0, 1);
    ASSERT_TRUE(service
                    .measureDirectionalDistance(gp_Pnt(0, 0, 0), partOriginReferenceId(part.id), gp_Pnt(100, 30, 10),
                        endFace, view, DistanceAxis::X, gp_Dir(1, 0, 0))
                    .ok);
    ASSERT_TRUE(service
                    .measureDirectionalDistance(gp_Pnt(10, 0, 0), QStringLiteral("cs-part-P"), gp_Pnt(100, 30, 10),
                        endFace, view, DistanceAxis::X, gp_Dir(1, 0, 0))
                    .ok);
    ASSERT_EQ(service.records().size(), 2u);

    ProjectData content;
    content.dimensions = service.records().toVector();
    const QString projectPath = test::tempPath(QStringLiteral("origin-block.vlt"));
    QString error;
    ASSERT_TRUE(writeProjectFile(projectPath, stepPath, content, model, error)) << error.toStdString();
    ProjectData project;
    ASSERT_TRUE(readProjectFile(projectPath, project, error)) << error.toStdString();

    // The same file (ids trusted) and a changed one (references searched by
    // signature): the origins stay where they were in both.
    StepSourceIdentity same;
    ASSERT_TRUE(captureStepSourceIdentity(stepPath, same, error)) << error.toStdString();
    StepSourceIdentity changed = same;
    changed.sha256 = QString(64, QLatin1Char('0'));
    for (const StepSourceIdentity& source : { same, changed }) {
        SCOPED_TRACE(source.sha256.toStdString());
        ReassociationResult result;
        reassociateAnnotations(project, source, model, result);
        EXPECT_EQ(result.danglingCount, 0);
        ASSERT_EQ(result.dimensions.size(), 2u);
        for (const DimensionRecord& record : result.dimensions) {
            EXPECT_EQ(record.state, DimensionState::Valid);
            EXPECT_TRUE(record.references.front().resolved);
        }
        EXPECT_NEAR(result.dimensions[0].modelValue, 100.0, 1e-6);
        EXPECT_NEAR(result.dimensions[1].modelValue, 90.0, 1e-6);
        EXPECT_TRUE(validateDimensions(result.dimensions).empty());

        // The measured end moves to the side face (centroid x = 50); the
        // origin stays.
        DimensionService reloaded;
        reloaded.loadDimensions(result.dimensions, project.globalStyle);
        for (const DimensionRecord& record : result.dimensions) {
            const std::optional<DimensionRecord> moved
                = reattachDimensionReference(reloaded, model, record.id, 1, sideFace, view, error);
            ASSERT_TRUE(moved.has_value()) << error.toStdString();
            EXPECT_EQ(moved->state, DimensionState::Valid);
            EXPECT_EQ(moved->references.front().id, record.references.front().id);
            EXPECT_NEAR(moved->modelValue, record.modelValue - 50.0, 1e-6);
        }
    }
}
