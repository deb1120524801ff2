#include "core/ShapeCheck.h"
#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"

#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <gtest/gtest.h>

namespace velto {
namespace {

// A cylinder of radius 5 and height 10 as the STEP writer writes it.
QByteArray cylinderStepText()
{
    const QString path = test::tempPath(QStringLiteral("cylinder.step"));
    EXPECT_TRUE(test::writeStep(test::makeCylinder(5, 10), path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The text with the first match of `pattern` (a regular expression with one
// capture) changed: the capture replaced by `replacement`.
QByteArray withReplaced(const QByteArray& text, const char* pattern, const char* replacement)
{
    const QString source = QString::fromLatin1(text);
    const QRegularExpressionMatch match = QRegularExpression(QString::fromLatin1(pattern)).match(source);
    EXPECT_TRUE(match.hasMatch()) << pattern;
    QString changed = source;
    changed.replace(match.capturedStart(1), match.capturedLength(1), QString::fromLatin1(replacement));
    return changed.toLatin1();
}

// The single part of a STEP text read by the application's reader.
ModelIndex readModel(const QByteArray& text, const QString& name)
{
    const QString path = test::tempPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    const StepImportResult imported = readStepFile(path, nullptr, {});
    EXPECT_FALSE(imported.document.IsNull()) << imported.error.toStdString();
    ModelIndex model;
    addDocumentParts(model, imported.document, imported.freeShapes);
    return model;
}

TEST(ShapeCheck, BrokenSolidsFromHostileFilesAreFlagged)
{
    const QByteArray sound = cylinderStepText();
    const struct {
        const char* name;
        QByteArray text;
        bool valid;
    } cases[] = {
        { "as written", sound, true },
        // The translator leaves out the side face it cannot build: the solid's
        // shell no longer closes.
        { "radius -3", withReplaced(sound, "CYLINDRICAL_SURFACE\\('',#\\d+,(5\\.)\\)", "-3."), false },
        // Built, with tolerances widened until the kernel's own check passes.
        { "radius 0", withReplaced(sound, "CYLINDRICAL_SURFACE\\('',#\\d+,(5\\.)\\)", "0."), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelIndex model = readModel(c.text, QStringLiteral("case.step"));
        ASSERT_EQ(model.parts.size(), 1u);
        EXPECT_EQ(isShapeValid(model.parts[0].shape), c.valid);
        // Checked once, then remembered in the part.
        EXPECT_FALSE(model.parts[0].shapeChecked);
        EXPECT_EQ(isPartShapeValid(model.parts[0]), c.valid);
        EXPECT_TRUE(model.parts[0].shapeChecked);
        EXPECT_EQ(model.parts[0].shapeInvalid, !c.valid);
    }
}

TEST(ShapeCheck, SoundShapesPass)
{
    EXPECT_TRUE(isShapeValid(TopoDS_Shape()));
    for (const TopoDS_Shape& shape :
        { test::makeBoxWithHoles(), test::makeSteppedShaft(), test::makeFilletedBlock(), test::makeGroovedTube(3) })
        EXPECT_TRUE(isShapeValid(shape));
}

TEST(ShapeCheck, NoPartOfTheRealFilesIsFlagged)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const test::RealStepFile* file : test::allRealStepFiles()) {
        SCOPED_TRACE(file->name.toStdString());
        ASSERT_TRUE(file->ok()) << file->read.error.toStdString();
        for (const PartIndex& part : file->model().parts)
            EXPECT_TRUE(isShapeValid(part.shape)) << part.id.toStdString();
    }
}

} // namespace
} // namespace velto
