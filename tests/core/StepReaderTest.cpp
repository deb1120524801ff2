#include "core/StepReader.h"

#include "tests/support/OutputCapture.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TDataStd_Name.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

namespace velto {
namespace {

using Clock = std::chrono::steady_clock;

std::shared_ptr<std::atomic_bool> newFlag(bool value = false)
{
    return std::make_shared<std::atomic_bool>(value);
}

QString writeTextFile(const QString& name, const QByteArray& content)
{
    const QString path = test::tempPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// A well-formed STEP file whose data section is empty.
QByteArray emptyModelText()
{
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
           "FILE_NAME('empty','2024-01-01T00:00:00',(''),(''),'','','');\n"
           "FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n";
}

QString writeFixture(const TopoDS_Shape& shape, const QString& name, const char* unit = "MM")
{
    const QString path = test::tempPath(name);
    EXPECT_TRUE(test::writeStep(shape, path, unit));
    return path;
}

TopoDS_Shape modelShape(const StepImportResult& result)
{
    TopoDS_Compound all;
    BRep_Builder builder;
    builder.MakeCompound(all);
    for (TDF_LabelSequence::Iterator it(result.freeShapes); it.More(); it.Next())
        builder.Add(all, XCAFDoc_ShapeTool::GetShape(it.Value()));
    return all;
}

int countOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map.Extent();
}

// The three outcomes, checked as a whole so that no mixture slips through.
void expectSuccess(const StepImportResult& result)
{
    EXPECT_FALSE(result.document.IsNull());
    EXPECT_GT(result.freeShapes.Length(), 0);
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    // Whole files: nothing left out.
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(result.cancelled);
}

void expectFailure(const StepImportResult& result, const QString& error)
{
    EXPECT_TRUE(result.document.IsNull());
    EXPECT_EQ(result.freeShapes.Length(), 0);
    EXPECT_EQ(result.error, error);
    EXPECT_FALSE(result.cancelled);
}

void expectCancelled(const StepImportResult& result)
{
    EXPECT_TRUE(result.document.IsNull());
    EXPECT_EQ(result.freeShapes.Length(), 0);
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_TRUE(result.cancelled);
}

TEST(StepLengthUnit, MapsUnitNames)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        { "MILLIMETRE", "mm" },
        { "millimetre", "mm" },
        { "millimeter", "mm" },
        { "metre", "m" },
        { "METER", "m" },
        { "centimetre", "cm" },
        { "CENTIMETER", "cm" },
        { "inch", "in" },
        { "INCH", "in" },
        // Units without a short text of their own read as millimetres.
        { "foot", "mm" },
        { "FOOT", "mm" },
        { "mile", "mm" },
        { "", "mm" },
        // Scaled metres other than milli and centi are not metres.
        { "micrometre", "mm" },
        { "kilometre", "mm" },
        { "KILOMETER", "mm" },
        { "decimetre", "mm" },
        { "nanometre", "mm" },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(stepLengthUnit(name), QLatin1String(expected)) << name;
    EXPECT_EQ(stepLengthUnit(QByteArrayView()), "mm");
    // Names are Latin-1: a non-ASCII byte must not break the match.
    EXPECT_EQ(stepLengthUnit("\xB5m inch"), "in");
}

TEST(StepReaderRealFiles, EveryFileReadsWithItsShapesAndUnit)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    // The program's one read of each file; a live cancel flag is read on
    // the fixtures below.
    const std::vector<const test::RealStepFile*> files = test::allRealStepFiles();
    ASSERT_FALSE(files.empty());
    for (const test::RealStepFile* file : files) {
        SCOPED_TRACE(file->name.toStdString());
        const StepImportResult& result = file->read;
        expectSuccess(result);
        // All the shared files declare millimetres.
        EXPECT_EQ(result.lengthUnit, "mm");
        const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(result.document->Main());
        TDF_LabelSequence free;
        shapes->GetFreeShapes(free);
        EXPECT_EQ(free.Length(), result.freeShapes.Length());
        EXPECT_GT(countOf(modelShape(result), TopAbs_FACE), 0);
    }
}

TEST(StepReaderRealFiles, KeepsAssemblyStructureNamesAndColours)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    // Face counts of the shared files' description.
    const StepImportResult& part = test::realStepFile(QStringLiteral("nist_ctc_04_asme1_ap203.stp")).read;
    expectSuccess(part);
    EXPECT_EQ(countOf(modelShape(part), TopAbs_FACE), 518);

    // The test assembly: nine products, eighteen solids, under one named root.
    const StepImportResult& assembly = test::realStepFile(QStringLiteral("trj3_as1-tc-214.stp")).read;
    expectSuccess(assembly);
    ASSERT_EQ(assembly.freeShapes.Length(), 1);
    const TDF_Label root = assembly.freeShapes.First();
    EXPECT_TRUE(XCAFDoc_ShapeTool::IsAssembly(root));
    Handle(TDataStd_Name) name;
    ASSERT_TRUE(root.FindAttribute(TDataStd_Name::GetID(), name));
    EXPECT_FALSE(name->Get().IsEmpty());
    TDF_LabelSequence components;
    XCAFDoc_ShapeTool::GetComponents(root, components, Standard_True);
    EXPECT_GT(components.Length(), 1);
    EXPECT_EQ(countOf(modelShape(assembly), TopAbs_SOLID), 18);

    // Colour mode is on: files that carry colours bring them along. Every
    // real file is whole: its model holds what its shapes define (the
    // faces of surface models no product uses are no part of it), and its
    // solids pass the kernel's check.
    int coloured = 0;
    for (const test::RealStepFile* file : test::allRealStepFiles()) {
        ASSERT_TRUE(file->ok()) << file->name.toStdString();
        EXPECT_TRUE(file->read.warnings.isEmpty())
            << file->name.toStdString() << ": " << file->read.warnings.join(QLatin1Char('\n')).toStdString();
        TDF_LabelSequence colours;
        XCAFDoc_DocumentTool::ColorTool(file->read.document->Main())->GetColors(colours);
        coloured += colours.IsEmpty() ? 0 : 1;
    }
    EXPECT_GT(coloured, 0);
}

TEST(StepReader, FileUnitsAreReportedAndGeometryComesBackInMillimetres)
{
    struct Case {
        const char* writerUnit;
        const char* expected;
    };
    const std::vector<Case> cases = { { "MM", "mm" }, { "INCH", "in" }, { "M", "m" }, { "CM", "cm" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writerUnit);
        const QString path
            = writeFixture(test::makeBox(10, 20, 30), QStringLiteral("box-%1.step").arg(c.writerUnit), c.writerUnit);
        const StepImportResult result = readStepFile(path, nullptr, {});
        expectSuccess(result);
        EXPECT_EQ(result.lengthUnit, QLatin1String(c.expected));
        Bnd_Box box;
        BRepBndLib::AddOptimal(modelShape(result), box, Standard_False, Standard_False);
        double xmin, ymin, zmin, xmax, ymax, zmax;
        box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
        EXPECT_NEAR(xmax - xmin, 10.0, 1e-6);
        EXPECT_NEAR(ymax - ymin, 20.0, 1e-6);
        EXPECT_NEAR(zmax - zmin, 30.0, 1e-6);
    }
}

TEST(StepReader, FailuresGiveTheirMessageAndNoDocument)
{
    const QString box = writeFixture(test::makeBox(), QStringLiteral("box.step"));
    TopoDS_Compound emptyCompound;
    BRep_Builder().MakeCompound(emptyCompound);
    struct Case {
        const char* name;
        QString path;
        const char* error;
    };
    const std::vector<Case> cases = {
        { "missing file", test::tempPath("missing.step"), "Cannot open the selected file." },
        { "empty path", QString(), "Cannot open the selected file." },
        { "text file named .step", writeTextFile("notes.step", "These are not the drawings you are looking for.\n"),
            "The file is not a valid or supported STEP file." },
        { "empty file", writeTextFile("empty.stp", QByteArray()), "The file is not a valid or supported STEP file." },
        { "empty data section", writeTextFile("nothing.step", emptyModelText()),
            "The STEP file contains no displayable shapes." },
        { "only an empty compound", writeFixture(emptyCompound, QStringLiteral("hollow.step")),
            "The STEP file contains no displayable shapes." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFailure(readStepFile(c.path, newFlag(), [](double) {}), QString::fromLatin1(c.error));
    }
    // The fixture that the failures are measured against reads fine.
    expectSuccess(readStepFile(box, newFlag(), {}));
}

TEST(StepReader, FileNamesAreTakenLiterally)
{
    // Spaces, non-ASCII letters and percent signs in folder and file names.
    const QString dir = test::tempPath(QStringLiteral("Zeichnungen f\u00fcr 50%1"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/Teil \u00e4 %2.step");
    ASSERT_TRUE(test::writeStep(test::makeCylinder(), path));
    expectSuccess(readStepFile(path, nullptr, {}));
}

TEST(StepReader, CancelBeforeTheCallReadsNothing)
{
    const QString path = writeFixture(test::makeBoxWithHoles(), QStringLiteral("holes.step"));
    int progressCalls = 0;
    const StepImportResult result = readStepFile(path, newFlag(true), [&](double) { ++progressCalls; });
    expectCancelled(result);
    EXPECT_EQ(result.lengthUnit, "mm");
    EXPECT_EQ(progressCalls, 0);
}

TEST(StepReader, CancelFromTheFirstProgressCallStopsTheTransfer)
{
    const QString path = writeFixture(test::makeGroovedTube(10), QStringLiteral("tube.step"), "INCH");
    const auto cancel = newFlag();
    int progressCalls = 0;
    const StepImportResult result = readStepFile(path, cancel, [&](double) {
        ++progressCalls;
        cancel->store(true);
    });
    expectCancelled(result);
    EXPECT_GE(progressCalls, 1);
    // Read before the cancel took effect.
    EXPECT_EQ(result.lengthUnit, "in");
}

TEST(StepReader, ProgressRisesToOneAndIsThrottled)
{
    // 104 faces: the library reports progress over 700 times, most of them
    // without moving; a complete transfer passes on 16 positions.
    const QString path = writeFixture(test::makeGroovedTube(25), QStringLiteral("tube.step"));
    std::vector<double> positions;
    const StepImportResult result = readStepFile(path, nullptr, [&](double p) { positions.push_back(p); });
    expectSuccess(result);
    EXPECT_EQ(countOf(modelShape(result), TopAbs_FACE), 4 * 25 + 4);
    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GE(positions.front(), 0.0);
    EXPECT_NEAR(positions.back(), 1.0, 1e-9);
    // Half-percent steps plus the first and the last.
    for (std::size_t i = 1; i + 1 < positions.size(); ++i)
        EXPECT_GE(positions[i] - positions[i - 1], 0.005) << i;
    EXPECT_LE(positions.size(), 203u);
    EXPECT_GE(positions.size(), 10u);
}

TEST(StepReader, EmptyCallbackAndNullFlagAreAllowed)
{
    const QString path = writeFixture(test::makeSteppedShaft(), QStringLiteral("shaft.step"));
    expectSuccess(readStepFile(path, nullptr, {}));
    expectSuccess(readStepFile(path, std::shared_ptr<std::atomic_bool>(), nullptr));
}

TEST(StepReader, LibraryMessagesStayOffStandardOutput)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    // The parser complains about a broken file and an empty one through the
    // library's messenger; none of it may reach standard output.
    const QString broken = writeTextFile("broken.step", "ISO-10303-21;\nHEADER;\nthis is not step\n");
    const QString empty = writeTextFile("nothing.step", emptyModelText());
    const QString real = test::realStepDir() + "/trj3_as1-tc-214.stp";
    const QByteArray printed = test::captureOutput(1, [&] {
        readStepFile(broken, nullptr, {});
        readStepFile(empty, nullptr, {});
        readStepFile(real, nullptr, {});
    });
    EXPECT_TRUE(printed.isEmpty()) << printed.toStdString();
}

TEST(StepReader, CancelFromAnotherThreadStopsTheTransferPromptly)
{
    // The window sets the flag from its own thread while the reader works.
    // The first progress call waits until the flag is set, so the cancel
    // falls within the transfer however fast or loaded the machine is.
    const QString path = writeFixture(test::makeGroovedTube(25), QStringLiteral("tube.step"));
    const auto cancel = newFlag();
    std::mutex mutex;
    std::condition_variable changed;
    bool reported = false;
    bool finished = false;
    bool requested = false;
    int callsAfterCancel = 0;
    Clock::time_point requestedAt;
    Clock::time_point returnedAt;
    StepImportResult result;
    std::thread worker([&] {
        result = readStepFile(path, cancel, [&](double) {
            std::unique_lock lock(mutex);
            if (requested) {
                ++callsAfterCancel;
                return;
            }
            reported = true;
            changed.notify_all();
            // Bounded, so that a broken test cannot hang the suite.
            changed.wait_for(lock, std::chrono::minutes(2), [&] { return requested; });
        });
        const std::lock_guard lock(mutex);
        returnedAt = Clock::now();
        finished = true;
        changed.notify_all();
    });
    bool reachedTransfer = false;
    {
        std::unique_lock lock(mutex);
        // Parsing comes first and takes a few seconds at most under the
        // sanitizers on a loaded machine; two minutes means the reader hangs.
        reachedTransfer
            = changed.wait_for(lock, std::chrono::minutes(2), [&] { return reported || finished; }) && reported;
        requestedAt = Clock::now();
        cancel->store(true);
        requested = true;
        changed.notify_all();
    }
    worker.join();

    ASSERT_TRUE(reachedTransfer) << "the transfer never reported progress";
    expectCancelled(result);
    // A complete transfer of this part passes on 16 positions. Once the flag
    // is seen, only the library closing its progress scopes moves the
    // position: to the end, in two steps.
    EXPECT_LE(callsAfterCancel, 2);
    // Generous for a loaded sanitizer build; the benchmark (cancelLatency)
    // measures the real figure.
    const double latencyMs = std::chrono::duration<double, std::milli>(returnedAt - requestedAt).count();
    EXPECT_LT(latencyMs, 5000.0);
}

} // namespace
} // namespace velto
