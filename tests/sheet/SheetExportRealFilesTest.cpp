// Sheets and dimension lists of every shared real file, exported and read
// back by independent readers: ezdxf for the DXF, poppler for the PDF.
#include "core/PartIndex.h"
#include "drawing/sheet/ViewPlacementMapping.h"
#include "sheet/export/DimensionDxfExport.h"
#include "sheet/export/SheetDxfExport.h"
#include "sheet/export/SheetPdfExport.h"

#include "tests/sheet/SheetReportFixture.h"
#include "tests/support/DxfSummary.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <BRepAdaptor_Curve.hxx>

#include <QFileInfo>
#include <QJsonArray>
#include <QLineF>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace velto {
namespace {

// Returns standard output alone. A program that cannot start, or has written nothing when the 120
// seconds are up, gives an empty string, which makes the text checks of the caller fail.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The front view (x right, z up) of the file's edges, each sampled into
// eight pieces; every fourth edge drawn hidden and every seventh as a centre
// line so that all view layers carry lines. Hidden-line removal is left out:
// it is not what the exports are tested for, and it costs most of a minute
// on these files under the sanitizers.
QList<ProjectedView> projectedViews(const test::RealStepFile& file)
{
    ProjectedView view;
    view.viewId = QStringLiteral("front");
    // An edge whose index is divisible by both 4 and 7, such as 28, comes out with Hidden
    // visibility and the Centerline role at once. expectedViewCounts settles which layer it counts
    // for.
    for (const EdgeRecord& edge : file.wholePart().edges) {
        BRepAdaptor_Curve curve(edge.edge);
        const double first = curve.FirstParameter();
        const double last = curve.LastParameter();
        // An unbounded parameter range cannot be divided into eight steps: the sample points would
        // not be finite and would spoil the bounds of the whole view.
        if (!std::isfinite(first) || !std::isfinite(last))
            continue;
        QPointF previous;
        // Nine points give eight segments. The first pass just records the start point, so an edge
        // with index 5 adds eight Visible segments joined end to end.
        for (int i = 0; i <= 8; ++i) {
            const gp_Pnt p = curve.Value(first + (last - first) * i / 8.0);
            // Sheet y grows downwards, so z is negated to keep the top of the model at the top of
            // the view.
            const QPointF point(p.X(), -p.Z());
            if (i > 0) {
                ProjectedSegment segment;
                segment.start = previous;
                segment.end = point;
                segment.visibility = edge.index % 4 == 0 ? SegmentVisibility::Hidden : SegmentVisibility::Visible;
                segment.role = edge.index % 7 == 0 ? ProjectedSegmentRole::Centerline : ProjectedSegmentRole::Sharp;
                view.segments.push_back(segment);
                // The rectangle is normalized because a segment running left or up would otherwise
                // have a negative width or height. While the bounds are still null, with both
                // width and height zero, the new rectangle replaces them, so that the origin is
                // not drawn into the bounds.
                view.bounds = view.bounds.isNull() ? QRectF(previous, point).normalized()
                                                   : view.bounds.united(QRectF(previous, point).normalized());
            }
            previous = point;
        }
    }
    return { view };
}

// What the sheet holds per layer: every mapped segment longer than 1e-7 mm.
QMap<QString, int> expectedViewCounts(const DrawingReport& report)
{
    QMap<QString, int> counts;
    for (const ProjectedView& view : report.projectedViews) {
        // A view without a placement yields null here, and none of its segments are counted, since
        // there is nowhere on the sheet to map them to.
        const DrawingViewPlacement* placement = report.layout.sheetLayout.findPlacement(view.viewId);
        for (const ProjectedSegment& segment : view.segments) {
            QPointF a;
            QPointF b;
            // The length is taken after mapping, in millimetres on paper, so the scale of the view
            // decides. A segment of 1e-6 in the view placed at a scale of 0.05 is 5e-8 mm long and
            // is dropped.
            if (!placement || !mapViewPointToSheet(segment.start, *placement, a)
                || !mapViewPointToSheet(segment.end, *placement, b) || QLineF(a, b).length() <= 1e-7)
                continue;
            // The centre line role is tested first and wins over hidden visibility: edge 28 counts
            // as Centerline, edge 4 as Hidden, edge 5 as Visible.
            const QString layer = segment.role == ProjectedSegmentRole::Centerline ? "Centerline"
                : segment.visibility == SegmentVisibility::Hidden                  ? "Hidden"
                                                                                   : "Visible";
            ++counts[layer + "/LINE"];
        }
    }
    return counts;
}

TEST(SheetExportRealFiles, EverySheetReadsBackWithItsEntitiesPerLayer)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const test::RealStepFile* file : test::allRealStepFiles()) {
        SCOPED_TRACE(file->name.toStdString());
        ASSERT_TRUE(file->ok());
        const QList<ProjectedView> views = projectedViews(*file);
        ASSERT_FALSE(views.isEmpty());
        const DrawingReport report = test::sheetReportFromViews(views);

        // The DXF and the PDF share this stem and differ in their suffix. The complete base name
        // keeps inner dots, so "a.b.step" becomes "a.b".
        const QString stem = test::tempPath(QFileInfo(file->name).completeBaseName());
        QString error;
        ASSERT_TRUE(exportDrawingDxf(report, stem + ".dxf", &error)) << error.toStdString();
        const test::DxfSummary dxf = test::readDxfWithEzdxf(stem + ".dxf");
        ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
        EXPECT_EQ(dxf.json.value("auditErrors").toArray(), QJsonArray());
        const QMap<QString, int> counts = dxf.countsByLayer();
        const QMap<QString, int> expected = expectedViewCounts(report);
        // A key that is absent from either map reads as 0, so a file without any centre lines
        // still compares equal.
        for (const QString layer : { "Visible/LINE", "Hidden/LINE", "Centerline/LINE" })
            EXPECT_EQ(counts.value(layer), expected.value(layer)) << layer.toStdString();
        // sheetReportFromViews adds a width and a height dimension for each view it places, so one
        // view gives two texts. It skips a view with no width or no height, and this count relies
        // on that not happening here.
        EXPECT_EQ(counts.value("Dimensions/MTEXT"), 2 * views.size());
        EXPECT_EQ(counts.value("TitleBlock/MTEXT"), 8);

        ASSERT_TRUE(exportDrawingPdf(report, stem + ".pdf", &error)) << error.toStdString();
        // The page count is matched with flexible spacing, the page size with the exact column
        // padding of pdfinfo. 420 mm is 420 / 25.4 * 72 = 1190.55 points and 297 mm is 841.89,
        // hence 1191 x 842.
        const QString info = run("pdfinfo", { stem + ".pdf" });
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
        // 420 x 297 mm; Qt writes the media box in whole points.
        EXPECT_TRUE(info.contains("Page size:       1191 x 842 pts")) << info.toStdString();
        // The dash sends the text to standard output, where run collects it.
        const QString text = run("pdftotext", { stem + ".pdf", "-" });
        EXPECT_TRUE(text.contains("JIS Mechanical"));
        for (const ProjectedDimension& dimension : report.projectedDimensions.dimensions)
            EXPECT_TRUE(text.contains(dimension.text)) << dimension.text.toStdString();
    }
}

TEST(SheetExportRealFiles, EveryModelsEdgesAndDimensionsReadBack)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const test::RealStepFile* file : test::allRealStepFiles()) {
        SCOPED_TRACE(file->name.toStdString());
        const PartIndex& part = file->wholePart();
        // A distance across the bounding box and the radius of the first
        // circular edge, through the real kernel.
        std::vector<DimensionRecord> records;
        DimensionRecord diagonal;
        diagonal.id = "diagonal";
        diagonal.type = DimensionKind::MinimumDistance;
        // The corners of the bounding box serve as measurement points, and the model value is
        // their distance, so the two agree by construction.
        diagonal.measurementPoints = { part.boundsMin(), part.boundsMax() };
        diagonal.modelValue = part.boundsMin().Distance(part.boundsMax());
        records.push_back(diagonal);
        // The loop stops at the first circular edge, so there are two records for a model with a
        // circle and one for a model without.
        for (const EdgeRecord& edge : part.edges) {
            if (!edge.isCircle)
                continue;
            DimensionRecord radius;
            radius.id = "radius";
            radius.type = DimensionKind::Radius;
            radius.modelValue = edge.circleRadius;
            // The reference joins the edge's shape with a name made from its index, such as "E12",
            // and the export receives the shape that owns the edge alongside the records.
            radius.references.push_back(GeometryReference::fromShape(edge.edge, QStringLiteral("E%1").arg(edge.index)));
            records.push_back(radius);
            break;
        }
        const QString path = test::tempPath("dims.dxf");
        QString error;
        DimensionDxfExportStats stats;
        ASSERT_TRUE(exportDimensionsDxf(error, path, records, part.shape, DxfExportOptions(), &stats))
            << error.toStdString();
        EXPECT_EQ(stats.skippedDimensions, 0);
        EXPECT_EQ(stats.writtenDimensions, static_cast<int>(records.size()));
        const test::DxfSummary dxf = test::readDxfWithEzdxf(path);
        ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
        EXPECT_EQ(dxf.json.value("auditErrors").toArray(), QJsonArray());
        EXPECT_EQ(dxf.entitiesOf("MTEXT", "Dimensions").size(), static_cast<int>(records.size()));
        // Only the sum has to be positive: a model made of straight edges has no CIRCLE or ARC,
        // and one made of full circles may have no LINE.
        EXPECT_GT(dxf.entitiesOf("LINE", "Geometry").size() + dxf.entitiesOf("CIRCLE", "Geometry").size()
                + dxf.entitiesOf("ARC", "Geometry").size(),
            0);
    }
}

} // namespace
} // namespace velto
