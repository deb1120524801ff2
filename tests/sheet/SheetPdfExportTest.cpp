/*
 * Exports drawing reports to PDF and judges the files from outside, through the text of pdfinfo
 * and pdftotext and through the curves read back from the page. The helpers build on one another:
 * one runs a program, the next picks a line from its output, and the page size is parsed from that
 * line and compared in points. The failure test works on a single existing file through a chain of
 * refused exports and ends with a good one, so its steps share the file's content and permissions
 * and depend on their order.
 */
#include "sheet/export/SheetPdfExport.h"

#include "tests/sheet/SheetReportFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PdfPaths.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velto {
namespace {

// On a timeout, a failed start or a non-zero exit code the error output comes back in a "<failed:
// ...>" text, which then shows up in the message of the failing check. A check that some text is
// absent would hold for that text too, so it needs a check for present text beside it.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfInfo(const QString& path, const char* key)
{
    const QString info = run("pdfinfo", { path });
    // The multiline option lets ^ and $ match at each line; without it only a key on the first
    // line would be found. The key goes into the pattern unescaped, so it must not contain
    // characters special to regular expressions.
    const QRegularExpression line(
        QStringLiteral("^%1:\\s*(.*)$").arg(QLatin1String(key)), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(info);
    // Without a match the whole output is returned, so the failed comparison prints what pdfinfo
    // did say.
    return match.hasMatch() ? match.captured(1).trimmed() : info;
}

// The page size in points from pdfinfo; Qt writes the media box in whole
// points, so a true size is met within half a point.
QSizeF pageSizePts(const QString& path)
{
    const QRegularExpression size(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch match = size.match(pdfInfo(path, "Page size"));
    // A default QSizeF is -1 by -1, so a size that could not be parsed fails the comparison with
    // any real paper size.
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

void expectPageSizeMm(const QString& path, double widthMm, double heightMm)
{
    // With 72 points to the inch, 420 mm is 1190.55 points. The file holds 1191, which is 0.45 off
    // and just inside the tolerance of 0.5.
    const QSizeF pts = pageSizePts(path);
    EXPECT_NEAR(pts.width(), widthMm / 25.4 * 72.0, 0.5) << pdfInfo(path, "Page size").toStdString();
    EXPECT_NEAR(pts.height(), heightMm / 25.4 * 72.0, 0.5) << pdfInfo(path, "Page size").toStdString();
}

QString pdfText(const QString& path)
{
    return run("pdftotext", { "-layout", path, "-" });
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which differs from both contents the tests look
    // for.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SheetPdfExport, OnePageAtTheTruePaperSizeWithTheSheetsTexts)
{
    DrawingReport report = test::sampleSheetReport();
    // A toleranced dimension: the pieces are drawn, stacked.
    ProjectedDimension toleranced = report.projectedDimensions.dimensions.front();
    toleranced.sourceDimensionId = "tol";
    toleranced.text = "25 +0.1 -0.2";
    toleranced.valueText = "25";
    toleranced.upperToleranceText = "+0.1";
    toleranced.lowerToleranceText = "-0.2";
    // The copy keeps the lines of the first dimension, so its text gets a place of its own, away
    // from the "100" already there.
    toleranced.lineWork.textAnchor = { 300, 150 };
    report.projectedDimensions.dimensions.push_back(toleranced);

    const std::vector<SketchEntity> frame = test::sampleFrameEntities();
    const std::vector<SketchEntity> sketch = test::sampleSketchEntities();
    const QString path = test::tempPath("sheet.pdf");
    QString error;
    ASSERT_TRUE(exportDrawingPdf(report, &frame, &sketch, TitleBlockState(), path, &error)) << error.toStdString();
    // Hidden files are listed too, so a temporary file left beside the result would be noticed.
    EXPECT_EQ(QDir(test::tempDir()).entryList(QDir::Files | QDir::Hidden), QStringList({ "sheet.pdf" }));

    EXPECT_EQ(pdfInfo(path, "Pages"), "1");
    expectPageSizeMm(path, 420, 297);
    EXPECT_EQ(pdfInfo(path, "Title"), "Velto 2D drawing");

    const QString text = pdfText(path);
    for (const char* expected : { "STANDARD", "JIS Mechanical", "SCALE", "1:1", "SHEET", "A3 landscape", "UNIT", "100",
             "R5", "25", "+0.1", "-0.2", "COMPANY", "below" }) {
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    }
    // "hidden" is the text of a dimension with Hidden status. "never" belongs to one that is given
    // no text position at all, unlike "R5", which is placed 0.001 from the origin and has to
    // appear.
    EXPECT_FALSE(text.contains("hidden"));
    EXPECT_FALSE(text.contains("never"));
}

TEST(SheetPdfExport, PortraitSheetAndTemplateTitleBlock)
{
    DrawingReport report = test::sampleSheetReport();
    // Only the sheet rectangles are replaced; the views keep the placements made for the A3 sheet.
    report.layout.sheetLayout.sheetRects
        = computeSheetRects(DrawingStandard(), PaperSize::A4, SheetOrientation::Portrait);
    TitleBlockState state;
    state.showTitleBlock = false;
    state.templateActive = true;
    TitleBlockField field;
    field.id = "title";
    field.width = 120;
    field.height = 12;
    field.defaultValue = "UNTITLED PART";
    TitleBlockField drawn = field;
    drawn.id = "drawn";
    drawn.y = 20;
    drawn.defaultValue = "nobody";
    state.titleTemplate.fields = { field, drawn };
    // A stored value takes the place of the field's default, so "nobody" must not appear. The
    // title field has no stored value and shows its default.
    setTitleBlockValue(state.values, "drawn", "K. Sato");
    const QString path = test::tempPath("portrait.pdf");
    ASSERT_TRUE(exportDrawingPdf(report, nullptr, nullptr, state, path, nullptr));
    expectPageSizeMm(path, 210, 297);
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains("UNTITLED PART"));
    EXPECT_TRUE(text.contains("K. Sato"));
    EXPECT_FALSE(text.contains("nobody"));
    EXPECT_FALSE(text.contains("STANDARD"));
}

// A Bezier piece of a circle strays from it most at its middle: a piece of
// 45 degrees with handles k r long ends at r from the centre and passes, at
// its middle, r (cos 22.5 + 0.75 k sin 22.5) from it, which is r only for
// k = 4/3 tan 11.25 degrees.
TEST(SheetPdfExport, EveryPieceOfACircleOrArcRunsThroughItAtItsMiddle)
{
    // A circle of radius 40 about (150, 100) and an arc of radius 20 about
    // (90, 100) over 100 degrees, three pieces of 33 1/3 degrees.
    const DrawingReport report = test::circleSheetReport();
    // Centres and radii are in sheet millimetres. The fixture places its view at twice its size
    // from (50, 50), so the circle about (50, 25) with radius 20 lands on (150, 100) with radius
    // 40.
    const struct {
        QPointF centre;
        double radius;
    } circles[] = { { { 150, 100 }, 40 }, { { 90, 100 }, 20 } };
    const QString path = test::tempPath("circle.pdf");
    ASSERT_TRUE(exportDrawingPdf(report, path, nullptr));
    const test::PdfPaths paths = test::readPdfPaths(path);
    ASSERT_TRUE(paths.error.isEmpty()) << paths.error.toStdString();
    // A full turn at 45 degrees per piece gives 8. The arc of 100 degrees needs 100 / 45 = 2.2,
    // rounded up to 3.
    ASSERT_EQ(paths.cubics.size(), 8 + 3) << "an eighth of a turn at most per piece";
    double worstEnd = 0.0;
    double worstMiddle = 0.0;
    for (const std::array<QPointF, 4>& p : paths.cubics) {
        // A piece does not tell which circle it belongs to, so its distance is measured to the
        // nearer of the two outlines.
        const auto off = [&](const QPointF& point) {
            double nearest = std::numeric_limits<double>::infinity();
            for (const auto& circle : circles) {
                const QPointF d = point - circle.centre;
                nearest = std::min(nearest, std::abs(std::hypot(d.x(), d.y()) - circle.radius));
            }
            return nearest;
        };
        worstEnd = std::max({ worstEnd, off(paths.toSheetMm(p[0])), off(paths.toSheetMm(p[3])) });
        // The weights 1, 3, 3, 1 over 8 give the point of a cubic at half its parameter. A
        // straight chord over 45 degrees of the large circle would miss it there by 40 (1 - cos
        // 22.5) = 3.04 mm, a hundred times the limit.
        worstMiddle = std::max(worstMiddle, off(paths.toSheetMm((p[0] + 3.0 * p[1] + 3.0 * p[2] + p[3]) / 8.0)));
    }
    EXPECT_LE(worstEnd, 0.03) << "mm on paper";
    EXPECT_LE(worstMiddle, 0.03) << "mm on paper";
}

TEST(SheetPdfExport, FailuresLeaveTheOldFileAsItWas)
{
    // The inner block closes the file, so its bytes are on disk before the first export is tried.
    const QString path = test::tempPath("keep.pdf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old pdf");
    }
    QString error;
    DrawingReport report = test::sampleSheetReport();

    DrawingReport failed = report;
    failed.success = false;
    EXPECT_FALSE(exportDrawingPdf(failed, path, &error));
    EXPECT_EQ(error, "No 2D drawing to export");

    DrawingReport narrow = report;
    narrow.layout.sheetLayout.sheetRects.sheet.size.setWidth(0);
    EXPECT_FALSE(exportDrawingPdf(narrow, path, &error));
    EXPECT_EQ(error, "Invalid paper size");

    const QString missing = test::tempPath("missing/out.pdf");
    EXPECT_FALSE(exportDrawingPdf(report, missing, &error));
    EXPECT_EQ(error, "Could not open " + missing + " for writing");

    {
        // The limit is confined to this block, so that it does not apply to the successful export
        // at the end.
        test::FileSizeLimit limit(2048);
        EXPECT_FALSE(exportDrawingPdf(report, path, &error));
    }
    EXPECT_EQ(error, "Failed to write PDF file: " + path);
    EXPECT_EQ(readFile(path), "old pdf");

    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_FALSE(exportDrawingPdf(report, path, &error));
    // Write permission is given back before anything else is checked, because the last export has
    // to replace this same file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(error, "Could not open " + path + " for writing");
    EXPECT_EQ(readFile(path), "old pdf");

    EXPECT_EQ(QDir(test::tempDir()).entryList(QDir::Files | QDir::Hidden), QStringList({ "keep.pdf" }));
    // The unchanged report now succeeds on the same path, which shows that the refusals came from
    // the conditions set up above and not from its content.
    ASSERT_TRUE(exportDrawingPdf(report, path, &error));
    EXPECT_TRUE(readFile(path).startsWith("%PDF-"));
}

} // namespace
} // namespace velto
