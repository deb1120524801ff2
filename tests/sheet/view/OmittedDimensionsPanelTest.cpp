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

TEST(OmittedDimensions, EveryReasonTheDrawingGivesReadsAsWordsInTheInterfaceLanguage)
{
    const char* codes[] = { "hiddenDimension", "danglingReference", "unassignedView", "viewNotFound", "missingGeometry",
        "duplicateDimension" };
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
