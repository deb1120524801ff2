// The drawing page's notice of the dimensions the sheet left off: which, why
// in words, all of it readable, and the paper fitted below it.
#include "sheet/view/OmittedDimensionsPanel.h"
#include "sheet/OmittedDimensions.h"
#include "sheet/view/DrawingViewWidget.h"

#include "tests/sheet/SheetReportFixture.h"
#include "tests/sheet/view/SheetViewFixture.h"
#include "tests/support/PlaceholderTranslator.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {
namespace {

using test::sampleSheetReport;
using test::showSheet;

ProjectedDimension omitted(const QString& id, const QString& text, ProjectedDimensionStatus status, const char* reason)
{
    ProjectedDimension d;
    d.sourceDimensionId = id;
    d.text = text;
    d.status = status;
    d.omittedReason = QString::fromLatin1(reason);
    return d;
}

// The hand-made sheet (five dimensions drawn, one hidden) with three more the
// drawing left off, one of them under a reason no text knows yet.
DrawingReport sheetWithOmissions()
{
    DrawingReport report = sampleSheetReport();
    QList<ProjectedDimension>& dimensions = report.projectedDimensions.dimensions;
    dimensions.insert(1,
        omitted("5e0c7a1f-unassigned",
            QString::fromUtf8("\xC3\x98"
                              "30"),
            ProjectedDimensionStatus::UnassignedView, "unassignedView"));
    dimensions.append(omitted("77b2d9e4-duplicate", "100", ProjectedDimensionStatus::Duplicate, "duplicateDimension"));
    dimensions.append(
        omitted("c0ffee00-new-reason", "<R5 & 2>", ProjectedDimensionStatus::MissingGeometry, "calloutWithoutEdge"));
    report.projectedDimensions.omittedCount += 3;
    return report;
}

TEST(OmittedDimensions, AreTheShownRecordsLeftOffInRecordOrderWithTheirReasons)
{
    const QList<OmittedDimension> list = omittedDimensions(sheetWithOmissions());
    ASSERT_EQ(list.size(), 3) << "the hidden d4 is the user's choice and not listed";
    EXPECT_EQ(list[0].id, "5e0c7a1f-unassigned");
    EXPECT_EQ(list[0].text,
        QString::fromUtf8("\xC3\x98"
                          "30"));
    EXPECT_EQ(list[0].reason, "unassignedView");
    EXPECT_EQ(list[1].reason, "duplicateDimension");
    EXPECT_EQ(list[2].reason, "calloutWithoutEdge");

    DrawingReport failed = sheetWithOmissions();
    failed.success = false;
    EXPECT_TRUE(omittedDimensions(failed).isEmpty());
}

// The hand-made sheet with what its layout could not make readable: d1
// past the frame (and on d0's value too), d0 on d1's and d5's values, d3
// on d2's value in another view, and d2 on the lines of "top", which is no
// other value.
DrawingReport sheetWithUnreadableValues()
{
    DrawingReport report = sampleSheetReport();
    DimensionSolverStats& solver = report.projectedDimensions.solver;
    solver.offSheetRemaining = 1;
    solver.textOverlapsRemaining = 2;
    solver.collisions = { { "textOverlap", "d0", "d1", "front" }, { "lineText", "d2", "d3", "front" },
        { "offSheet", "d1", "", "front" }, { "textOverlap", "d5", "d0", "front" } };
    report.projectedDimensions.crossViewCollisions = { "d3|d2", "d2|view:top" };
    return report;
}

TEST(OmittedDimensions, UnreadableValuesAreTheDrawnOnesPastTheFrameOrOnAnotherValue)
{
    const QList<OmittedDimension> list = unreadableDimensions(sheetWithUnreadableValues());
    QStringList rows;
    for (const OmittedDimension& d : list)
        rows << d.id + QLatin1Char(' ') + d.reason;
    // Record order, each once, past the frame before on another value.
    EXPECT_EQ(rows.join(", "), "d0 textOverlap, d1 offSheet, d2 textOverlap, d3 textOverlap, d5 textOverlap");
    EXPECT_EQ(list[1].text, "50");
    EXPECT_TRUE(unreadableDimensions(sampleSheetReport()).isEmpty());
    DrawingReport failed = sheetWithUnreadableValues();
    failed.success = false;
    EXPECT_TRUE(unreadableDimensions(failed).isEmpty());
}

TEST(OmittedDimensions, EveryReasonTheDrawingGivesReadsAsWordsInTheInterfaceLanguage)
{
    const char* codes[] = { "hiddenDimension", "danglingReference", "unassignedView", "viewNotFound", "missingGeometry",
        "duplicateDimension", "offSheet", "textOverlap", "lineText" };
    test::PlaceholderTranslator translator;
    for (const char* code : codes) {
        const QString english = omittedReasonText(QString::fromLatin1(code));
        EXPECT_NE(english, QString::fromLatin1(code)) << code << " has no text";
        EXPECT_FALSE(english.contains(QLatin1String(code))) << english.toStdString();
        QCoreApplication::installTranslator(&translator);
        const QString translated = omittedReasonText(QString::fromLatin1(code));
        QCoreApplication::removeTranslator(&translator);
        EXPECT_EQ(translated, QString::fromUtf8("\xE8\xA8\xB3")) << code << " is not translated";
    }
    EXPECT_EQ(omittedReasonText("unassignedView"),
        "Measured in a view the sheet does not draw (such as the axonometric view): measure it in the front, top or "
        "right view");
    // A reason added to the drawing before its text is shown as its code.
    EXPECT_EQ(omittedReasonText("calloutWithoutEdge"), "calloutWithoutEdge");
}

TEST(OmittedDimensionsPanel, NamesHowManyWhichAndWhyAndHidesWhenNothingIsLeftOff)
{
    DrawingViewWidget widget;
    showSheet(widget, sheetWithOmissions());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    OmittedDimensionsPanel* panel = widget.omissionsPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // Five drawn and three left off: eight shown in the model.
    EXPECT_EQ(panel->summaryText(), "Not on this sheet: 3 of 8 dimensions");
    EXPECT_EQ(panel->listText(),
        QString::fromUtf8("\xC3\x98"
                          "30\t5e0c7a1f\tMeasured in a view the sheet does not draw (such as the "
                          "axonometric view): measure it in the front, top or right view\n"
                          "100\t77b2d9e4\tThe same size is already on the sheet in this view\n"
                          "<R5 & 2>\tc0ffee00\tcalloutWithoutEdge"));
    // The rich-text list keeps a dimension's own markup characters as text.
    EXPECT_TRUE(panel->listLabel()->text().contains("&lt;R5 &amp; 2&gt;"));

    // The whole notice is inside the page and every line of it fits: the
    // panel is as tall as its wrapped texts need at its width.
    EXPECT_TRUE(widget.rect().contains(panel->geometry())) << panel->geometry().width();
    EXPECT_GE(panel->height(), panel->heightForWidth(panel->width()));
    EXPECT_GE(panel->listLabel()->width(), 200);

    // The sheet with nothing left off (d4 is hidden by the user) shows none.
    widget.setDrawing(sampleSheetReport());
    EXPECT_FALSE(panel->isVisible());
    widget.setDrawing(sheetWithOmissions());
    EXPECT_TRUE(panel->isVisible());
    widget.clearDrawing();
    EXPECT_FALSE(panel->isVisible());
}

TEST(OmittedDimensionsPanel, ListsTheValuesNobodyCanReadAfterTheLeftOffOnes)
{
    DrawingReport report = sheetWithUnreadableValues();
    report.projectedDimensions.dimensions.append(
        omitted("77b2d9e4-duplicate", "100", ProjectedDimensionStatus::Duplicate, "duplicateDimension"));
    report.projectedDimensions.omittedCount += 1;
    DrawingViewWidget widget;
    showSheet(widget, report);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    OmittedDimensionsPanel* panel = widget.omissionsPanel();
    EXPECT_TRUE(panel->isVisible());
    // Five drawn and one left off: six shown in the model.
    EXPECT_EQ(panel->summaryText(),
        "Not on this sheet: 1 of 6 dimensions\nPast the frame or on another value: 5 of 6 dimensions");
    const QString overlap = "Its value lies on another dimension's value: move one of them";
    EXPECT_EQ(panel->listText(),
        "100\t77b2d9e4\tThe same size is already on the sheet in this view\n100\td0\t" + overlap
            + "\n50\td1\tIt stands past the sheet's frame and no other paper or scale tried had room for it: move "
              "it, or choose a larger paper or a smaller scale\nnever\td2\t"
            + overlap + "\nR5\td3\t" + overlap + "\n" + QString::fromUtf8(test::kSampleToleranceText).simplified()
            + "\td5\t" + overlap);
    EXPECT_TRUE(panel->listLabel()->text().contains("Why it is not on the sheet or cannot be read"));
    EXPECT_TRUE(widget.rect().contains(panel->geometry()));
    EXPECT_GE(panel->height(), panel->heightForWidth(panel->width()));

    // A click on a row past the left-off ones names its dimension.
    QSignalSpy asked(panel, &OmittedDimensionsPanel::dimensionActivated);
    Q_EMIT panel->listLabel()->linkActivated(QStringLiteral("dimension:2"));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.front().front().toString(), "d1");

    // Readable and complete, the page shows no notice.
    widget.setDrawing(sampleSheetReport());
    EXPECT_FALSE(panel->isVisible());
    // Only unreadable values: the notice says that alone.
    widget.setDrawing(sheetWithUnreadableValues());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->summaryText(), "Past the frame or on another value: 5 of 5 dimensions");
}

// The hand-made sheet where lines run through values: d3's value is crossed
// by d0's and d1's lines, d0's by d3's, but d0 also reaches past the frame
// and is listed for that alone.
DrawingReport sheetWithCrossedValues()
{
    DrawingReport report = sampleSheetReport();
    DimensionSolverStats& solver = report.projectedDimensions.solver;
    solver.offSheetRemaining = 1;
    solver.lineTextCollisions = 3;
    solver.collisions = { { "lineText", "d3", "d0", "front" }, { "lineText", "d0", "d3", "front" },
        { "offSheet", "d0", "", "front" }, { "lineText", "d3", "d1", "front" } };
    return report;
}

TEST(OmittedDimensionsPanel, ListsTheValuesCrossedByLinesLastWithTheirReason)
{
    const QList<OmittedDimension> crossed = crossedDimensions(sheetWithCrossedValues());
    ASSERT_EQ(crossed.size(), 1);
    EXPECT_EQ(crossed[0].id, "d3");
    EXPECT_EQ(crossed[0].reason, "lineText");
    EXPECT_TRUE(crossedDimensions(sampleSheetReport()).isEmpty());

    DrawingViewWidget widget;
    showSheet(widget, sheetWithCrossedValues());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    OmittedDimensionsPanel* panel = widget.omissionsPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->summaryText(),
        "Past the frame or on another value: 1 of 5 dimensions\nCrossed by a line: 1 of 5 "
        "dimensions");
    EXPECT_EQ(panel->listText(),
        "100\td0\tIt stands past the sheet's frame and no other paper or scale tried had room for it: move it, or "
        "choose a larger paper or a smaller scale\nR5\td3\tA line runs through its value, which may be misread or "
        "read as another dimension's: move the value or what the line belongs to");
    EXPECT_TRUE(panel->listLabel()->text().contains("Why it is not on the sheet or cannot be read"));
    EXPECT_TRUE(widget.rect().contains(panel->geometry()));

    // Only crossed values: the notice says that alone.
    DrawingReport onlyCrossed = sheetWithCrossedValues();
    onlyCrossed.projectedDimensions.solver.collisions.removeAt(2);
    widget.setDrawing(onlyCrossed);
    EXPECT_EQ(panel->summaryText(), "Crossed by a line: 2 of 5 dimensions");
    widget.setDrawing(sampleSheetReport());
    EXPECT_FALSE(panel->isVisible());
}

TEST(OmittedDimensionsPanel, ANarrowPageWrapsTheReasonsAndTheListFolds)
{
    DrawingViewWidget widget;
    showSheet(widget, sheetWithOmissions());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    OmittedDimensionsPanel* panel = widget.omissionsPanel();
    const int wide = panel->heightForWidth(860);
    const int narrow = panel->heightForWidth(360);
    EXPECT_GT(narrow, wide) << "the texts wrap onto more lines instead of being cut";

    QTest::mouseClick(panel->listButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isListShown());
    EXPECT_EQ(panel->listButton()->text(), "Show list");
    EXPECT_LT(panel->height(), wide) << "folded, the notice is its summary line";
    EXPECT_TRUE(panel->isVisible());
    QTest::mouseClick(panel->listButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->isListShown());
    EXPECT_EQ(panel->listButton()->text(), "Hide list");
}

TEST(OmittedDimensionsPanel, TheFittedPaperStartsBelowTheNotice)
{
    DrawingViewWidget widget;
    showSheet(widget, sheetWithOmissions());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.fitToSheet();
    const int paperTop = test::pixelAt(widget, QPointF(0, 0)).y();
    EXPECT_GT(paperTop, widget.omissionsPanel()->geometry().bottom()) << "the notice covers the top of the paper";
    const int paperBottom = test::pixelAt(widget, QPointF(0, 297)).y();
    EXPECT_LE(paperBottom, widget.height());
}

TEST(OmittedDimensionsPanel, AClickOnAnIdAsksForThatDimension)
{
    OmittedDimensionsPanel panel;
    panel.setReport(sheetWithOmissions());
    QSignalSpy asked(&panel, &OmittedDimensionsPanel::dimensionActivated);
    Q_EMIT panel.listLabel()->linkActivated(QStringLiteral("dimension:1"));
    Q_EMIT panel.listLabel()->linkActivated(QStringLiteral("dimension:7"));
    Q_EMIT panel.listLabel()->linkActivated(QStringLiteral("https://example.invalid/"));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.front().front().toString(), "77b2d9e4-duplicate");
}

TEST(OmittedDimensionsPanel, EveryTextOfTheNoticeIsTranslated)
{
    test::PlaceholderTranslator translator;
    QCoreApplication::installTranslator(&translator);
    OmittedDimensionsPanel panel;
    panel.setReport(sheetWithOmissions());
    const QString summary = panel.summaryText();
    const QString button = panel.listButton()->text();
    const QString list = panel.listText();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(summary, QString::fromUtf8("\xE8\xA8\xB3 3 8"));
    EXPECT_EQ(button, QString::fromUtf8("\xE8\xA8\xB3"));
    EXPECT_TRUE(list.contains(QString::fromUtf8("5e0c7a1f\t\xE8\xA8\xB3"))) << list.toStdString();
}

} // namespace
} // namespace velto
