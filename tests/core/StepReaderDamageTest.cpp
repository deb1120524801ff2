#include "core/KernelFaultGuard.h"
#include "core/StepReader.h"

#include "tests/support/DamagedStepFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <stdexcept>

namespace velto {
namespace {

using test::BoxDamage;

int faceCount(const StepImportResult& result)
{
    TopoDS_Compound all;
    BRep_Builder builder;
    builder.MakeCompound(all);
    for (TDF_LabelSequence::Iterator it(result.freeShapes); it.More(); it.Next())
        builder.Add(all, XCAFDoc_ShapeTool::GetShape(it.Value()));
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(all, TopAbs_FACE, map);
    return map.Extent();
}

TEST(StepReaderDamage, ADamagedEntityIsLeftOutOrTheFileRefusedAndTheProcessLives)
{
    const test::DamagedBox box = test::damagedBox(BoxDamage::None);
    const QString noShapeLeft
        = QStringLiteral("The STEP file is damaged: 1 entity could not be read (%1), and no displayable shape is left.")
              .arg(box.solidId);
    // The library's note on the face names no entity.
    const QString facesMissing = QStringLiteral(
        "The STEP file is damaged: 1 entity could not be read, so faces or edges of the model may be missing.");
    const struct {
        const char* name;
        BoxDamage damage;
        QString error; // empty: the file reads
        QString warning; // the one warning of a file that reads; empty: none
        int faces;
    } cases[] = {
        { "undamaged", BoxDamage::None, {}, {}, 6 },
        // The vertex translation dereferences the point it does not find;
        // the solid the vertex belongs to fails, and nothing is left.
        { "vertex point is a direction", BoxDamage::VertexPointIsDirection, noShapeLeft, {}, 0 },
        { "vertex point type misspelt", BoxDamage::VertexPointTypeMisspelt, noShapeLeft, {}, 0 },
        // The shell refers to a face that is none: the other five are read.
        { "face is a direction", BoxDamage::FaceIsDirection, {}, facesMissing, 5 },
        { "face type misspelt", BoxDamage::FaceTypeMisspelt, {}, facesMissing, 5 },
        { "list of 200,000 numbers", BoxDamage::ListOf200000Numbers,
            QStringLiteral("The STEP file cannot be read: entity #999999 holds a list of more than 20000 elements."),
            {}, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = test::writeDamagedBox(c.damage, QStringLiteral("damaged.step"));
        // The window reads on a worker thread.
        const StepImportResult result
            = std::async(std::launch::async, [&path] { return readStepFile(path, nullptr, {}); }).get();
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(result.error.toStdString(), c.error.toStdString());
        EXPECT_EQ(result.document.IsNull(), !c.error.isEmpty());
        EXPECT_EQ(result.warnings.join(QLatin1Char('\n')).toStdString(), c.warning.toStdString());
        EXPECT_EQ(faceCount(result), c.faces);
    }
}

std::pair<bool, QString> faultInsideTheGuard()
{
    QString error;
    const bool ran = runKernelFaultGuarded([] { std::raise(SIGSEGV); }, error);
    return { ran, error };
}

TEST(KernelFaultGuard, AFaultInsideTheGuardEndsInItsMessageOnAnyThread)
{
    const auto [ran, error] = faultInsideTheGuard();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(error.startsWith(QLatin1String("SIGSEGV"))) << error.toStdString();
    // On a worker thread, twice: the signal is not left blocked.
    for (int round = 0; round < 2; ++round) {
        const auto [workerRan, workerError] = std::async(std::launch::async, faultInsideTheGuard).get();
        EXPECT_FALSE(workerRan);
        EXPECT_TRUE(workerError.startsWith(QLatin1String("SIGSEGV"))) << workerError.toStdString();
    }
    // Work that does not fault runs through; other exceptions pass on.
    QString none;
    int runs = 0;
    EXPECT_TRUE(runKernelFaultGuarded([&] { ++runs; }, none));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_THROW(runKernelFaultGuarded([] { throw std::runtime_error("passes"); }, none), std::runtime_error);
}

TEST(KernelFaultGuardDeathTest, AFaultOutsideTheGuardStillEndsTheProcess)
{
    // A fault in the program's own code is no damaged file: it goes on to
    // the default action (or a sanitizer's report).
    installKernelFaultHandlers();
    EXPECT_DEATH(std::raise(SIGSEGV), "");
    // Nor does the library take over the interrupt key.
    struct sigaction interrupt { };
    sigaction(SIGINT, nullptr, &interrupt);
    EXPECT_EQ(interrupt.sa_handler, SIG_DFL);
}

} // namespace
} // namespace velto
