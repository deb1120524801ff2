// Time of the sheet DXF and PDF exports and of the dimension DXF on each
// shared real file. The sheet holds the front, top and right views projected
// with the application's settings (their time is a counter, not part of the
// export) and two dimensions per view. One iteration each.

#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/projection/HiddenLineProjection.h"
#include "sheet/export/DimensionDxfExport.h"
#include "sheet/export/SheetDxfExport.h"
#include "sheet/export/SheetPdfExport.h"

#include "bench/support/RealModel.h"
#include "tests/sheet/SheetReportFixture.h"
#include "tests/support/BuildPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Compound.hxx>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// The first benchmark argument is an index into this list, so the numbers 0 to 5 given at the
// registration must follow its length: a file added here runs only once its index is added there.
const char* const kFiles[] = {
    "ANC101.stp",
    "Angle_Bar_L40x40x4_EN10056_S235JR.step",
    "azv_clamp.step",
    "nist_ctc_01_asme1_ap242.stp",
    "nist_ctc_04_asme1_ap203.stp",
    "trj3_as1-tc-214.stp",
};

// Indexed by the second argument and used for the label alone. The switch in exportFile picks the
// export by the same number, so the two orders must agree.
const char* const kExports[] = { "sheet-dxf", "sheet-pdf", "dimension-dxf" };

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Everything up to the loop is preparation done once per run: read the part, project the views,
// build the report and the dimension records. Only the export chosen by the second argument runs
// inside the timed loop.
void exportFile(benchmark::State& state)
{
    const char* name = kFiles[state.range(0)];
    const int kind = int(state.range(1));
    state.SetLabel(std::string(name) + " " + kExports[kind]);
    velto::ModelIndex model;
    std::string error;
    if (!velto::bench::readRealModel(QString::fromLatin1(name), model, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The box gives the views their extent and the records their end points; the compound is the
    // single shape that the dimension export takes. Parts with a null shape go into neither.
    Bnd_Box box;
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (const velto::PartIndex& part : model.parts) {
        if (part.shape.IsNull())
            continue;
        BRepBndLib::Add(part.shape, box);
        builder.Add(compound, part.shape);
    }
    // The box stays void when no part added any geometry, and its corners cannot be asked for
    // then.
    if (box.IsVoid()) {
        state.SkipWithError("the model is empty");
        return;
    }
    const velto::DrawingViewSet views(box.CornerMin(), box.CornerMax());
    const auto projectionStart = std::chrono::steady_clock::now();
    const QList<velto::ProjectedView> projected
        = velto::projectDrawingViews(model, views, { "front", "top", "right" }, velto::ProjectionSettings());
    state.counters["projection_ms"] = secondsSince(projectionStart) * 1e3;
    const velto::DrawingReport report = velto::test::sheetReportFromViews(projected);

    std::vector<velto::DimensionRecord> records;
    // One record for each dimension projected on the sheet, under the same id, so the dimension
    // export gets as many dimensions as the sheet report holds.
    for (const velto::ProjectedDimension& d : report.projectedDimensions.dimensions) {
        velto::DimensionRecord record;
        record.id = d.sourceDimensionId;
        record.type = velto::DimensionKind::MinimumDistance;
        // Every record measures the diagonal of the box, whatever its source dimension measured.
        // Corners at (0, 0, 0) and (100, 40, 20) give the square root of 12000, about 109.5.
        record.measurementPoints = { box.CornerMin(), box.CornerMax() };
        record.modelValue = box.CornerMin().Distance(box.CornerMax());
        records.push_back(record);
    }

    // The folder and the exported files in it are removed when the function returns.
    QTemporaryDir folder;
    int segments = 0;
    for (const velto::ProjectedView& view : projected)
        segments += int(view.segments.size());
    bool ok = true;
    for (auto _ : state) {
        QString error;
        switch (kind) {
        case 0:
            ok = velto::exportDrawingDxf(report, folder.filePath("sheet.dxf"), &error);
            break;
        case 1:
            ok = velto::exportDrawingPdf(report, folder.filePath("sheet.pdf"), &error);
            break;
        default:
            ok = velto::exportDimensionsDxf(
                error, folder.filePath("dims.dxf"), records, compound, velto::DxfExportOptions());
            break;
        }
    }
    if (!ok)
        state.SkipWithError("the export failed");
    // Sum over the three views, reported to set the export time against the amount of line work.
    state.counters["segments"] = segments;
}
// Six files by three exports make 18 runs. Wall-clock time is reported, so waiting for the disk
// counts as well as CPU work.
BENCHMARK(exportFile)
    ->ArgsProduct({ { 0, 1, 2, 3, 4, 5 }, { 0, 1, 2 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
